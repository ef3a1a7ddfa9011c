// Qt's message boxes and file dialogs, shown over the window they were made
// for. A carriage return in a message starts a new line.
#pragma once

#include "window/dialogs.h"

#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace rutmire::window {

class WidgetDialogs final : public Dialogs {
public:
    // The boxes stand over `parent` (which may be null) and are modal to it.
    explicit WidgetDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    void showWarning(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    std::optional<std::string> chooseInputMap(const std::string& fileName) override;
    std::optional<std::string> chooseOutputMap(const std::string& fileName) override;

private:
    QWidget* m_parent;
};

// The box showInformation shows, made but not yet shown: the Done box's
// picture in the README is taken of it.
std::unique_ptr<QMessageBox> makeInformationBox(QWidget* parent, const std::string& text);

} // namespace rutmire::window
