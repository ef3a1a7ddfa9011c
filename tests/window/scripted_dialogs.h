// Answers the window's message boxes and file dialogs from a script, and
// records what was shown. A box the script did not expect fails the test
// instead of waiting for a person.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include <QString>

#include "window/dialogs.h"

// QStrings in failure messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace rutmire::window::testing {

enum class BoxKind { Warning, Confirmation, Information };

struct ShownBox {
    BoxKind kind;
    QString text;
    bool operator==(const ShownBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownBox& box)
{
    const char* kind = box.kind == BoxKind::Warning        ? "warning"
                       : box.kind == BoxKind::Confirmation ? "confirmation"
                                                           : "information";
    return out << kind << " \"" << box.text.toStdString() << "\"";
}

class ScriptedDialogs final : public Dialogs {
public:
    void showWarning(QWidget*, const QString& text) override { shown.push_back({BoxKind::Warning, text}); }
    bool askYesNo(QWidget*, const QString& text) override
    {
        shown.push_back({BoxKind::Confirmation, text});
        if (yesNo.empty()) {
            ADD_FAILURE() << "unexpected confirmation: " << text.toStdString();
            return false;
        }
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    void showInformation(QWidget*, const QString& text) override { shown.push_back({BoxKind::Information, text}); }

    std::optional<QString> chooseInputMap(QWidget*, const QString& fileName) override
    {
        return choose(inputChoices, fileName, "input");
    }
    std::optional<QString> chooseOutputMap(QWidget*, const QString& fileName) override
    {
        return choose(outputChoices, fileName, "output");
    }

    // Answers, first to last. An empty optional is Cancel.
    std::deque<bool> yesNo;
    std::deque<std::optional<QString>> inputChoices;
    std::deque<std::optional<QString>> outputChoices;

    std::vector<ShownBox> shown;
    // The names the file dialogs started with.
    std::vector<QString> dialogStarts;

private:
    std::optional<QString> choose(std::deque<std::optional<QString>>& choices, const QString& fileName,
                                  const char* which)
    {
        dialogStarts.push_back(fileName);
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected " << which << " dialog";
            return std::nullopt;
        }
        std::optional<QString> choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

} // namespace rutmire::window::testing
