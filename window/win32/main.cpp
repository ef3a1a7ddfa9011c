// The window program on Windows: its main window with the settings file
// beside rutmire.exe (else in %APPDATA%\Rutmire), and the message loop.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include <iostream>
#include <string>

#include "platform/paths.h"
#include "window/settings_location.h"
#include "window/win32/tfrm_main.h"

int main(int argc, char* argv[])
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    rutmire::window::WindowStart start;
    start.settings = rutmire::window::chooseSettingsFile(
        rutmire::window::runningExecutable(argc > 0 ? argv[0] : nullptr), rutmire::window::userConfigFolder());
    start.settingsNotes = [](const std::string& note) { std::cerr << "rutmire: " << note << '\n'; };
    // Up to two arguments: the folders of the input and of the output map.
    start.arguments = rutmire::platform::commandLineArguments(argc, argv);

    rutmire::window::win32::TfrmMain frmMain(GetModuleHandleW(nullptr), start);
    frmMain.quitWhenClosed();
    ShowWindow(frmMain.handle(), SW_SHOWNORMAL);
    UpdateWindow(frmMain.handle());

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!frmMain.translate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
