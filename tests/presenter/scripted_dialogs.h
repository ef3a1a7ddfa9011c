// Answers the window's message boxes and file dialogs from a script, and
// records what was shown. A box the script did not expect fails the test
// instead of waiting for a person. Plain C++: the presenter's tests use it
// without a toolkit, and the window's tests hand it to the Qt window.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "window/dialogs.h"

namespace rutmire::window::testing {

enum class BoxKind { Warning, Confirmation, Information };

struct ShownBox {
    BoxKind kind;
    std::string text;
    bool operator==(const ShownBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownBox& box)
{
    const char* kind = box.kind == BoxKind::Warning        ? "warning"
                       : box.kind == BoxKind::Confirmation ? "confirmation"
                                                           : "information";
    return out << kind << " \"" << box.text << "\"";
}

class ScriptedDialogs final : public Dialogs {
public:
    void showWarning(const std::string& text) override { show({BoxKind::Warning, text}); }
    bool askYesNo(const std::string& text) override
    {
        show({BoxKind::Confirmation, text});
        if (yesNo.empty()) {
            ADD_FAILURE() << "unexpected confirmation: " << text;
            return false;
        }
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    void showInformation(const std::string& text) override { show({BoxKind::Information, text}); }

    std::optional<std::string> chooseInputMap(const std::string& fileName) override
    {
        return choose(inputChoices, fileName, "input");
    }
    std::optional<std::string> chooseOutputMap(const std::string& fileName) override
    {
        return choose(outputChoices, fileName, "output");
    }

    // Answers, first to last. An empty optional is Cancel.
    std::deque<bool> yesNo;
    std::deque<std::optional<std::string>> inputChoices;
    std::deque<std::optional<std::string>> outputChoices;

    std::vector<ShownBox> shown;
    // The names the file dialogs started with.
    std::vector<std::string> dialogStarts;
    // Called as each box is shown, to look at what stands behind it.
    std::function<void(const ShownBox&)> onBox;

private:
    void show(const ShownBox& box)
    {
        shown.push_back(box);
        if (onBox)
            onBox(box);
    }

    std::optional<std::string> choose(std::deque<std::optional<std::string>>& choices, const std::string& fileName,
                                      const char* which)
    {
        dialogStarts.push_back(fileName);
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected " << which << " dialog";
            return std::nullopt;
        }
        std::optional<std::string> choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

} // namespace rutmire::window::testing
