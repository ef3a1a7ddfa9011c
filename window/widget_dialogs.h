// Qt's message boxes and file dialogs, shown over the window they were made
// for. A carriage return in a message starts a new line.
#pragma once

#include "window/dialogs.h"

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

} // namespace rutmire::window
