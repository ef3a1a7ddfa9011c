// Takes the picture of the window with its preview for the README: opens the
// window on INPUT with the task at TASK-POSITION and the given seed, waits
// for the preview of what Process would write, and saves what the window
// looks like as a PNG file.
//
//   rutmire-window-shot TASK-POSITION INPUT SEED PICTURE
//
// Run it under Qt's offscreen platform (QT_QPA_PLATFORM=offscreen) where there
// is no display; the settings it writes go beside PICTURE.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QString>

#include "window/dialogs.h"
#include "window/tfrm_main.h"

namespace {

using namespace rutmire;

// Says what a box would have said; the picture is of the window alone.
class NoDialogs final : public window::Dialogs {
public:
    void showWarning(const std::string& text) override { std::cerr << "warning: " << text << "\n"; }
    bool askYesNo(const std::string&) override { return false; }
    void showInformation(const std::string& text) override { std::cerr << "information: " << text << "\n"; }
    std::optional<std::string> chooseInputMap(const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseOutputMap(const std::string&) override { return std::nullopt; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: rutmire-window-shot TASK-POSITION INPUT SEED PICTURE\n";
        return 2;
    }
    QApplication app(argc, argv);
    const std::string picture = argv[4];
    window::WindowStart start;
    start.settings = {picture + ".cfg", picture + ".cfg"};
    start.settingsNotes = [](const std::string& note) { std::cerr << "note: " << note << "\n"; };
    start.arguments = {};
    NoDialogs dialogs;
    window::TfrmMain frmMain(std::move(start), dialogs);
    frmMain.show();

    auto* tasksList = frmMain.findChild<QComboBox*>(QStringLiteral("comboTask"));
    const int position = std::atoi(argv[1]);
    tasksList->setCurrentIndex(position);
    emit tasksList->activated(position);
    auto* input = frmMain.findChild<QLineEdit*>(QStringLiteral("edtInput"));
    input->setText(QString::fromLocal8Bit(argv[2]));
    // Its title, as leaving the field reads it.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(input, &left);
    frmMain.findChild<QLineEdit*>(QStringLiteral("edtOutput"))->setText(QStringLiteral("pzmap999.dat"));
    frmMain.findChild<QLineEdit*>(QStringLiteral("edtSeed"))->setText(QString::fromLocal8Bit(argv[3]));

    QElapsedTimer waited;
    waited.start();
    while (!frmMain.presenter().previewCurrent() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    if (!frmMain.presenter().previewCurrent()) {
        std::cerr << "no preview came\n";
        return 1;
    }
    std::cout << frmMain.presenter().previewText() << "\n";
    if (!frmMain.grab().save(QString::fromLocal8Bit(picture.c_str()), "PNG")) {
        std::cerr << "cannot write " << picture << "\n";
        return 1;
    }
    return 0;
}
