// The window's boxes and file dialogs as Windows shows them: message boxes
// with the window's titles, and the common open and save dialogs with the
// data-file filter, each owned by the main window.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "window/dialogs.h"

namespace rutmire::window::win32 {

class Win32Dialogs final : public Dialogs {
public:
    // The owner of every box; may be set once the main window exists.
    void setOwner(HWND owner) { m_owner = owner; }

    void showWarning(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    std::optional<std::string> chooseInputMap(const std::string& fileName) override;
    std::optional<std::string> chooseOutputMap(const std::string& fileName) override;

private:
    HWND m_owner = nullptr;
};

} // namespace rutmire::window::win32
