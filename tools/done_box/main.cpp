// Takes the picture of the window's Done box for the README: runs the task
// through the window's presenter as a Process click does, makes the box the
// window shows for it, and saves what the box looks like as a PNG file.
//
//   rutmire-done-box TASK-POSITION INPUT OUTPUT PICTURE
//
// Run it under Qt's offscreen platform (QT_QPA_PLATFORM=offscreen) where there
// is no display; the settings it writes go beside OUTPUT.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include "window/main_presenter.h"
#include "window/widget_dialogs.h"

namespace {

using namespace rutmire;

// Answers every question Yes and keeps the information shown last.
class KeptDialogs final : public window::Dialogs {
public:
    void showWarning(const std::string& text) override { std::cerr << "warning: " << text << "\n"; }
    bool askYesNo(const std::string&) override { return true; }
    void showInformation(const std::string& text) override { information = text; }
    std::optional<std::string> chooseInputMap(const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseOutputMap(const std::string&) override { return std::nullopt; }

    std::optional<std::string> information;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: rutmire-done-box TASK-POSITION INPUT OUTPUT PICTURE\n";
        return 2;
    }
    QApplication app(argc, argv);
    const std::string output = argv[3];
    window::WindowStart start;
    start.settings = {output + ".cfg", output + ".cfg"};
    start.settingsNotes = [](const std::string& note) { std::cerr << "note: " << note << "\n"; };
    KeptDialogs dialogs;
    window::MainPresenter presenter(std::move(start), dialogs, {});
    presenter.FormCreate();
    presenter.comboTaskClick(std::atoi(argv[1]));
    presenter.setInputName(argv[2]);
    presenter.setOutputName(output);
    presenter.btnProcessClick();
    if (!dialogs.information) {
        std::cerr << "the run showed no Done box\n";
        return 1;
    }
    std::cout << *dialogs.information << "\n";
    const std::unique_ptr<QMessageBox> box = window::makeInformationBox(nullptr, *dialogs.information);
    box->show();
    QApplication::processEvents();
    if (!box->grab().save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::cerr << "cannot write " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
