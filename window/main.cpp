// The window program: the application titled "Rutmire", its main window with
// the settings file in the user's configuration folder (beside the executable
// in a portable copy, such as the build folder), and the message loop.
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "platform/files.h"
#include "window/settings_location.h"
#include "window/tfrm_main.h"

int main(int argc, char* argv[])
{
    // Before Qt starts a thread: a SIGTERM at log-out, a SIGHUP or a Ctrl+C in
    // the terminal it started from leaves no temporary map, title file or
    // settings file behind.
    rutmire::platform::installTemporaryFileCleanup();
    QApplication application(argc, argv);
    // The application's name, not its display name: Qt adds a display name
    // to every window title under X11, and the caption and the boxes' titles
    // are the window's own texts. The application title the task switch sets
    // is the window's icon text.
    QApplication::setApplicationName(QStringLiteral("Rutmire"));

    rutmire::window::WindowStart start;
    start.settings = rutmire::window::chooseSettingsFile(
        rutmire::window::runningExecutable(argc > 0 ? argv[0] : nullptr), rutmire::window::userConfigFolder());
    start.settingsNotes = [](const std::string& note) { std::cerr << "rutmire: " << note << '\n'; };
    // Up to two arguments: the folders of the input and of the output map;
    // the first may instead be the map to open, as a file manager passes it.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        start.arguments.push_back(arguments[i].toStdString());

    rutmire::window::TfrmMain frmMain(start);
    frmMain.show();
    return application.exec();
}
