// The main window under Qt's offscreen platform: its start-up, the task
// switch, the title field, and runs started from it with every box answered
// through the scripted dialogs. Maps come from our own generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "window/main_window.h"
#include "run/run.h"
#include "run/settings_file.h"
#include "mapgen/map_generator.h"
#include "scripted_dialogs.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace rutmire::window {

using namespace rutmire::run;
namespace {

namespace fs = std::filesystem;
using testing::BoxKind;
using testing::ScriptedDialogs;
using testing::ShownBox;

// Every control that some task shows and the task switch hides first.
const std::vector<std::string> TaskControls{
    "lblChance",     "lblProcess",     "scrProcess",      "lblDensity",    "lblDenseval",   "scrDensity",
    "lblLumpiness",  "lblLumpval",     "scrLumpiness",    "chkDespeckle",  "chkMudroadMud", "chkMudroadTrail",
    "chkMudroadRough", "chkHazardous", "chkImpassable",   "chkMountWater", "chkTreeAdd",    "chkTreeRemove",
    "chkTreeDensity", "lblTreePrefer", "comboPrefer",     "chkSmokeAdd",   "chkSmokeExtra", "chkSmokeRemove",
    "lblWind",       "comboWind",      "chkMudAdd",       "chkMudRemove",
};

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A title file as the game keeps it: the title, then zero bytes up to 200.
void writeTitleFile(const fs::path& map, const std::string& title)
{
    fs::path name = map;
    name.replace_extension(".cmt");
    std::string bytes = title;
    bytes.resize(200, '\0');
    writeBytes(name, bytes);
}

// A map whose sections no task looks at: every run of it is a copy.
void writeSmallMap(const fs::path& path)
{
    mapgen::MapBuilder builder;
    builder.addSection(1, std::vector<uint8_t>(64, 7)).addSection(40, std::vector<uint8_t>(300, 1), 1);
    builder.writeTo(path);
}

void writeGeneratedMap(const fs::path& path)
{
    mapgen::MapGenOptions options;
    options.seed = 5;
    mapgen::writeFileSafely(path, mapgen::GenerateMap(options));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() /
                 ("rutmire-window-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "home");
        m_settingsPath = m_root / "rutmire.cfg";
    }
    void TearDown() override
    {
        m_window.reset();
        fs::remove_all(m_root);
    }

    InstallEnvironment install() const
    {
        InstallEnvironment env;
        env.windowsDrives = false;
        env.home = (m_root / "home").string();
        env.winePrefix = (m_root / "wine").string();
        return env;
    }

    TfrmMain& open(std::vector<std::string> arguments = {})
    {
        m_window.reset();
        WindowStart start;
        start.settings = {m_settingsPath, m_settingsPath};
        start.settingsNotes = [this](const std::string& note) { m_settingsNotes.push_back(note); };
        start.arguments = std::move(arguments);
        start.install = install();
        m_window = std::make_unique<TfrmMain>(start, m_dialogs);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }

    template <class Control>
    Control* find(const char* name) const
    {
        auto* control = m_window->findChild<Control*>(QString::fromLatin1(name));
        if (!control)
            ADD_FAILURE() << "no control " << name;
        return control;
    }

    void writeSettings(const std::string& text) const { writeBytes(m_settingsPath, text); }

    void selectTask(int position) const
    {
        auto* list = find<QComboBox>("comboTask");
        list->setCurrentIndex(position);
        emit list->activated(position);
    }

    void setNames(const fs::path& input, const fs::path& output) const
    {
        find<QLineEdit>("edtInput")->setText(QString::fromStdString(input.string()));
        find<QLineEdit>("edtOutput")->setText(QString::fromStdString(output.string()));
    }

    void clickProcess() const { find<QPushButton>("btnProcess")->click(); }

    std::set<std::string> visibleTaskControls() const
    {
        std::set<std::string> visible;
        for (const std::string& name : TaskControls)
            if (find<QWidget>(name.c_str())->isVisibleTo(m_window.get()))
                visible.insert(name);
        return visible;
    }

    QStringList descriptionLines() const { return find<QPlainTextEdit>("memoDesc")->toPlainText().split('\n'); }

    fs::path m_root;
    fs::path m_settingsPath;
    std::vector<std::string> m_settingsNotes;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TfrmMain> m_window;
};

const ShownBox Done{BoxKind::Information, "Done!"};

TEST_F(WindowTest, StartsWithoutSettingsOnAxlebreakerWithItsDefaults)
{
    TfrmMain& window = open();

    EXPECT_EQ(window.objectName(), "frmMain");
    EXPECT_EQ(find<QLineEdit>("edtInput")->text().toStdString(), (m_root / "home/pzmap001.dat").string());
    EXPECT_EQ(find<QLineEdit>("edtOutput")->text().toStdString(), (m_root / "home/pzmap999.dat").string());
    EXPECT_EQ(find<QLineEdit>("edtTitle")->text(), "");
    EXPECT_EQ(find<QComboBox>("comboTask")->currentIndex(), 0);
    EXPECT_EQ(window.selectedTask(), tasks::TaskKind::Axlebreaker);
    EXPECT_EQ(window.windowTitle(), "Vantrel's SP:WAW Fieldkit Axlebreaker");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Axlebreaker");

    EXPECT_TRUE(find<QCheckBox>("chkMudroadMud")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("chkMudroadTrail")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("chkMudroadRough")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("chkDespeckle")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("chkDespeckle")->isEnabled());
    EXPECT_EQ(find<QSlider>("scrProcess")->value(), 50);
    EXPECT_EQ(find<QLabel>("lblProcess")->text(), "50%");
    EXPECT_EQ(find<QSlider>("scrLumpiness")->value(), 4);
    EXPECT_EQ(find<QLabel>("lblLumpval")->text(), "4");
    EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
    EXPECT_EQ(find<QPushButton>("btnProcess")->toolTip(), "Convert secondary roads to Axlebreaker");

    // Nothing is written at start-up.
    EXPECT_FALSE(fs::exists(m_settingsPath));
    EXPECT_TRUE(m_dialogs.shown.empty());
}

TEST_F(WindowTest, ControlsStandWhereTheDesignPutsThem)
{
    TfrmMain& window = open();
    EXPECT_EQ(window.minimumSize(), QSize(498, 337));
    EXPECT_EQ(window.maximumSize(), QSize(498, 337));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    struct Placed {
        const char* name;
        QRect geometry;
        const char* caption; // nullptr: not checked
        const char* hint;
    };
    const Placed controls[] = {
        {"Label4", {24, 8, 38, 16}, "Task", ""},
        {"comboTask", {68, 4, 429, 24}, nullptr, ""},
        {"Label5", {24, 36, 38, 16}, "Info", ""},
        {"pnlInfo", {68, 32, 425, 117}, nullptr, ""},
        {"memoDesc", {1, 1, 423, 115}, nullptr, ""},
        {"Label1", {24, 160, 38, 16}, "Input", ""},
        {"edtInput", {68, 156, 393, 24}, nullptr, ""},
        {"btnInput", {468, 156, 25, 25}, "...", "Click to browse for the input file"},
        {"Label2", {24, 188, 38, 16}, "Output", ""},
        {"edtOutput", {68, 184, 393, 24}, nullptr, ""},
        {"btnOutput", {468, 184, 25, 25}, "...", "Click to browse for the output file"},
        {"Label3", {24, 216, 38, 16}, "Title", ""},
        {"edtTitle", {68, 212, 425, 24}, "", ""},
        {"chkMountWater", {68, 244, 93, 17}, "Raise water", ""},
        {"chkHazardous", {68, 244, 85, 17}, "Hazardous", ""},
        {"chkImpassable", {172, 244, 89, 17}, "Impassable", ""},
        {"chkTreeAdd", {284, 244, 77, 17}, "Add trees", ""},
        {"chkTreeRemove", {376, 244, 101, 17}, "Remove trees", ""},
        {"chkTreeDensity", {376, 260, 117, 17}, "Change density", ""},
        {"lblTreePrefer", {324, 284, 45, 17}, "Prefer:", ""},
        {"comboPrefer", {376, 280, 113, 24}, nullptr, ""},
        {"chkMudroadMud", {68, 244, 97, 17}, "Add mud", ""},
        {"chkMudroadTrail", {196, 244, 97, 17}, "Add trail", ""},
        {"chkMudroadRough", {68, 264, 245, 17}, "Make neighbours \"invisible rough\"", ""},
        {"chkMudAdd", {68, 244, 97, 17}, "Add mud", ""},
        {"chkMudRemove", {68, 264, 105, 17}, "Remove mud", ""},
        {"chkSmokeAdd", {68, 244, 89, 17}, "Add smoke", ""},
        {"chkSmokeExtra", {224, 244, 97, 17}, "Extra smoke", ""},
        {"chkSmokeRemove", {376, 244, 113, 17}, "Remove smoke", ""},
        {"lblWind", {368, 276, 69, 17}, "Wind from:", ""},
        {"comboWind", {440, 272, 49, 24}, nullptr, ""},
        {"lblDensity", {4, 264, 58, 16}, "Density", ""},
        {"lblDenseval", {68, 264, 37, 17}, "100%", ""},
        {"scrDensity", {108, 264, 213, 16}, nullptr,
         "Adjust the density of changes being made (100% = heavy, 0% = light)"},
        {"lblChance", {4, 284, 58, 16}, "Chance", ""},
        {"lblProcess", {68, 284, 37, 17}, nullptr, ""},
        {"scrProcess", {108, 284, 213, 16}, nullptr,
         "Adjust the chance of changes being made (100% = always, 0% = never)"},
        {"lblLumpiness", {8, 304, 54, 16}, "Grouping", ""},
        {"lblLumpval", {68, 304, 37, 17}, nullptr, ""},
        {"scrLumpiness", {108, 304, 101, 16}, nullptr,
         "Adjust the distribution of changes being made (1 = smooth, 4 = lumpy)"},
        {"chkDespeckle", {212, 304, 53, 17}, "Strict", "Check this to disallow single hex groups"},
        {"btnAbout", {272, 308, 69, 25}, "&About", ""},
        {"btnProcess", {348, 308, 69, 25}, "&Process", nullptr},
        {"btnExit", {424, 308, 69, 25}, "E&xit", "Exit"},
    };
    for (const Placed& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* control = find<QWidget>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.geometry);
        if (c.hint) {
            EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.hint));
        }
        if (!c.caption)
            continue;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(control))
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            caption = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            caption = edit->text();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }

    EXPECT_EQ(find<QLineEdit>("edtTitle")->maxLength(), 32);
    EXPECT_TRUE(find<QPlainTextEdit>("memoDesc")->isReadOnly());
    EXPECT_TRUE(find<QPushButton>("btnProcess")->isDefault());
    EXPECT_EQ(find<QPushButton>("btnAbout")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(find<QPushButton>("btnProcess")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
    EXPECT_EQ(find<QPushButton>("btnExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_EQ(find<QToolButton>("btnInput")->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(find<QToolButton>("btnInput")->font().bold());

    auto* wind = find<QComboBox>("comboWind");
    QStringList windItems;
    for (int i = 0; i < wind->count(); ++i)
        windItems << wind->itemText(i);
    EXPECT_EQ(windItems, QStringList({"W", "NW", "NE", "E", "SE", "SW"}));
    auto* tasksList = find<QComboBox>("comboTask");
    QStringList taskItems;
    for (int i = 0; i < tasksList->count(); ++i)
        taskItems << tasksList->itemText(i);
    EXPECT_EQ(taskItems, QStringList({"Axlebreaker", "Cragheaver", "Daubster", "Flintscar", "Hazemaker",
                                      "Morassifier", "Sylvanwright"}));

    // The tab order, over every control that takes the focus.
    const std::vector<std::string> tabOrder{
        "edtInput",      "edtOutput",      "edtTitle",      "chkMountWater",  "chkHazardous",   "chkImpassable",
        "chkTreeAdd",    "chkTreeRemove",  "chkTreeDensity", "comboPrefer",   "chkMudroadMud",  "chkMudroadTrail",
        "chkMudroadRough", "chkMudAdd",    "chkMudRemove",  "chkSmokeAdd",    "chkSmokeExtra",  "chkSmokeRemove",
        "comboWind",     "scrDensity",     "scrProcess",    "scrLumpiness",   "chkDespeckle",   "btnAbout",
        "btnProcess",    "btnExit",        "comboTask",     "memoDesc",
    };
    const std::set<std::string> named(tabOrder.begin(), tabOrder.end());
    std::vector<std::string> chain;
    QWidget* start = find<QWidget>("edtInput");
    QWidget* widget = start;
    do {
        if (named.count(widget->objectName().toStdString()))
            chain.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != start && chain.size() <= tabOrder.size());
    EXPECT_EQ(chain, tabOrder);
}

TEST_F(WindowTest, StartupNamesComeFromSettingsArgumentsOrInstallFolders)
{
    const std::string home = (m_root / "home").string();
    const fs::path driveD = m_root / "second-disk";
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> arguments;
        bool gameOnDriveD;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"nothing anywhere", "", {}, false, home + "/pzmap001.dat", home + "/pzmap999.dat"},
        {"one argument", "", {"/maps/d"}, false, "/maps/d/pzmap001.dat", home + "/pzmap999.dat"},
        {"two arguments", "", {"/maps/d/", "/maps/e"}, false, "/maps/d/pzmap001.dat", "/maps/e/pzmap999.dat"},
        {"stored input wins over the arguments",
         "[General]\r\nInput filename=/stored/in.dat\r\nOutput filename=\r\n",
         {"/maps/d", "/maps/e"}, true, "/stored/in.dat", "/maps/e/pzmap999.dat"},
        {"stored output spelled with a capital O", "[general]\r\nOutput filename = /stored/out.dat\r\n", {}, false,
         home + "/pzmap001.dat", "/stored/out.dat"},
        {"game in D:\\Games", "", {}, true,
         (m_root / "wine/dosdevices/d:/Games/Steel Panthers World At War/Maps/pzmap001.dat").string(),
         home + "/pzmap999.dat"},
        {"an argument wins over the install folders", "", {"/maps/d"}, true, "/maps/d/pzmap001.dat",
         home + "/pzmap999.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_root / "wine");
        fs::remove_all(driveD);
        fs::remove(m_settingsPath);
        if (!c.settings.empty())
            writeSettings(c.settings);
        if (c.gameOnDriveD) {
            fs::create_directories(driveD / "Games/Steel Panthers World At War");
            writeBytes(driveD / "Games/Steel Panthers World At War/mech.exe", "MZ");
            fs::create_directories(m_root / "wine/dosdevices");
            fs::create_directory_symlink(driveD, m_root / "wine/dosdevices/d:");
        }
        open(c.arguments);
        EXPECT_EQ(find<QLineEdit>("edtInput")->text().toStdString(), c.input);
        EXPECT_EQ(find<QLineEdit>("edtOutput")->text().toStdString(), c.output);
    }
}

TEST_F(WindowTest, TaskSwitchShowsOnlyTheTasksControlsAndDescription)
{
    const std::set<std::string> chance{"lblChance", "lblProcess", "scrProcess"};
    const std::set<std::string> density{"lblDensity", "lblDenseval", "scrDensity"};
    const std::set<std::string> grouping{"lblLumpiness", "lblLumpval", "scrLumpiness", "chkDespeckle"};
    auto with = [](std::initializer_list<std::set<std::string>> groups, std::set<std::string> own) {
        for (const auto& group : groups)
            own.insert(group.begin(), group.end());
        return own;
    };
    struct Case {
        int position;
        const char* name;
        std::set<std::string> visible;
        const char* hint;
        int chance; // its default; -1 where the slider keeps its position
        int lineCount;
        int blankLine;
        const char* firstLine;
        const char* lastLine;
    };
    const Case cases[] = {
        {0, "Axlebreaker", with({chance, grouping}, {"chkMudroadMud", "chkMudroadTrail", "chkMudroadRough"}),
         "Convert secondary roads to Axlebreaker", 50, 10, 3,
         "This will remove the \"secondary road\" attribute and optionally add the \"mud\" and/or \"trail\" "
         "attributes.",
         "Adjust \"Grouping\" slider to specify random bad road placement (1 = many small patches, 4 = few large "
         "patches)."},
        {1, "Cragheaver", {"chkMountWater"}, "Raise entire map", -1, 4, 2,
         "This will raise an entire map by 30 metres.", "Check \"Raise water\" to allow water on high elevations."},
        {2, "Daubster", with({chance, grouping}, {"chkMudAdd", "chkMudRemove"}), "Adjust mud", 15, 7, 1,
         "This will add or remove mud, without changing the terrain graphics. Using this can produce brown, clear "
         "terrain, as well as green, muddy terrain.",
         "Adjust \"Grouping\" slider to specify mud placement (1 = many small patches, 4 = few large patches)."},
        {3, "Flintscar", with({chance}, {"chkHazardous", "chkImpassable"}), "Enhance rough terrain", 50, 8, 4,
         "This will make rough terrain more difficult and treacherous for vehicles. Optionally, rough hexes may be "
         "made impassable.",
         "Adjust \"Chance\" slider to specify how frequently to make changes (0% = never, 100% = always)"},
        {4, "Hazemaker",
         with({chance, density, grouping}, {"chkSmokeAdd", "chkSmokeExtra", "chkSmokeRemove", "lblWind", "comboWind"}),
         "Adjust smoke levels", 10, 13, 4,
         "This will add or remove smoke, which can be handy for simulating a foggy battlefield.",
         "Adjust \"Wind from\" selection to specify how smoke drifts."},
        {5, "Morassifier", chance, "Enhance swamp and marsh", 50, 5, 3,
         "This will make swamps and marshes much more treacherous for vehicles.",
         "Adjust \"Chance\" slider to specify how frequently to make changes (0% = never, 100% = always)"},
        {6, "Sylvanwright",
         with({chance, density, grouping},
              {"chkHazardous", "chkImpassable", "chkTreeAdd", "chkTreeRemove", "chkTreeDensity", "lblTreePrefer",
               "comboPrefer"}),
         "Adjust tree types", 50, 14, 4,
         "This will change the appearance of trees, their density, and their ability to stop or immobilise "
         "vehicles. Trees can also be added or removed.",
         "Adjust \"Prefer\" selection to change tree images to a particular type."},
    };

    TfrmMain& window = open();
    // Chance and Grouping positions that no task's default has, to see which
    // task loads them and which keeps them.
    find<QSlider>("scrProcess")->setValue(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectTask(c.position);
        EXPECT_EQ(window.selectedTask(), tasks::taskFromPosition(c.position));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Vantrel's SP:WAW Fieldkit ") + c.name);
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), c.name);
        EXPECT_EQ(visibleTaskControls(), c.visible);
        EXPECT_EQ(find<QPushButton>("btnProcess")->toolTip(), c.hint);
        EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
        if (c.chance >= 0) {
            EXPECT_EQ(find<QSlider>("scrProcess")->value(), c.chance);
            EXPECT_EQ(find<QLabel>("lblProcess")->text(), QString::number(c.chance) + "%");
        }
        const QStringList text = descriptionLines();
        ASSERT_EQ(text.size(), c.lineCount);
        EXPECT_EQ(text.front(), c.firstLine);
        EXPECT_EQ(text.back(), c.lastLine);
        for (int i = 0; i < text.size(); ++i)
            EXPECT_EQ(text[i].isEmpty(), i == c.blankLine) << "line " << i + 1;
        const QTextCursor caret = find<QPlainTextEdit>("memoDesc")->textCursor();
        EXPECT_EQ(caret.position(), 0);
        EXPECT_FALSE(caret.hasSelection());
    }

    // One description in full, character for character.
    selectTask(0);
    EXPECT_EQ(find<QPlainTextEdit>("memoDesc")->toPlainText(),
              "This will remove the \"secondary road\" attribute and optionally add the \"mud\" and/or \"trail\" "
              "attributes.\n"
              "Another option can add the \"rough\" attribute to neighbouring clear hexes. All of this is done "
              "without changing the images.\n"
              "This allows you to have roads that are difficult to traverse. They will appear on the map, but will "
              "actually be clear terrain or mud. The rough edges and trail can help prevent the AI from taking "
              "shortcuts.\n"
              "\n"
              "Check \"Add mud\" to add mud attributes.\n"
              "Check \"Add trial\" to add trail attributes.\n"
              "Check \"Make neighbours invisible rough\" to add rough attributes to neighbouring hexes.\n"
              "Check \"Strict\" to employ strict grouping, preventing random solitary hexes.\n"
              "Adjust \"Chance\" slider to specify how frequently to make changes (0% = never, 100% = always)\n"
              "Adjust \"Grouping\" slider to specify random bad road placement (1 = many small patches, 4 = few "
              "large patches).");

    // Entering the description box passes the focus on to Process.
    find<QPlainTextEdit>("memoDesc")->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), find<QPushButton>("btnProcess"));
}

TEST_F(WindowTest, LastTaskOutsideTheListGivesTheNoTaskState)
{
    for (const char* lastTask : {"7", "-1"}) {
        SCOPED_TRACE(lastTask);
        writeSettings(std::string("[General]\r\nLast Task=") + lastTask + "\r\n");
        TfrmMain& window = open();
        EXPECT_EQ(find<QComboBox>("comboTask")->currentIndex(), -1);
        EXPECT_FALSE(window.selectedTask().has_value());
        EXPECT_EQ(window.windowTitle(), "Vantrel's SP:WAW Fieldkit ");
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), "");
        EXPECT_FALSE(find<QPushButton>("btnProcess")->isEnabled());
        EXPECT_EQ(find<QPushButton>("btnProcess")->toolTip(), "");
        EXPECT_TRUE(visibleTaskControls().empty());
        const QStringList text = descriptionLines();
        ASSERT_EQ(text.size(), 3);
        EXPECT_EQ(text[0], "An internal error has occurred when changing tasks.");
        EXPECT_EQ(text[1], "");
        EXPECT_TRUE(text[2].startsWith("Please notify ")) << text[2].toStdString();

        // The focus stays in the description box; Enter starts nothing.
        auto* memo = find<QPlainTextEdit>("memoDesc");
        memo->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), memo);
        QTest::keyClick(find<QLineEdit>("edtTitle"), Qt::Key_Return);
        EXPECT_TRUE(m_dialogs.shown.empty());

        // Choosing a task ends the no-task state.
        selectTask(5);
        EXPECT_EQ(window.selectedTask(), tasks::TaskKind::Morassifier);
        EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
        EXPECT_EQ(window.windowTitle(), "Vantrel's SP:WAW Fieldkit Morassifier");
    }
}

TEST_F(WindowTest, CragheaverKeepsTheChanceAndGroupingPositions)
{
    open();
    find<QSlider>("scrProcess")->setValue(37);
    find<QSlider>("scrLumpiness")->setValue(2);
    selectTask(1);
    EXPECT_EQ(visibleTaskControls(), std::set<std::string>{"chkMountWater"});
    EXPECT_TRUE(find<QCheckBox>("chkMountWater")->isChecked());
    EXPECT_EQ(find<QSlider>("scrProcess")->value(), 37);
    EXPECT_EQ(find<QSlider>("scrLumpiness")->value(), 2);
}

TEST_F(WindowTest, GroupingOneDisablesStrictWithoutClearingIt)
{
    open();
    auto* grouping = find<QSlider>("scrLumpiness");
    auto* strict = find<QCheckBox>("chkDespeckle");
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        strict->setChecked(checked);
        grouping->setValue(1);
        EXPECT_EQ(find<QLabel>("lblLumpval")->text(), "1");
        EXPECT_FALSE(strict->isEnabled());
        EXPECT_EQ(strict->isChecked(), checked);
        grouping->setValue(2);
        EXPECT_EQ(find<QLabel>("lblLumpval")->text(), "2");
        EXPECT_TRUE(strict->isEnabled());
        EXPECT_EQ(strict->isChecked(), checked);
        grouping->setValue(4);
    }
}

TEST_F(WindowTest, SameFileIsRefusedAndTheFocusMovesToTheOutput)
{
    const fs::path map = m_root / "map.dat";
    writeSmallMap(map);
    const std::string before = readBytes(map);
    open();
    setNames(map, map);
    // Enter in a field presses the default button.
    find<QLineEdit>("edtTitle")->setFocus();
    QTest::keyClick(find<QLineEdit>("edtTitle"), Qt::Key_Return);

    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0], (ShownBox{BoxKind::Warning, SameFileMessage}));
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("edtOutput"));
    EXPECT_EQ(readBytes(map), before);
    EXPECT_FALSE(fs::exists(m_settingsPath));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, ReplacePromptNoKeepsTheOutputAndYesReplacesIt)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    writeGeneratedMap(input);
    writeBytes(output, "an older map");
    open();
    setNames(input, output);
    selectTask(2);
    find<QLineEdit>("edtTitle")->setText("Muddy fields");

    m_dialogs.yesNo = {false};
    clickProcess();
    const ShownBox question{BoxKind::Confirmation, ReplaceQuestion};
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{question});
    EXPECT_EQ(readBytes(output), "an older map");
    EXPECT_FALSE(fs::exists(m_root / "pzmap999.cmt"));
    EXPECT_FALSE(fs::exists(m_settingsPath));

    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    clickProcess();
    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{question, Done}));
    const std::string map = readBytes(output);
    ASSERT_GT(map.size(), 20u);
    EXPECT_EQ(map.substr(0, 20), readBytes(input).substr(0, 20));
    const std::string title = readBytes(m_root / "pzmap999.cmt");
    ASSERT_EQ(title.size(), 200u);
    EXPECT_EQ(title.substr(0, 13), std::string("Muddy fields\0", 13));

    const SettingsFile settings(m_settingsPath);
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2);
    EXPECT_EQ(settings.readString("General", "Input filename", ""), input.string());
    EXPECT_EQ(settings.readString("General", "Output filename", ""), output.string());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, ReplacePromptNamesAnExistingTitleFileAndNoKeepsIt)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    const fs::path outputTitle = m_root / "pzmap999.cmt";
    writeSmallMap(input);
    open();
    setNames(input, output);
    const auto namesQuestion = [](const std::vector<fs::path>& names) {
        std::string text = std::string(ReplaceQuestion) + "\r\rThese files will be replaced:";
        for (const fs::path& name : names)
            text += '\r' + name.string();
        return ShownBox{BoxKind::Confirmation, text};
    };
    struct Case {
        const char* what;
        bool mapExists;
        std::vector<fs::path> named;
    };
    const Case cases[] = {
        {"the title file alone", false, {outputTitle}},
        {"the map and its title file", true, {output, outputTitle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(output);
        if (c.mapExists)
            writeBytes(output, "an older map");
        writeBytes(outputTitle, "Notes of the designer\r\nsecond line\r\nthird line");
        m_dialogs.shown.clear();
        m_dialogs.yesNo = {false};
        clickProcess();
        EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{namesQuestion(c.named)});
        EXPECT_EQ(readBytes(outputTitle), "Notes of the designer\r\nsecond line\r\nthird line");
        EXPECT_EQ(fs::exists(output), c.mapExists);
        EXPECT_FALSE(fs::exists(m_settingsPath));
    }
    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    clickProcess();
    ASSERT_EQ(m_dialogs.shown.size(), 2u);
    EXPECT_EQ(m_dialogs.shown[1], Done);
    EXPECT_EQ(readBytes(outputTitle).size(), 200u);
}

TEST_F(WindowTest, DoneBoxShowsTheRunsNotesUnderDone)
{
    // Attributes far shorter than their layout: Daubster passes them through.
    const fs::path input = m_root / "short.dat";
    mapgen::MapBuilder builder;
    builder.addSection(8, std::vector<uint8_t>(40, 0));
    builder.writeTo(input);
    open();
    setNames(input, m_root / "out.dat");
    selectTask(2);
    clickProcess();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Information);
    EXPECT_EQ(m_dialogs.shown[0].text.rfind("Done!\r\rsection 1 (type 8, 40 bytes) is shorter", 0), 0u)
        << m_dialogs.shown[0].text;
}

TEST_F(WindowTest, FailedRunShowsAWarningNamingTheFileAndNoDone)
{
    struct Case {
        const char* what;
        const char* inputName;
        const char* inputBytes; // nullptr: no such file
    };
    const Case cases[] = {
        {"missing input", "missing.dat", nullptr},
        {"damaged input", "damaged.dat", "not a map"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path input = m_root / c.inputName;
        const fs::path output = m_root / "out.dat";
        if (c.inputBytes)
            writeBytes(input, c.inputBytes);
        m_dialogs.shown.clear();
        setNames(input, output);
        clickProcess();

        ASSERT_EQ(m_dialogs.shown.size(), 1u);
        EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Warning);
        EXPECT_NE(m_dialogs.shown[0].text.find(input.string()), std::string::npos) << m_dialogs.shown[0].text;
        EXPECT_FALSE(fs::exists(output));
        // The settings are saved after a failed run too.
        EXPECT_EQ(SettingsFile(m_settingsPath).readString("General", "Input filename", ""), input.string());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
    }
}

TEST_F(WindowTest, SettingsWriteFailureShowsItsMessageAndNoDone)
{
    m_settingsPath = m_root / "no-such-folder" / "rutmire.cfg";
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    open();
    setNames(input, m_root / "out.dat");
    clickProcess();
    const ShownBox failure{BoxKind::Warning,
                           "Unable to write to " + m_settingsPath.string()};
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{failure});
    EXPECT_TRUE(fs::exists(m_root / "out.dat"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, ASettingsFileThatCannotBeReadStartsOnTheDefaultsAndIsNotWrittenOver)
{
    struct Case {
        const char* what;
        void (*make)(const fs::path& path);
    };
    const Case cases[] = {
        {"larger than 1 MiB",
         [](const fs::path& path) {
             writeBytes(path, "[General]\r\nLast Task=3\r\nInput filename=kept.dat\r\n;" +
                                  std::string(SettingsFileLimit, 'x') + "\r\n");
         }},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }},
#ifndef _WIN32
        // Read as a file, it would keep the window from ever appearing.
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
#endif
    };
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_settingsPath);
        fs::remove(m_root / "out.dat");
        fs::remove(m_root / "out.cmt");
        c.make(m_settingsPath);
        const fs::file_type kind = fs::status(m_settingsPath).type();
        const std::string bytes = kind == fs::file_type::regular ? readBytes(m_settingsPath) : "";
        m_settingsNotes.clear();
        m_dialogs.shown.clear();

        open();
        EXPECT_EQ(find<QLineEdit>("edtInput")->text().toStdString(), (m_root / "home/pzmap001.dat").string());
        EXPECT_EQ(find<QComboBox>("comboTask")->currentIndex(), 0);
        ASSERT_EQ(m_settingsNotes.size(), 1u) << "one note however often the file is read";
        EXPECT_NE(m_settingsNotes[0].find(m_settingsPath.string()), std::string::npos) << m_settingsNotes[0];

        setNames(input, m_root / "out.dat");
        clickProcess();
        const ShownBox failure{BoxKind::Warning,
                               "Unable to write to " + m_settingsPath.string()};
        EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{failure});
        EXPECT_EQ(fs::status(m_settingsPath).type(), kind);
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(readBytes(m_settingsPath), bytes);
        }
        m_window.reset();
    }
}

TEST_F(WindowTest, RunIgnoresProcessTaskChangesAndExitUntilItEnds)
{
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    TfrmMain& window = open();
    setNames(input, m_root / "out.dat");
    auto* chance = find<QSlider>("scrProcess");
    auto* process = find<QPushButton>("btnProcess");
    auto* tasksList = find<QComboBox>("comboTask");

    // Delivered while the run lets the window process its messages.
    bool deliveredDuringRun = false;
    bool processDisabled = false;
    bool waitCursor = false;
    bool visibleAfterExit = false;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            deliveredDuringRun = window.isRunning();
            processDisabled = !process->isEnabled();
            waitCursor = QGuiApplication::overrideCursor() &&
                         QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            window.btnProcessClick();
            tasksList->setCurrentIndex(1);
            emit tasksList->activated(1);
            chance->setValue(0);
            window.btnExitClick();
            visibleAfterExit = window.isVisible();
        },
        Qt::QueuedConnection);
    clickProcess();

    EXPECT_TRUE(deliveredDuringRun);
    EXPECT_TRUE(processDisabled);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(visibleAfterExit);
    // One run, of the task and options it started with; then the window closed.
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{Done});
    EXPECT_EQ(window.selectedTask(), tasks::TaskKind::Axlebreaker);
    EXPECT_EQ(tasksList->currentIndex(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.settings(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const SettingsFile settings(m_settingsPath);
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 0);
    EXPECT_EQ(settings.readInteger("Axlebreaker", "Chance", -1), 50);
    EXPECT_EQ(settings.readInteger("Cragheaver", "Water", -1), -1);
}

TEST_F(WindowTest, OptionsAreSavedPerTaskAndLoadedAgain)
{
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    writeSmallMap(input);
    TfrmMain& window = open();
    setNames(input, output);
    auto* hazardous = find<QCheckBox>("chkHazardous");
    auto run = [&] {
        m_dialogs.yesNo = {true};
        m_dialogs.shown.clear();
        clickProcess();
        EXPECT_EQ(m_dialogs.shown.back(), Done);
    };

    selectTask(3); // Flintscar: Hazardous checked by default
    EXPECT_TRUE(hazardous->isChecked());
    hazardous->setChecked(false);
    run();
    selectTask(6); // Sylvanwright keeps its own, unchecked by default
    EXPECT_FALSE(hazardous->isChecked());
    hazardous->setChecked(true);
    find<QComboBox>("comboPrefer")->setCurrentIndex(0);
    run();
    selectTask(3);
    EXPECT_FALSE(hazardous->isChecked());
    selectTask(6);
    EXPECT_TRUE(hazardous->isChecked());
    EXPECT_EQ(find<QComboBox>("comboPrefer")->currentIndex(), 0);

    selectTask(1); // Cragheaver
    EXPECT_TRUE(find<QCheckBox>("chkMountWater")->isChecked());
    find<QCheckBox>("chkMountWater")->setChecked(false);
    run();

    const SettingsFile settings(m_settingsPath);
    EXPECT_FALSE(settings.readBool("Flintscar", "Hazardous", true));
    EXPECT_TRUE(settings.readBool("Sylvanwright", "Hazardous", false));
    EXPECT_FALSE(settings.readBool("Cragheaver", "Water", true));
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 1);
    const std::string text = readBytes(m_settingsPath);
    EXPECT_NE(text.find("[Cragheaver]\r\nWater=0"), std::string::npos) << text;
    EXPECT_NE(text.find("output filename=" + output.string()), std::string::npos) << text;

    // The next start comes back to Cragheaver as it was left.
    window.close();
    TfrmMain& again = open();
    EXPECT_EQ(again.selectedTask(), tasks::TaskKind::Cragheaver);
    EXPECT_FALSE(find<QCheckBox>("chkMountWater")->isChecked());
    EXPECT_EQ(find<QLineEdit>("edtInput")->text().toStdString(), input.string());
    EXPECT_EQ(find<QLineEdit>("edtOutput")->text().toStdString(), output.string());
}

TEST_F(WindowTest, TitleFieldTakesAtMost32TypedCharactersButShowsALongerReadTitle)
{
    const QString forty(40, QLatin1Char('t'));
    const fs::path map = m_root / "long.dat";
    writeTitleFile(map, forty.toStdString());
    writeSettings("[General]\r\nInput filename=" + map.string() + "\r\n");
    open();
    auto* title = find<QLineEdit>("edtTitle");
    EXPECT_EQ(title->text(), forty);

    title->setFocus();
    title->end(false);
    QTest::keyClick(title, Qt::Key_X);
    EXPECT_EQ(title->text(), forty);
    QTest::keyClick(title, Qt::Key_Backspace);
    EXPECT_EQ(title->text().size(), 39);
    QTest::keyClick(title, Qt::Key_X);
    EXPECT_EQ(title->text().size(), 39);

    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    QTest::keyClicks(title, QString(40, QLatin1Char('n')));
    EXPECT_EQ(title->text(), QString(32, QLatin1Char('n')));
}

TEST_F(WindowTest, TitleIsReadAfterBrowsingAndWhenTheInputFieldLosesTheFocus)
{
    const fs::path alpha = m_root / "alpha.dat";
    const fs::path bravo = m_root / "bravo.dat";
    const fs::path untitled = m_root / "untitled.dat";
    const fs::path charlie = m_root / "charlie.dat";
    writeTitleFile(alpha, "Alpha");
    writeTitleFile(bravo, "Bravo");
    writeTitleFile(charlie, "Charlie");
    writeSettings("[General]\r\nInput filename=" + alpha.string() + "\r\n");
    open();
    auto* input = find<QLineEdit>("edtInput");
    auto* output = find<QLineEdit>("edtOutput");
    auto* title = find<QLineEdit>("edtTitle");
    EXPECT_EQ(title->text(), "Alpha");

    // Leaving the field reads the title, whether or not the name changed.
    input->setFocus();
    input->setText(QString::fromStdString(bravo.string()));
    output->setFocus();
    EXPECT_EQ(title->text(), "Bravo");
    title->setText("Typed");
    input->setFocus();
    output->setFocus();
    EXPECT_EQ(title->text(), "Bravo");
    // A map without a title file leaves the title as it is.
    input->setFocus();
    input->setText(QString::fromStdString(untitled.string()));
    output->setFocus();
    EXPECT_EQ(title->text(), "Bravo");

    // Cancelling either dialog changes nothing; each starts at its field's name.
    const QString outputBefore = output->text();
    m_dialogs.inputChoices = {std::nullopt};
    m_dialogs.outputChoices = {std::nullopt};
    find<QToolButton>("btnInput")->click();
    find<QToolButton>("btnOutput")->click();
    EXPECT_EQ(m_dialogs.dialogStarts,
              (std::vector<std::string>{input->text().toStdString(), outputBefore.toStdString()}));
    EXPECT_EQ(input->text().toStdString(), untitled.string());
    EXPECT_EQ(output->text(), outputBefore);
    EXPECT_EQ(title->text(), "Bravo");

    // Choosing an input reads its title; choosing an output does not.
    m_dialogs.inputChoices = {alpha.string()};
    find<QToolButton>("btnInput")->click();
    EXPECT_EQ(input->text().toStdString(), alpha.string());
    EXPECT_EQ(title->text(), "Alpha");
    m_dialogs.outputChoices = {charlie.string()};
    find<QToolButton>("btnOutput")->click();
    EXPECT_EQ(output->text().toStdString(), charlie.string());
    EXPECT_EQ(title->text(), "Alpha");
    EXPECT_TRUE(m_dialogs.shown.empty());
}

TEST_F(WindowTest, AcceleratorsPressTheirButtons)
{
    const fs::path map = m_root / "map.dat";
    writeSmallMap(map);
    TfrmMain& window = open();
    setNames(map, map);
    // An accelerator presses its button the way a click looks: after a short
    // animation.
    auto shownAfter = [&](Qt::Key key, size_t count) {
        QTest::keyClick(window.windowHandle(), key, Qt::AltModifier);
        return QTest::qWaitFor([&] { return m_dialogs.shown.size() >= count; }, 2000);
    };

    ASSERT_TRUE(shownAfter(Qt::Key_A, 1));
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Information);
    EXPECT_NE(m_dialogs.shown[0].text.find("freely distributed"), std::string::npos) << m_dialogs.shown[0].text;

    ASSERT_TRUE(shownAfter(Qt::Key_P, 2));
    EXPECT_EQ(m_dialogs.shown[1], (ShownBox{BoxKind::Warning, SameFileMessage}));

    QTest::keyClick(window.windowHandle(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    EXPECT_EQ(window.settings(), nullptr);
    EXPECT_EQ(m_dialogs.shown.size(), 2u);
}

} // namespace
} // namespace rutmire::window
