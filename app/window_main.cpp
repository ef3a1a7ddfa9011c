// The window program: the application titled "Rutmire", its main window with
// the settings file beside the executable, and the message loop.
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "app/dialogs.h"
#include "app/main.h"
#include "app/settings_location.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rutmire"));
    QApplication::setApplicationDisplayName(QStringLiteral("Rutmire"));

    rutmire::app::WindowStart start;
    start.settings =
        rutmire::app::chooseSettingsFile(rutmire::app::runningExecutable(argc > 0 ? argv[0] : nullptr),
                                         rutmire::app::userConfigFolder());
    start.settingsNotes = [](const std::string& note) { std::cerr << "rutmire: " << note << '\n'; };
    // Up to two arguments: the folders of the input and of the output map.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        start.arguments.push_back(arguments[i].toStdString());

    rutmire::app::WidgetDialogs dialogs;
    rutmire::app::TfrmMain frmMain(start, dialogs);
    frmMain.show();
    return application.exec();
}
