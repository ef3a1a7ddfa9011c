// The window's behaviour, driven through the presenter alone: the start-up,
// the task switch, the options, the title field, and runs with every box
// answered through the scripted dialogs. No toolkit here; maps come from our
// own generator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "window_start_fixture.h"
#include "changes/change_summary.h"
#include "run/run.h"
#include "run/settings_file.h"
#include "support/summary_of_files.h"
#include "window/main_presenter.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace rutmire::window {

using namespace rutmire::run;
namespace {

using namespace testing;
using tasks::TaskKind;

// Drives a real MainPresenter with no toolkit. make builds one as it is before FormCreate, open
// goes on through FormCreate; the test then calls the handlers a window would call and reads back
// state, files and m_dialogs. The two hooks give tests a way into a run: one at a message pass,
// one when the busy state ends. Each make or open destroys the presenter before it, so a reference
// returned earlier must not be used afterwards.
class PresenterTest : public WindowStartTest {
protected:
    void TearDown() override
    {
        // The presenter was given m_dialogs and the start from the base fixture, so it goes before
        // the base takes its own things down.
        m_presenter.reset();
        WindowStartTest::TearDown();
    }

    // A presenter before its start-up, as the window has it while it builds
    // its controls.
    MainPresenter& make(std::vector<std::string> arguments = {})
    {
        m_presenter.reset();
        PresenterHooks hooks;
        // exchange empties m_duringRun before the call. A run makes several passes, and the
        // callback may itself press Process, so without this it would be entered again.
        hooks.processMessages = [this] {
            ++m_messagePasses;
            if (m_duringRun)
                std::exchange(m_duringRun, {})();
        };
        // Records the busy state at each change, then fires m_runEnded once when it has turned
        // false, again emptied before the call. The hook reads m_presenter, which is assigned only
        // after the constructor has returned, so the presenter must not report a change from its
        // constructor.
        hooks.stateChanged = [this] {
            m_busyChanges.push_back(m_presenter->isBusy());
            if (!m_presenter->isBusy() && m_runEnded)
                std::exchange(m_runEnded, {})();
        };
        m_presenter = std::make_unique<MainPresenter>(start(std::move(arguments)), m_dialogs, hooks);
        return *m_presenter;
    }

    // FormCreate is the step that reads the settings, fills in the names and selects the task. A
    // test that prepares a settings file or changes m_settingsPath must do so before calling this.
    MainPresenter& open(std::vector<std::string> arguments = {})
    {
        MainPresenter& presenter = make(std::move(arguments));
        presenter.FormCreate();
        return presenter;
    }

    // Sets the fields without leaving them, so no title file is read; that takes edtInputExit or a
    // browse.
    void setNames(const fs::path& input, const fs::path& output) const
    {
        m_presenter->setInputName(input.string());
        m_presenter->setOutputName(output.string());
    }

    // The controls of the task options that the presenter shows.
    std::set<std::string> shownTaskControls() const
    {
        // Controls without an option are left out: they belong to no task, and their names would
        // only clutter the expected sets.
        std::set<std::string> shown;
        for (const ControlLayout& control : windowLayout())
            if (control.option && m_presenter->controlShown(control))
                shown.insert(std::string(control.name));
        return shown;
    }

    std::vector<std::string> descriptionLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(m_presenter->description());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // getline gives no line for what follows a final line break, so "a\n" would read as one
        // line. The empty line is added to make it two, and the tests can tell a text that ends in
        // a break from one that does not.
        if (!m_presenter->description().empty() && m_presenter->description().back() == '\n')
            lines.emplace_back();
        return lines;
    }

    // Each box shown with whether the run's busy state still stood behind it.
    void watchBusyAtBoxes()
    {
        // The handler goes into m_dialogs and stays there for the rest of the test, so m_busyAtBox
        // grows with each box; a test that loops clears it itself.
        m_dialogs.onBox = [this](const ShownBox&) { m_busyAtBox.push_back(m_presenter->isBusy()); };
    }

    std::unique_ptr<MainPresenter> m_presenter;
    // Called at the run's first message pass, as an event the window
    // delivers while the run goes on.
    std::function<void()> m_duringRun;
    // Called once the run has ended, before any box is shown: as another
    // program that writes a file the moment the run has written its own.
    std::function<void()> m_runEnded;
    int m_messagePasses = 0;
    // The busy state at each change the presenter told of.
    std::vector<bool> m_busyChanges;
    std::vector<bool> m_busyAtBox;
};

TEST_F(PresenterTest, BeforeTheStartUpItHoldsTheDesign)
{
    // make, not open: FormCreate has not run, so there is no task (-1) and no settings object is
    // held. Some values differ from those a task loads, for example Chance 100 here against 50
    // once Axlebreaker is selected, which shows that no defaults were applied early.
    MainPresenter& presenter = make();
    EXPECT_EQ(presenter.caption(), "Vantrel's SP:WAW Rutmire");
    EXPECT_FALSE(presenter.applicationTitle().has_value());
    EXPECT_EQ(presenter.taskPosition(), -1);
    EXPECT_EQ(presenter.settings(), nullptr);
    EXPECT_EQ(presenter.titleMaxLength(), 32);
    // The Chance controls stand in the design; the rest wait for a task.
    EXPECT_EQ(shownTaskControls(), (std::set<std::string>{"lblChance", "lblProcess", "scrProcess"}));
    struct Held {
        TaskOption option;
        int value;
        const char* readout;
    };
    // Check boxes hold 0 or 1 and have an empty readout; the two lists hold -1, no selection. The
    // readout of Chance and Density adds a percent sign, that of Grouping is the bare number.
    const Held design[] = {
        {TaskOption::Chance, 100, "100%"}, {TaskOption::Density, 100, "100%"}, {TaskOption::Grouping, 4, "4"},
        {TaskOption::Strict, 1, ""},       {TaskOption::SmokeRemove, 0, ""},   {TaskOption::SmokeExtra, 1, ""},
        {TaskOption::MudRemove, 1, ""},    {TaskOption::TreeAdd, 1, ""},       {TaskOption::Wind, -1, ""},
        {TaskOption::Prefer, -1, ""},
    };
    for (const Held& held : design) {
        SCOPED_TRACE(static_cast<int>(held.option));
        EXPECT_EQ(presenter.optionValue(held.option), held.value);
        EXPECT_EQ(presenter.readout(held.option), held.readout);
    }
    EXPECT_FALSE(fs::exists(m_settingsPath));
}

TEST_F(PresenterTest, StartsWithoutSettingsOnAxlebreakerWithItsDefaults)
{
    // No settings file, no arguments and no game: the names fall back to the home folder and the
    // task to position 0. Strict is off but its box chkDespeckle is enabled, because the Grouping
    // of 4 is above 1.
    MainPresenter& presenter = open();

    EXPECT_EQ(presenter.inputName(), (m_root / "home/pzmap001.dat").string());
    EXPECT_EQ(presenter.outputName(), (m_root / "home/pzmap999.dat").string());
    EXPECT_EQ(presenter.title(), "");
    EXPECT_EQ(presenter.taskPosition(), 0);
    EXPECT_EQ(presenter.selectedTask(), TaskKind::Axlebreaker);
    EXPECT_EQ(presenter.caption(), "Vantrel's SP:WAW Fieldkit Axlebreaker");
    EXPECT_EQ(presenter.applicationTitle(), "Axlebreaker");

    EXPECT_EQ(presenter.optionValue(TaskOption::MudroadMud), 1);
    EXPECT_EQ(presenter.optionValue(TaskOption::MudroadTrail), 1);
    EXPECT_EQ(presenter.optionValue(TaskOption::MudroadRough), 1);
    EXPECT_EQ(presenter.optionValue(TaskOption::Strict), 0);
    EXPECT_TRUE(presenter.controlEnabled("chkDespeckle"));
    EXPECT_EQ(presenter.optionValue(TaskOption::Chance), 50);
    EXPECT_EQ(presenter.readout(TaskOption::Chance), "50%");
    EXPECT_EQ(presenter.optionValue(TaskOption::Grouping), 4);
    EXPECT_EQ(presenter.readout(TaskOption::Grouping), "4");
    EXPECT_TRUE(presenter.controlEnabled("btnProcess"));
    EXPECT_EQ(presenter.processHint(), "Convert secondary roads to Axlebreaker");
    EXPECT_NE(presenter.settings(), nullptr);
    EXPECT_FALSE(presenter.isRunning());
    EXPECT_FALSE(presenter.isBusy());

    // Nothing is written at start-up.
    EXPECT_FALSE(fs::exists(m_settingsPath));
    EXPECT_TRUE(m_dialogs.shown.empty());
}

// Checks which source wins. For the input it is an opened map, then the stored name, the first
// argument as a folder, the install folders and last the home folder; for the output the stored
// name, the second argument, then the home folder. Several rows set up more than one source at
// once so that the loser is really present.
TEST_F(PresenterTest, StartupNamesComeFromSettingsArgumentsOrInstallFolders)
{
    const std::string home = (m_root / "home").string();
    const fs::path driveD = m_root / "second-disk";
    const std::string opened = (m_root / "opened.dat").string();
    // A stored name with nothing after the equals sign counts as none: with "Output filename=" the
    // output comes from the second argument. Another row shows that "[general]" and spaces around
    // the equals sign are accepted.
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> arguments;
        bool gameOnDriveD;
        std::string input;
        std::string output;
    };
    // clang-format off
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
        {"a map opened with the window wins over the stored input",
         "[General]\r\nInput filename=/stored/in.dat\r\n", {opened}, true, opened, home + "/pzmap999.dat"},
        {"a map opened with the window keeps the stored output",
         "[General]\r\nOutput filename=/stored/out.dat\r\n", {opened, "/maps/e"}, false, opened,
         "/stored/out.dat"},
        {"a map opened with the window and an output folder", "", {opened, "/maps/e"}, false, opened,
         "/maps/e/pzmap999.dat"},
    };
    // clang-format on
    writeBytes(opened, "a map");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        // The Wine drive is a folder link, which Windows gives only to administrators.
        if (c.gameOnDriveD)
            continue;
#endif
        // A row starts from a bare disk, or the game and settings of the row before would still be
        // found. Removing the wine folder takes away the link to second-disk, not what it points
        // to, so that folder is removed separately.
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
        const MainPresenter& presenter = open(c.arguments);
        EXPECT_EQ(presenter.inputName(), c.input);
        EXPECT_EQ(presenter.outputName(), c.output);
    }
}

TEST_F(PresenterTest, TaskSwitchShowsOnlyTheTasksControlsAndDescription)
{
    const std::set<std::string> chance{"lblChance", "lblProcess", "scrProcess"};
    const std::set<std::string> density{"lblDensity", "lblDenseval", "scrDensity"};
    const std::set<std::string> grouping{"lblLumpiness", "lblLumpval", "scrLumpiness", "chkDespeckle"};
    // Joins the shared groups with the controls a task has for itself. own is taken by value, so
    // it can be filled and returned without touching the caller's set.
    auto with = [](std::initializer_list<std::set<std::string>> groups, std::set<std::string> own) {
        for (const auto& group : groups)
            own.insert(group.begin(), group.end());
        return own;
    };
    // blankLine counts from zero. Axlebreaker has ten lines: three of explanation, the empty one
    // at index 3, then six on its options. A chance of -1 marks the task that shows no Chance
    // slider and loads no value for it.
    struct Case {
        int position;
        const char* name;
        std::set<std::string> shown;
        const char* hint;
        int chance; // its default; -1 where the slider keeps its position
        size_t lineCount;
        size_t blankLine;
        const char* firstLine;
        const char* lastLine;
    };
    // clang-format off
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
    // clang-format on

    MainPresenter& presenter = open();
    // A Chance position that no task's default has, to see which task loads
    // its own and which keeps it.
    presenter.setOption(TaskOption::Chance, 77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter must move by one with each choice, since it is also the renewal number by
        // which the options' controls are laid out again.
        const int switches = presenter.taskSwitches();
        presenter.comboTaskClick(c.position);
        EXPECT_EQ(presenter.taskSwitches(), switches + 1);
        EXPECT_EQ(presenter.taskPosition(), c.position);
        EXPECT_EQ(presenter.selectedTask(), tasks::taskFromPosition(c.position));
        EXPECT_EQ(presenter.caption(), std::string("Vantrel's SP:WAW Fieldkit ") + c.name);
        EXPECT_EQ(presenter.applicationTitle(), c.name);
        EXPECT_EQ(shownTaskControls(), c.shown);
        EXPECT_EQ(presenter.processHint(), c.hint);
        EXPECT_TRUE(presenter.controlEnabled("btnProcess"));
        if (c.chance >= 0) {
            EXPECT_EQ(presenter.optionValue(TaskOption::Chance), c.chance);
            EXPECT_EQ(presenter.readout(TaskOption::Chance), std::to_string(c.chance) + "%");
        } else {
            EXPECT_EQ(presenter.optionValue(TaskOption::Chance), 77);
        }
        const std::vector<std::string> text = descriptionLines();
        ASSERT_EQ(text.size(), c.lineCount);
        EXPECT_EQ(text.front(), c.firstLine);
        EXPECT_EQ(text.back(), c.lastLine);
        // Demands one empty line at the given index and text in all the others, so a stray or lost
        // break shows up with its line number, counted from 1 in the message.
        for (size_t i = 0; i < text.size(); ++i)
            EXPECT_EQ(text[i].empty(), i == c.blankLine) << "line " << i + 1;
        // Restored for the next row, so that a default it loads cannot be mistaken for a value
        // left over from this one.
        presenter.setOption(TaskOption::Chance, 77);
    }

    // One description in full, character for character.
    presenter.comboTaskClick(0);
    EXPECT_EQ(presenter.description(),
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

    // Entering the description box passes the focus on to Process, once.
    presenter.memoDescEnter();
    EXPECT_EQ(presenter.takeFocusRequest(), "btnProcess");
    EXPECT_EQ(presenter.takeFocusRequest(), std::nullopt);
}

// Enter presses the focused push button, else Process, the default button;
// the browse buttons and every other control leave it to Process.
TEST_F(PresenterTest, EnterPressesTheFocusedPushButtonElseProcess)
{
    // Position 7 lies past the seven tasks, 0 to 6, so the start-up ends with no task and the
    // first loop can check the disabled Process.
    writeSettings("[General]\r\nLast Task=7\r\n");
    MainPresenter& presenter = open();
    struct Case {
        const char* focused;
        std::optional<std::string_view> withTask;
        std::optional<std::string_view> withoutTask;
    };
    const Case cases[] = {
        {"btnAbout", "btnAbout", "btnAbout"},       {"btnExit", "btnExit", "btnExit"},
        {"btnProcess", "btnProcess", std::nullopt}, {"edtTitle", "btnProcess", std::nullopt},
        {"btnInput", "btnProcess", std::nullopt},   {"comboTask", "btnProcess", std::nullopt},
        {"", "btnProcess", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        EXPECT_EQ(presenter.enterTarget(c.focused), c.withoutTask);
    }
    presenter.comboTaskClick(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        EXPECT_EQ(presenter.enterTarget(c.focused), c.withTask);
    }

    // While a run goes on, Process cannot be pressed again.
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    setNames(input, m_root / "out.dat");
    // Begins with a value that no check here accepts, so the last line fails if the callback never
    // ran. An empty optional would pass without a run.
    std::optional<std::string_view> duringRun = "not asked";
    m_duringRun = [&] { duringRun = presenter.enterTarget("edtTitle"); };
    presenter.btnProcessClick();
    EXPECT_EQ(duringRun, std::nullopt);
}

TEST_F(PresenterTest, LastTaskOutsideTheListGivesTheNoTaskState)
{
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    // The two values just outside the list, 7 above and -1 below, must end in the same state. Each
    // pass writes the settings before open, as the task is read at start-up.
    for (const char* lastTask : {"7", "-1"}) {
        SCOPED_TRACE(lastTask);
        writeSettings(std::string("[General]\r\nLast Task=") + lastTask + "\r\n");
        MainPresenter& presenter = open();
        EXPECT_EQ(presenter.taskPosition(), -1);
        EXPECT_FALSE(presenter.selectedTask().has_value());
        // The caption is a constant text followed by the task's name; the name is empty here, so
        // it ends with a space.
        EXPECT_EQ(presenter.caption(), "Vantrel's SP:WAW Fieldkit ");
        EXPECT_EQ(presenter.applicationTitle(), "");
        EXPECT_FALSE(presenter.controlEnabled("btnProcess"));
        EXPECT_EQ(presenter.processHint(), "");
        EXPECT_TRUE(shownTaskControls().empty());
        const std::vector<std::string> text = descriptionLines();
        ASSERT_EQ(text.size(), 3u);
        EXPECT_EQ(text[0], "An internal error has occurred when changing tasks.");
        EXPECT_EQ(text[1], "");
        EXPECT_EQ(text[2].rfind("Please notify ", 0), 0u) << text[2];

        // The focus stays in the description box, and Process starts nothing.
        presenter.memoDescEnter();
        EXPECT_EQ(presenter.takeFocusRequest(), std::nullopt);
        // The names are good and the map exists, so the absence of a box and of an output comes
        // from the lack of a task and from nothing else.
        setNames(input, m_root / "out.dat");
        presenter.btnProcessClick();
        EXPECT_TRUE(m_dialogs.shown.empty());
        EXPECT_FALSE(fs::exists(m_root / "out.dat"));

        // Choosing a task ends the no-task state.
        presenter.comboTaskClick(5);
        EXPECT_EQ(presenter.selectedTask(), TaskKind::Morassifier);
        EXPECT_TRUE(presenter.controlEnabled("btnProcess"));
        EXPECT_EQ(presenter.caption(), "Vantrel's SP:WAW Fieldkit Morassifier");
        // And a position past the list gives it again.
        presenter.comboTaskClick(tasks::TaskKindCount);
        EXPECT_EQ(presenter.taskPosition(), -1);
        EXPECT_FALSE(presenter.selectedTask().has_value());
        EXPECT_TRUE(shownTaskControls().empty());
    }
}

TEST_F(PresenterTest, CragheaverKeepsTheChanceAndGroupingPositions)
{
    MainPresenter& presenter = open();
    // Both differ from Axlebreaker's defaults of 50 and 4, so a switch that loaded those again
    // would be seen.
    presenter.setOption(TaskOption::Chance, 37);
    presenter.setOption(TaskOption::Grouping, 2);
    presenter.comboTaskClick(1);
    EXPECT_EQ(shownTaskControls(), std::set<std::string>{"chkMountWater"});
    EXPECT_EQ(presenter.optionValue(TaskOption::MountWater), 1);
    EXPECT_EQ(presenter.optionValue(TaskOption::Chance), 37);
    EXPECT_EQ(presenter.optionValue(TaskOption::Grouping), 2);
    // And a run of it takes them as they stand.
    EXPECT_EQ(presenter.options().chance, 37);
    EXPECT_EQ(presenter.options().grouping, 2);
}

TEST_F(PresenterTest, GroupingOneDisablesStrictWithoutClearingIt)
{
    MainPresenter& presenter = open();
    // Both states are tried, because a box that was cleared on being disabled would still pass
    // with the unchecked one. The box is enabled again at 2, and Grouping goes back to 4 to start
    // the second pass from the usual value.
    for (const int checked : {1, 0}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        presenter.setOption(TaskOption::Strict, checked);
        presenter.setOption(TaskOption::Grouping, 1);
        EXPECT_EQ(presenter.readout(TaskOption::Grouping), "1");
        EXPECT_FALSE(presenter.controlEnabled("chkDespeckle"));
        EXPECT_EQ(presenter.optionValue(TaskOption::Strict), checked);
        presenter.setOption(TaskOption::Grouping, 2);
        EXPECT_EQ(presenter.readout(TaskOption::Grouping), "2");
        EXPECT_TRUE(presenter.controlEnabled("chkDespeckle"));
        EXPECT_EQ(presenter.optionValue(TaskOption::Strict), checked);
        presenter.setOption(TaskOption::Grouping, 4);
    }
}

TEST_F(PresenterTest, OptionValuesAreHeldAsTheirControlsHoldThem)
{
    struct Case {
        TaskOption option;
        int given;
        int held;
    };
    // Three rules meet here. A check box holds 0 or 1, so 5 is held as 1. A slider holds the
    // nearest end of its range: 150 becomes 100, -3 becomes 0, and Grouping 0 becomes 1. A list
    // turns a position it does not have into -1: Wind ends at 5 and Prefer at 2, so 6 and 3 are no
    // selection.
    const Case cases[] = {
        {TaskOption::Hazardous, 5, 1}, {TaskOption::Hazardous, 0, 0}, {TaskOption::Chance, 150, 100},
        {TaskOption::Density, -3, 0},  {TaskOption::Grouping, 0, 1},  {TaskOption::Grouping, 3, 3},
        {TaskOption::Wind, 5, 5},      {TaskOption::Wind, 6, -1},     {TaskOption::Wind, -4, -1},
        {TaskOption::Prefer, 2, 2},    {TaskOption::Prefer, 3, -1},
    };
    MainPresenter& presenter = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.option)) + " given " + std::to_string(c.given));
        presenter.setOption(c.option, c.given);
        EXPECT_EQ(presenter.optionValue(c.option), c.held);
    }
    // A stored list position past its list loads as no selection.
    writeSettings("[Hazemaker]\r\nWind=9\r\nChance=250\r\n");
    // open destroys the presenter that the reference above names, so the checks go through
    // m_presenter from here on. Position 4 is Hazemaker, which loads the stored values: Wind 9
    // falls outside its list, Chance 250 is cut to 100.
    open().comboTaskClick(4);
    EXPECT_EQ(m_presenter->optionValue(TaskOption::Wind), -1);
    EXPECT_EQ(m_presenter->optionValue(TaskOption::Chance), 100);
}

TEST_F(PresenterTest, SameFileIsRefusedAndTheFocusMovesToTheOutput)
{
    const fs::path map = m_root / "map.dat";
    writeSmallMap(map);
    // Kept to show that the refusal comes before anything is written: input and output are one
    // file here, so a run would replace the only copy.
    const std::string before = readBytes(map);
    MainPresenter& presenter = open();
    setNames(map, map);
    presenter.btnProcessClick();

    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, SameFileMessage}}));
    EXPECT_EQ(presenter.takeFocusRequest(), "edtOutput");
    EXPECT_EQ(readBytes(map), before);
    EXPECT_FALSE(fs::exists(m_settingsPath));
    // A refused click never starts the busy state.
    EXPECT_EQ(m_messagePasses, 0);
    EXPECT_TRUE(m_busyChanges.empty());
    EXPECT_FALSE(presenter.isRunning());
}

TEST_F(PresenterTest, ReplacePromptNoKeepsTheOutputAndYesReplacesIt)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    writeGeneratedMap(input);
    writeBytes(output, "an older map");
    MainPresenter& presenter = open();
    setNames(input, output);
    presenter.comboTaskClick(2);
    presenter.setTitle("Muddy fields");

    // One scripted answer for the one question expected. No leaves the old map's bytes, writes no
    // title file and saves no settings, and the question comes before the busy state starts.
    m_dialogs.yesNo = {false};
    presenter.btnProcessClick();
    const ShownBox question{BoxKind::Confirmation, ReplaceQuestion};
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{question});
    EXPECT_EQ(readBytes(output), "an older map");
    EXPECT_FALSE(fs::exists(m_root / "pzmap999.cmt"));
    EXPECT_FALSE(fs::exists(m_settingsPath));
    EXPECT_TRUE(m_busyChanges.empty()) << "a cancelled run never shows the wait";

    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    presenter.btnProcessClick();
    EXPECT_EQ(doneCut(m_dialogs.shown), (std::vector<ShownBox>{question, Done}));
    const std::string map = readBytes(output);
    // substr(0, 20) on a shorter file would compare fewer bytes without complaint, hence the size
    // check first. The 20 bytes at the start must be carried over from the input unchanged.
    ASSERT_GT(map.size(), 20u);
    EXPECT_EQ(map.substr(0, 20), readBytes(input).substr(0, 20));
    const std::string title = readBytes(m_root / "pzmap999.cmt");
    ASSERT_EQ(title.size(), 200u);
    // The title takes 12 characters of the 200-byte file and a zero byte follows, 13 in all. The
    // length is given to the string because building it from the literal alone would stop at the
    // zero.
    EXPECT_EQ(title.substr(0, 13), std::string("Muddy fields\0", 13));

    const SettingsFile settings(m_settingsPath);
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2);
    EXPECT_EQ(settings.readString("General", "Input filename", ""), input.string());
    EXPECT_EQ(settings.readString("General", "Output filename", ""), output.string());
    EXPECT_FALSE(presenter.isBusy());
}

TEST_F(PresenterTest, ReplacePromptNamesAnExistingTitleFileAndNoKeepsIt)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    const fs::path outputTitle = m_root / "pzmap999.cmt";
    writeSmallMap(input);
    MainPresenter& presenter = open();
    setNames(input, output);
    // Builds the question as the presenter words it when a title file would be replaced: the plain
    // question, an empty line, a heading, then one full name per line. Lines are parted by a lone
    // \r. When only the map exists, as in the test before, the plain question stands without
    // names.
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
        // Puts the files into the state the row names, since the row before may have left them
        // otherwise. The title file is written afresh each time with more than a title in it, text
        // that a run would lose.
        fs::remove(output);
        if (c.mapExists)
            writeBytes(output, "an older map");
        writeBytes(outputTitle, "Notes of the designer\r\nsecond line\r\nthird line");
        m_dialogs.shown.clear();
        m_dialogs.yesNo = {false};
        presenter.btnProcessClick();
        EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{namesQuestion(c.named)});
        EXPECT_EQ(readBytes(outputTitle), "Notes of the designer\r\nsecond line\r\nthird line");
        EXPECT_EQ(fs::exists(output), c.mapExists);
        EXPECT_FALSE(fs::exists(m_settingsPath));
    }
    // The last row left both files in place, so a question comes before Done. The title file is
    // then rewritten as 200 bytes, even though no title was typed.
    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 2u);
    EXPECT_EQ(doneCut(m_dialogs.shown[1]), Done);
    EXPECT_EQ(readBytes(outputTitle).size(), 200u);
}

TEST_F(PresenterTest, DoneBoxShowsTheRunsNotesUnderDone)
{
    // Attributes far shorter than their layout: Daubster passes them through.
    const fs::path input = m_root / "short.dat";
    mapgen::MapBuilder builder;
    builder.addSection(8, std::vector<uint8_t>(40, 0));
    builder.writeTo(input);
    MainPresenter& presenter = open();
    setNames(input, m_root / "out.dat");
    presenter.comboTaskClick(2);
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Information);
    // Nothing could change in a section passed through; the seed, then the note.
    const std::string& text = m_dialogs.shown[0].text;
    // The seed is not known here, so the box is checked in two parts around it: the text up to
    // "Seed: " at the very start, then the note further on.
    EXPECT_EQ(text.rfind("Done!\r\rno hex qualified\r\rSeed: ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\rsection 1 (type 8, 40 bytes) is shorter"), std::string::npos) << text;
}

// The Done box says what the run did, from the sections it read and wrote:
// another program that writes over the output or the input, or removes
// the output, the moment the run has ended changes nothing of what it says.
TEST_F(PresenterTest, DoneBoxSaysWhatTheRunChangedWhateverTheFilesHoldAfterIt)
{
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    const fs::path other = m_root / "other.dat";
    writeGeneratedMap(input);
    // A map with another seed and climate, so that a box which counted changes by reading the
    // output again would give other figures than the run did.
    mapgen::MapGenOptions otherOptions;
    otherOptions.seed = 9;
    otherOptions.climate = mapgen::Climate::Desert;
    mapgen::writeFileSafely(other, mapgen::GenerateMap(otherOptions));
    MainPresenter& presenter = open();
    setNames(input, output);
    presenter.comboTaskClick(0); // Axlebreaker
    // The run undisturbed; each run below is the same run again (the seed
    // stays), its output replaced.
    presenter.btnProcessClick();
    // No output exists yet, so no question is asked and the Done box is the first. Its whole text,
    // seed included, is what the later runs must repeat; the two checks after it make sure it
    // really speaks of changed hexes.
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    const std::string expected = m_dialogs.shown[0].text;
    ASSERT_EQ(expected.rfind("Done!\r\r", 0), 0u) << expected;
    ASSERT_NE(expected.find(" hexes changed\r"), std::string::npos) << expected;

    struct Case {
        const char* what;
        std::function<void()> afterRun;
    };
    const Case cases[] = {
        {"the output replaced by another map", [&] { writeBytes(output, readBytes(other)); }},
        {"the input replaced by the output", [&] { writeBytes(input, readBytes(output)); }},
        {"the output removed", [&] { fs::remove(output); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row writes over the input, so it is generated again; the same content and the same
        // seed are what make the runs comparable. The output from the run before is still there,
        // which is why Yes is scripted and the Done box is read from the back of the list.
        writeGeneratedMap(input);
        m_dialogs.shown.clear();
        m_dialogs.yesNo = {true};
        m_runEnded = c.afterRun;
        presenter.btnProcessClick();
        // The hook empties m_runEnded when it calls it, so an empty function here proves that the
        // disturbance took place before the box is compared.
        EXPECT_FALSE(m_runEnded) << "the run ended";
        ASSERT_FALSE(m_dialogs.shown.empty());
        EXPECT_EQ(m_dialogs.shown.back().text, expected);
    }
}

// The seed a Done box names, after "Seed: " on a line of its own.
uint64_t seedInDoneBox(const std::string& text)
{
    // "\rSeed: " is 7 characters long, so at + 7 is the first digit, and stoull stops at the first
    // character that is not one, which lets notes follow the number.
    const size_t at = text.find("\rSeed: ");
    EXPECT_NE(at, std::string::npos) << text;
    // Without this check npos + 7 would wrap round to 6 and stoull would be handed unrelated text.
    // EXPECT records the failure and the caller goes on with 0.
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + 7));
}

// The Done box says what the run changed, counted from both maps, and the
// seed that repeats it; each run draws a seed of its own.
TEST_F(PresenterTest, DoneBoxSaysWhatChangedAndTheSeedThatRepeatsTheRun)
{
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    writeGeneratedMap(input);
    MainPresenter& presenter = open();
    setNames(input, output);
    presenter.comboTaskClick(0); // Axlebreaker
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    const std::string text = m_dialogs.shown[0].text;
    const uint64_t seed = seedInDoneBox(text);

    // Counts the changes a second time, straight from the two files, as a check independent of the
    // presenter. The 50 equals Axlebreaker's default Chance, which the run used.
    const changes::ChangeSummary summary = rutmire::testing::summaryOfFiles(input, output, 50);
    ASSERT_GT(summary.count(changes::Change::RoadLost), 0);
    std::string expected = "Done!\r";
    for (const std::string& line : summary.lines())
        expected += "\r" + line;
    expected += "\r\rSeed: " + std::to_string(seed);
    EXPECT_EQ(text, expected);

    // The command line's run with that seed writes the same map.
    run::Workspace workspace;
    // The same input, task, options and seed are given straight to ProcessRun, without the window.
    // Equal bytes show that these are enough to repeat the map; the output goes to a file of its
    // own so that the first stays for the comparison.
    RunRequest again;
    again.inputName = input.string();
    again.outputName = (m_root / "again.dat").string();
    again.task = TaskKind::Axlebreaker;
    again.options = presenter.options();
    again.seed = seed;
    ASSERT_EQ(run::ProcessRun(workspace, again, {}).status, RunStatus::Done);
    EXPECT_EQ(readBytes(m_root / "again.dat"), readBytes(output));

    // The seed is the one the window shows, and stays after a run; at
    // Chance 0 nothing can change.
    EXPECT_EQ(presenter.seed(), seed);
    EXPECT_EQ(presenter.seedText(), std::to_string(seed));
    presenter.setOption(TaskOption::Chance, 0);
    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 2u); // the replace prompt, then Done
    EXPECT_EQ(m_dialogs.shown[1].text, "Done!\r\rno hex changed: Chance 0\r\rSeed: " + std::to_string(seed));

    // Only the designer asks for another.
    presenter.btnNewSeedClick();
    ASSERT_TRUE(presenter.seed().has_value());
    EXPECT_NE(*presenter.seed(), seed);
    EXPECT_EQ(presenter.seedText(), std::to_string(*presenter.seed()));
    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 2u);
    EXPECT_EQ(seedInDoneBox(m_dialogs.shown[1].text), *presenter.seed());
}

TEST_F(PresenterTest, FailedRunShowsAWarningNamingTheFileAndNoDone)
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
    MainPresenter& presenter = open();
    watchBusyAtBoxes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path input = m_root / c.inputName;
        // Neither row leaves an output, so no question comes before the warning and the one box
        // checked is the run's own.
        const fs::path output = m_root / "out.dat";
        if (c.inputBytes)
            writeBytes(input, c.inputBytes);
        m_dialogs.shown.clear();
        m_busyAtBox.clear();
        setNames(input, output);
        presenter.btnProcessClick();

        ASSERT_EQ(m_dialogs.shown.size(), 1u);
        EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Warning);
        EXPECT_NE(m_dialogs.shown[0].text.find(input.string()), std::string::npos) << m_dialogs.shown[0].text;
        EXPECT_EQ(m_busyAtBox, std::vector<bool>{false});
        EXPECT_FALSE(fs::exists(output));
        // The settings are saved after a failed run too.
        EXPECT_EQ(SettingsFile(m_settingsPath).readString("General", "Input filename", ""), input.string());
        EXPECT_FALSE(presenter.isBusy());
        EXPECT_FALSE(presenter.isRunning());
        EXPECT_TRUE(presenter.controlEnabled("btnProcess"));
    }
}

TEST_F(PresenterTest, SettingsWriteFailureShowsItsMessageAndNoDone)
{
    // Must be set before open, which starts the presenter on this path. The folder does not exist
    // and is not created for it, so saving fails after the map has been written: the output is
    // there, yet the warning takes the place of Done.
    m_settingsPath = m_root / "no-such-folder" / "rutmire.cfg";
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    MainPresenter& presenter = open();
    watchBusyAtBoxes();
    setNames(input, m_root / "out.dat");
    presenter.btnProcessClick();
    const ShownBox failure{BoxKind::Warning, "Unable to write to " + m_settingsPath.string()};
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{failure});
    EXPECT_EQ(m_busyAtBox, std::vector<bool>{false});
    EXPECT_TRUE(fs::exists(m_root / "out.dat"));
}

// A value the settings file cannot keep (a map named with line breaks, which
// would read back as other keys) is not saved, and the box after the run
// names it: the Done box, or the warning of a failed run. The rest is saved.
TEST_F(PresenterTest, ASettingNotSavedIsNamedInTheBoxAfterTheRun)
{
    const std::string note = std::string(SettingNotSavedPrefix) + "Input filename" + std::string(SettingNotSavedSuffix);
    struct Case {
        const char* what;
        std::string inputName;
        bool exists;
        BoxKind box;
    };
    // The first name would read back as a section [Other] with Chance=100 if it were written as it
    // stands. Windows allows no line breaks in file names, so that row is left out there; the
    // second names a file that need not exist and works on both.
    const Case cases[] = {
#ifndef _WIN32
        {"a map named with line breaks", "map\n[Other]\nChance=100\n.dat", true, BoxKind::Information},
#endif
        {"a missing map named with a line break", "gone\n.dat", false, BoxKind::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stored name from before shows that a refused value leaves the old one in place instead
        // of clearing it.
        writeSettings("[General]\r\nInput filename=old.dat\r\n");
        const fs::path input = m_root / c.inputName;
        const fs::path output = m_root / "out.dat";
        if (c.exists)
            writeSmallMap(input);
        MainPresenter& presenter = open();
        EXPECT_EQ(presenter.inputName(), "old.dat");
        m_dialogs.shown.clear();
        setNames(input, output);
        presenter.btnProcessClick();

        ASSERT_EQ(m_dialogs.shown.size(), 1u);
        const ShownBox& box = m_dialogs.shown[0];
        EXPECT_EQ(box.kind, c.box);
        // The note stands last in both boxes. In the warning an empty line must part it from the
        // run's message; in the Done box one line break before it is enough for the check.
        EXPECT_TRUE(box.text.ends_with("\r" + note)) << box.text;
        if (c.box == BoxKind::Information)
            EXPECT_TRUE(box.text.starts_with("Done!\r\r")) << box.text;
        else
            EXPECT_TRUE(box.text.ends_with("\r\r" + note)) << "below the run's message: " << box.text;
        EXPECT_EQ(fs::exists(output), c.exists);

        const SettingsFile settings(m_settingsPath);
        EXPECT_EQ(settings.readString("General", "Input filename", ""), "old.dat");
        EXPECT_EQ(settings.readString("General", "Output filename", ""), output.string());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 0);
        EXPECT_EQ(settings.readInteger("Axlebreaker", "Chance", -1), 50);
        // -1 is the default handed in, so getting it back means the key is not there: the line
        // breaks in the name opened no section.
        EXPECT_EQ(settings.readInteger("Other", "Chance", -1), -1);
        EXPECT_EQ(readBytes(m_settingsPath).find("map"), std::string::npos);
        m_presenter.reset();
        // Either file left behind would bring up the replace question in the next row and add a
        // box; a title file alone is enough for that.
        fs::remove(output);
        fs::remove(m_root / "out.cmt");
    }
}

// With no home folder there is nowhere to keep the settings: the window
// works on the defaults, writes no settings file anywhere, and the Done box
// says that the settings were not saved.
TEST_F(PresenterTest, WithNoHomeFolderTheWindowWorksAndTheDoneBoxSaysTheSettingsWereNotSaved)
{
    // An empty path stands for having no place for settings. The presenter holds a settings object
    // all the same, so start-up and the preview toggle go through as usual.
    m_settingsPath = fs::path();
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    writeSmallMap(input);
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    // The test may run in a folder that already has one, so the check at the end compares before
    // and after instead of demanding that it is absent.
    const bool hadFolder = fs::exists(current / ".rutmire");

    MainPresenter& presenter = open();
    ASSERT_NE(presenter.settings(), nullptr);
    EXPECT_EQ(presenter.taskPosition(), 0);
    EXPECT_EQ(presenter.inputName(), (m_root / "home/pzmap001.dat").string());
    // Toggling the preview saves at once, and in the test of the size limit a save that cannot be
    // made brings a warning. Here nothing may appear; the matter is left to the Done box. front()
    // is evaluated just when the check fails, and then the list is not empty.
    presenter.chkPreviewClick(false);
    presenter.chkPreviewClick(true);
    EXPECT_TRUE(m_dialogs.shown.empty()) << m_dialogs.shown.front();

    setNames(input, output);
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    const ShownBox& box = m_dialogs.shown[0];
    EXPECT_EQ(box.kind, BoxKind::Information);
    EXPECT_TRUE(box.text.starts_with("Done!\r\r")) << box.text;
    EXPECT_TRUE(box.text.ends_with("\r" + std::string(SettingsNoHomeNote))) << box.text;
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(m_settingsNotes.empty());
    for (const auto& entry : fs::recursive_directory_iterator(m_root))
        EXPECT_NE(entry.path().extension(), ".cfg") << entry.path();
    EXPECT_EQ(fs::exists(current / ".rutmire"), hadFolder);
}

// A save that would take the settings file past the size it is read up to
// is not made: the file stays as it was, readable, and the Done box says the
// settings were not saved.
TEST_F(PresenterTest, ASaveThatWouldGrowTheSettingsFilePastTheLimitIsNotMade)
{
    const std::string start = "[General]\r\nInput filename=kept.dat\r\n;";
    // Fills the comment line so that the file ends 10 bytes short of the limit: start, the x's
    // (limit - start - 12) and the final \r\n add up to limit - 10. One added key such as "Last
    // Task=0" with its line break takes 13 bytes, so the save cannot fit, while the file as it
    // stands can still be read.
    const std::string before = start + std::string(SettingsFileLimit - start.size() - 2 - 10, 'x') + "\r\n";
    writeSettings(before);
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    const std::string note =
        std::string(SettingsTooLargePrefix) + m_settingsPath.string() + std::string(SettingsTooLargeSuffix);

    MainPresenter& presenter = open();
    EXPECT_EQ(presenter.inputName(), "kept.dat");
    setNames(input, m_root / "out.dat");
    presenter.btnProcessClick();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    const ShownBox& box = m_dialogs.shown[0];
    EXPECT_EQ(box.kind, BoxKind::Information);
    EXPECT_TRUE(box.text.starts_with("Done!\r\r")) << box.text;
    EXPECT_TRUE(box.text.ends_with("\r" + note)) << box.text;
    // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of about a
    // megabyte.
    EXPECT_TRUE(readBytes(m_settingsPath) == before) << "the settings file was written";

    m_dialogs.shown.clear();
    // This click saves outside a run, where there is no Done box to carry the note, so it comes as
    // a warning of its own.
    presenter.chkPreviewClick(false);
    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, note}}));
    EXPECT_TRUE(readBytes(m_settingsPath) == before) << "the settings file was written";

    // The next start still reads it.
    m_presenter.reset();
    m_settingsNotes.clear();
    EXPECT_EQ(open().inputName(), "kept.dat");
    EXPECT_TRUE(m_settingsNotes.empty());
}

TEST_F(PresenterTest, ASettingsFileThatCannotBeReadStartsOnTheDefaultsAndIsNotWrittenOver)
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
        // The path may hold a file or a folder from the row before, and the next make needs it
        // free. The outputs go as well, or a replace question would come first.
        fs::remove_all(m_settingsPath);
        fs::remove(m_root / "out.dat");
        fs::remove(m_root / "out.cmt");
        c.make(m_settingsPath);
        const fs::file_type kind = fs::status(m_settingsPath).type();
        // Only a regular file is read: opening the FIFO for reading would block the test until
        // something opened it for writing.
        const std::string bytes = kind == fs::file_type::regular ? readBytes(m_settingsPath) : "";
        m_settingsNotes.clear();
        m_dialogs.shown.clear();

        MainPresenter& presenter = open();
        EXPECT_EQ(presenter.inputName(), (m_root / "home/pzmap001.dat").string());
        EXPECT_EQ(presenter.taskPosition(), 0);
        ASSERT_EQ(m_settingsNotes.size(), 1u) << "one note however often the file is read";
        EXPECT_NE(m_settingsNotes[0].find(m_settingsPath.string()), std::string::npos) << m_settingsNotes[0];

        setNames(input, m_root / "out.dat");
        presenter.btnProcessClick();
        // The run itself goes through, but saving fails, so the warning replaces Done. The type
        // and the bytes are then compared with those taken before, which shows the entry was
        // neither replaced nor rewritten.
        const ShownBox failure{BoxKind::Warning, "Unable to write to " + m_settingsPath.string()};
        EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{failure});
        EXPECT_EQ(fs::status(m_settingsPath).type(), kind);
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(readBytes(m_settingsPath), bytes);
        }
        m_presenter.reset();
    }
}

TEST_F(PresenterTest, RunIgnoresProcessTaskChangesAndExitUntilItEnds)
{
    const fs::path input = m_root / "in.dat";
    const fs::path titled = m_root / "titled.dat";
    writeSmallMap(input);
    writeTitleFile(titled, "Not while running");
    MainPresenter& presenter = open();
    setNames(input, m_root / "out.dat");
    watchBusyAtBoxes();

    // Events the window delivers while the run lets it process its messages.
    bool runningThen = false;
    bool busyThen = false;
    std::set<std::string> enabledThen;
    // These two start as true and the two flags above as false, each the opposite of what is
    // expected, so a callback that never ran would fail the checks.
    bool closedThen = true;
    bool closePendingThen = true;
    // Runs inside btnProcessClick at its first message pass. The calls stand for what a user could
    // do while the window stays responsive: pressing Process again, choosing another task, option
    // or name, and Exit. The state is read first, before these calls could disturb it.
    m_duringRun = [&] {
        runningThen = presenter.isRunning();
        busyThen = presenter.isBusy();
        for (const ControlLayout& control : windowLayout())
            if (presenter.controlEnabled(control))
                enabledThen.insert(std::string(control.name));
        presenter.btnProcessClick();
        presenter.comboTaskClick(1);
        presenter.setOption(TaskOption::Chance, 0);
        presenter.setInputName(titled.string());
        presenter.edtInputExit();
        // The close is refused while the run lasts but remembered; closePending stays false until
        // the run has ended, and then tells that the close is due.
        closedThen = presenter.queryClose();
        closePendingThen = presenter.closePending();
    };
    presenter.btnProcessClick();

    EXPECT_TRUE(runningThen);
    EXPECT_TRUE(busyThen);
    EXPECT_FALSE(closedThen);
    EXPECT_FALSE(closePendingThen);
    // The run's own controls are disabled; the labels, the description and
    // About and Exit stay live.
    for (const char* name : {"comboTask", "edtInput", "btnInput", "edtOutput", "btnOutput", "edtTitle", "btnProcess",
                             "scrProcess", "scrLumpiness", "chkMudroadMud", "chkDespeckle"})
        EXPECT_EQ(enabledThen.count(name), 0u) << name;
    for (const char* name : {"memoDesc", "btnAbout", "btnExit", "lblChance", "lblProcess", "Label1"})
        EXPECT_EQ(enabledThen.count(name), 1u) << name;
    EXPECT_GT(m_messagePasses, 1);
    // One start and one end: the nested Process click began no second run.
    EXPECT_EQ(m_busyChanges, (std::vector<bool>{true, false}));

    // One run, of the task and options it started with; the title file of a
    // name typed during the run is not read.
    EXPECT_EQ(doneCut(m_dialogs.shown), std::vector<ShownBox>{Done});
    EXPECT_EQ(m_busyAtBox, std::vector<bool>{false});
    EXPECT_EQ(presenter.selectedTask(), TaskKind::Axlebreaker);
    EXPECT_EQ(presenter.taskPosition(), 0);
    EXPECT_EQ(presenter.title(), "");
    EXPECT_FALSE(presenter.isRunning());
    EXPECT_TRUE(presenter.controlEnabled("btnProcess"));
    const SettingsFile settings(m_settingsPath);
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 0);
    EXPECT_EQ(settings.readInteger("Axlebreaker", "Chance", -1), 50);
    // The task chosen during the run was dropped, so no Cragheaver value was saved; the -1 is
    // again the default handed in. Chance is saved as 50 and not as the 0 set during the run, and
    // the input under the name the run began with.
    EXPECT_EQ(settings.readInteger("Cragheaver", "Water", -1), -1);
    EXPECT_EQ(settings.readString("General", "Input filename", ""), input.string());

    // The Exit asked for during the run happens now.
    EXPECT_TRUE(presenter.closePending());
    EXPECT_TRUE(presenter.queryClose());
    EXPECT_FALSE(presenter.closePending());
    EXPECT_EQ(presenter.settings(), nullptr);
}

TEST_F(PresenterTest, OptionsAreSavedPerTaskAndLoadedAgain)
{
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    writeSmallMap(input);
    MainPresenter& presenter = open();
    setNames(input, output);
    // Saving happens as part of a run, so a run is what stores each change. The first finds no
    // output and asks nothing, the later ones ask to replace it; Yes is scripted for either, and
    // the Done box is taken from the end of the list.
    auto run = [&] {
        m_dialogs.yesNo = {true};
        m_dialogs.shown.clear();
        presenter.btnProcessClick();
        EXPECT_EQ(doneCut(m_dialogs.shown.back()), Done);
    };

    presenter.comboTaskClick(3); // Flintscar: Hazardous checked by default
    EXPECT_EQ(presenter.optionValue(TaskOption::Hazardous), 1);
    presenter.setOption(TaskOption::Hazardous, 0);
    run();
    presenter.comboTaskClick(6); // Sylvanwright keeps its own, unchecked by default
    EXPECT_EQ(presenter.optionValue(TaskOption::Hazardous), 0);
    presenter.setOption(TaskOption::Hazardous, 1);
    presenter.setOption(TaskOption::Prefer, 0);
    run();
    // Going back and forth loads what each task stored: Hazardous is 0 for Flintscar and 1 for
    // Sylvanwright, although both tasks show the same box.
    presenter.comboTaskClick(3);
    EXPECT_EQ(presenter.optionValue(TaskOption::Hazardous), 0);
    presenter.comboTaskClick(6);
    EXPECT_EQ(presenter.optionValue(TaskOption::Hazardous), 1);
    EXPECT_EQ(presenter.optionValue(TaskOption::Prefer), 0);

    presenter.comboTaskClick(1); // Cragheaver
    EXPECT_EQ(presenter.optionValue(TaskOption::MountWater), 1);
    presenter.setOption(TaskOption::MountWater, 0);
    run();

    const SettingsFile settings(m_settingsPath);
    EXPECT_FALSE(settings.readBool("Flintscar", "Hazardous", true));
    EXPECT_TRUE(settings.readBool("Sylvanwright", "Hazardous", false));
    EXPECT_FALSE(settings.readBool("Cragheaver", "Water", true));
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 1);
    const std::string text = readBytes(m_settingsPath);
    // Read as raw text to pin the written form: Water is the key for MountWater, 0 stands for
    // unchecked, and the key of the output name is written in lower case while the lookups
    // elsewhere spell it with a capital.
    EXPECT_NE(text.find("[Cragheaver]\r\nWater=0"), std::string::npos) << text;
    EXPECT_NE(text.find("output filename=" + output.string()), std::string::npos) << text;

    // The next start comes back to Cragheaver as it was left.
    EXPECT_TRUE(presenter.queryClose());
    // Built after queryClose has let the settings go; the reference named presenter must not be
    // used from here on.
    const MainPresenter& again = open();
    EXPECT_EQ(again.selectedTask(), TaskKind::Cragheaver);
    EXPECT_EQ(again.optionValue(TaskOption::MountWater), 0);
    EXPECT_EQ(again.inputName(), input.string());
    EXPECT_EQ(again.outputName(), output.string());
}

TEST_F(PresenterTest, TitleLimitIsTheLongerOf32AndTheTitlesLength)
{
    const std::string forty(40, 't');
    const fs::path map = m_root / "long.dat";
    writeTitleFile(map, forty);
    // Stored so that start-up reads the title file of this map. A title longer than 32 raises the
    // limit to its own length, so that the field can hold it whole.
    writeSettings("[General]\r\nInput filename=" + map.string() + "\r\n");
    MainPresenter& presenter = open();
    EXPECT_EQ(presenter.title(), forty);
    EXPECT_EQ(presenter.titleMaxLength(), 40);

    struct Case {
        const char* what;
        std::string typed;
        int limit;
    };
    // The limit shrinks as a long title is shortened but stops at 32. The accented row has 20 + 20
    // = 40 units though it takes 60 bytes, and the 17 four-byte characters make 34 units. Counting
    // bytes would give 60 and 68, counting characters 40 and 32, so the two rows together rule out
    // both.
    const Case cases[] = {
        {"one deleted", std::string(39, 't'), 39},
        {"all deleted", "", 32},
        {"short", "Short", 32},
        // A field counts UTF-16 units: two bytes of UTF-8 are one, four are two.
        {"accented letters",
         std::string(20, 't') +
             [] {
                 std::string e;
                 for (int i = 0; i < 20; ++i)
                     e += "\xC3\xA9";
                 return e;
             }(),
         40},
        {"letters past the first 65536",
         [] {
             std::string s;
             for (int i = 0; i < 17; ++i)
                 s += "\xF0\x9F\x98\x80";
             return s;
         }(),
         34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.titleEdited(c.typed);
        EXPECT_EQ(presenter.title(), c.typed);
        EXPECT_EQ(presenter.titleMaxLength(), c.limit);
    }
    // A text set in the field, not typed, leaves the limit as it is.
    presenter.titleEdited("");
    // The title now has 40 characters against a limit of 32: the limit follows typing, and
    // setTitle does not move it.
    presenter.setTitle(forty);
    EXPECT_EQ(presenter.title(), forty);
    EXPECT_EQ(presenter.titleMaxLength(), 32);
}

TEST_F(PresenterTest, TitleIsReadAfterBrowsingAndWhenTheInputFieldLosesTheFocus)
{
    const fs::path alpha = m_root / "alpha.dat";
    const fs::path bravo = m_root / "bravo.dat";
    const fs::path untitled = m_root / "untitled.dat";
    const fs::path charlie = m_root / "charlie.dat";
    writeTitleFile(alpha, "Alpha");
    writeTitleFile(bravo, "Bravo");
    writeTitleFile(charlie, "Charlie");
    writeSettings("[General]\r\nInput filename=" + alpha.string() + "\r\n");
    MainPresenter& presenter = open();
    EXPECT_EQ(presenter.title(), "Alpha");

    // Leaving the field reads the title, whether or not the name changed.
    presenter.setInputName(bravo.string());
    EXPECT_EQ(presenter.title(), "Alpha");
    presenter.edtInputExit();
    EXPECT_EQ(presenter.title(), "Bravo");
    presenter.setTitle("Typed");
    presenter.edtInputExit();
    EXPECT_EQ(presenter.title(), "Bravo");
    // A map without a title file leaves the title as it is.
    presenter.setInputName(untitled.string());
    presenter.edtInputExit();
    EXPECT_EQ(presenter.title(), "Bravo");

    // Cancelling either dialog changes nothing; each starts at its field's name.
    const std::string outputBefore = presenter.outputName();
    m_dialogs.inputChoices = {std::nullopt};
    m_dialogs.outputChoices = {std::nullopt};
    presenter.btnInputClick();
    presenter.btnOutputClick();
    EXPECT_EQ(m_dialogs.dialogStarts, (std::vector<std::string>{untitled.string(), outputBefore}));
    EXPECT_EQ(presenter.inputName(), untitled.string());
    EXPECT_EQ(presenter.outputName(), outputBefore);
    EXPECT_EQ(presenter.title(), "Bravo");

    // Choosing an input reads its title; choosing an output does not.
    m_dialogs.inputChoices = {alpha.string()};
    presenter.btnInputClick();
    EXPECT_EQ(presenter.inputName(), alpha.string());
    EXPECT_EQ(presenter.title(), "Alpha");
    // charlie has a title file of its own, so a title read by mistake after choosing the output
    // would show as "Charlie".
    m_dialogs.outputChoices = {charlie.string()};
    presenter.btnOutputClick();
    EXPECT_EQ(presenter.outputName(), charlie.string());
    EXPECT_EQ(presenter.title(), "Alpha");
    EXPECT_TRUE(m_dialogs.shown.empty());
}

TEST_F(PresenterTest, AboutNamesTheVersionAndExitReleasesTheSettings)
{
    MainPresenter& presenter = open();
    presenter.btnAboutClick();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Information);
    // The version macro is joined to the neighbouring literals as adjacent strings are, so it has
    // to be a string literal itself. rfind with position 0 makes this a test of how the text
    // starts.
    EXPECT_EQ(m_dialogs.shown[0].text.rfind("Rutmire " RUTMIRE_VERSION "\r\r", 0), 0u) << m_dialogs.shown[0].text;
    EXPECT_NE(m_dialogs.shown[0].text.find("freely distributed"), std::string::npos);
    EXPECT_NE(m_dialogs.shown[0].text.find("\r\rReleased under the MIT licence."), std::string::npos)
        << "the licence on a line of its own";

    EXPECT_NE(presenter.settings(), nullptr);
    EXPECT_TRUE(presenter.queryClose());
    EXPECT_EQ(presenter.settings(), nullptr);
    EXPECT_FALSE(presenter.closePending());
}

// What the windows apply, row by row: each control's state says what the
// presenter holds for it, and a control the presenter gives no text keeps
// its caption.
TEST_F(PresenterTest, EachControlsStateShowsWhatThePresenterHolds)
{
    MainPresenter& presenter = open();
    // Looks a control up by its layout name and asks for its state anew on each call, so changes
    // made in between are seen. The result of findControl is dereferenced directly: the name must
    // be one in windowLayout().
    const auto state = [&](std::string_view name) { return presenter.controlState(*findControl(name)); };
    presenter.comboTaskClick(4);
    presenter.setOption(TaskOption::Density, 60);
    presenter.setOption(TaskOption::Grouping, 1);
    presenter.setOption(TaskOption::Wind, 3);
    presenter.setTitle("Field");
    presenter.setSeedText("77");

    // First the rules that hold for the whole layout: renewal follows taskSwitches for the
    // options' controls and the description and is 0 elsewhere, text is given for edits, memos and
    // readouts, and a hint for btnProcess alone. Single values follow after the loop.
    for (const ControlLayout& control : windowLayout()) {
        SCOPED_TRACE(std::string(control.name));
        const ControlState shown = presenter.controlState(control);
        EXPECT_EQ(shown.shown, presenter.controlShown(control));
        EXPECT_EQ(shown.enabled, presenter.controlEnabled(control));
        // Laid out anew by the task switch: the options' controls and the description.
        EXPECT_EQ(shown.renewal, control.option || control.name == "memoDesc" ? presenter.taskSwitches() : 0);
        const bool holdsText = control.kind == ControlKind::Edit || control.kind == ControlKind::Memo ||
                               control.role == OptionRole::Readout;
        EXPECT_EQ(shown.text.has_value(), holdsText);
        EXPECT_EQ(shown.hint.has_value(), control.name == "btnProcess");
    }
    EXPECT_EQ(state("comboTask").value, 4);
    EXPECT_EQ(state("scrDensity").value, 60);
    EXPECT_EQ(state("lblDenseval").text, "60%");
    EXPECT_EQ(state("comboWind").value, 3);
    EXPECT_EQ(state("lblLumpval").text, "1");
    EXPECT_FALSE(state("chkDespeckle").enabled);
    EXPECT_EQ(state("chkSmokeAdd").value, presenter.optionValue(TaskOption::SmokeAdd));
    EXPECT_EQ(state("edtInput").text, presenter.inputName());
    EXPECT_EQ(state("edtOutput").text, presenter.outputName());
    EXPECT_EQ(state("edtTitle").text, "Field");
    EXPECT_EQ(state("edtTitle").maxLength, 32);
    EXPECT_EQ(state("edtInput").maxLength, 0);
    EXPECT_EQ(state("edtSeed").text, "77");
    EXPECT_EQ(state("memoDesc").text, presenter.description());
    EXPECT_EQ(state("memoChanges").text, presenter.previewText());
    EXPECT_EQ(state("btnProcess").hint, presenter.processHint());
    EXPECT_FALSE(state("btnProcess").hint->empty());
    EXPECT_EQ(state("chkPreview").value, 1);

    // The renewal number is what tells that a control is to be laid out again, so it has to move
    // even when the same position is chosen twice. Comparing values alone would miss that.
    const int renewal = state("memoDesc").renewal;
    presenter.comboTaskClick(4);
    EXPECT_EQ(state("memoDesc").renewal, renewal + 1) << "the same task chosen again is laid out anew";
    EXPECT_EQ(state("chkSmokeAdd").renewal, renewal + 1);

    WindowState window = presenter.windowState();
    EXPECT_EQ(window.caption, presenter.caption());
    EXPECT_EQ(window.applicationTitle, presenter.applicationTitle());
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.clientWidth, PreviewClientWidth);
    presenter.chkPreviewClick(false);
    window = presenter.windowState();
    EXPECT_EQ(window.clientWidth, ClientWidth);
    EXPECT_EQ(state("chkPreview").value, 0);
    EXPECT_FALSE(state("pnlPreview").shown);
}

// Each event the windows hand over reaches what its control does.
TEST_F(PresenterTest, EachEventReachesWhatItsControlDoes)
{
    const fs::path map = m_root / "titled.dat";
    writeSmallMap(map);
    writeTitleFile(map, "Read title");
    MainPresenter& presenter = open();
    // The explicit return type makes this hand back a reference to the layout's entry; without it
    // the lambda would return a copy.
    const auto control = [](std::string_view name) -> const ControlLayout& { return *findControl(name); };
    // event does what the window would do, expect looks at the result right after it. The
    // presenter and the dialogs are shared, so the order of the rows matters: the name typed in
    // one row is the one whose title the next reads.
    struct Case {
        const char* what;
        std::function<void()> event;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"slider", [&] { presenter.valueChanged(control("scrProcess"), 37); },
         [&] { EXPECT_EQ(presenter.optionValue(TaskOption::Chance), 37); }},
        {"check box", [&] { presenter.valueChanged(control("chkMudroadRough"), 0); },
         [&] { EXPECT_EQ(presenter.optionValue(TaskOption::MudroadRough), 0); }},
        {"task list", [&] { presenter.valueChanged(control("comboTask"), 4); },
         [&] { EXPECT_EQ(presenter.selectedTask(), TaskKind::Hazemaker); }},
        {"option list", [&] { presenter.valueChanged(control("comboWind"), 2); },
         [&] { EXPECT_EQ(presenter.optionValue(TaskOption::Wind), 2); }},
        {"a value to a control that holds none", [&] { presenter.valueChanged(control("btnAbout"), 1); },
         [&] { EXPECT_TRUE(m_dialogs.shown.empty()); }},
        {"name fields",
         [&] {
             // The last argument tells whether the user typed the text (true) or the window set it
             // (false).
             presenter.textChanged(control("edtInput"), map.string(), true);
             presenter.textChanged(control("edtOutput"), "out.dat", false);
         },
         [&] {
             EXPECT_EQ(presenter.inputName(), map.string());
             EXPECT_EQ(presenter.outputName(), "out.dat");
             EXPECT_EQ(presenter.title(), "") << "typing the name reads no title yet";
         }},
        {"input field left", [&] { presenter.focusChanged(control("edtInput"), false); },
         [&] { EXPECT_EQ(presenter.title(), "Read title"); }},
        {"input field entered",
         [&] {
             presenter.setTitle("Kept");
             presenter.focusChanged(control("edtInput"), true);
         },
         [&] { EXPECT_EQ(presenter.title(), "Kept"); }},
        {"title set by the window keeps the limit",
         [&] {
             // Typing 40 letters raises the limit to 40; the short text then arrives as set by the
             // window and leaves it there. The next row types and brings it back to 32.
             presenter.titleEdited(std::string(40, 't'));
             presenter.textChanged(control("edtTitle"), "short", false);
         },
         [&] { EXPECT_EQ(presenter.titleMaxLength(), 40); }},
        {"title typed moves the limit", [&] { presenter.textChanged(control("edtTitle"), "typed", true); },
         [&] {
             EXPECT_EQ(presenter.title(), "typed");
             EXPECT_EQ(presenter.titleMaxLength(), 32);
         }},
        {"seed field", [&] { presenter.textChanged(control("edtSeed"), "12", true); },
         [&] { EXPECT_EQ(presenter.seed(), 12u); }},
        {"New seed", [&] { presenter.pressed(control("btnNewSeed")); }, [&] { EXPECT_NE(presenter.seedText(), "12"); }},
        {"description entered", [&] { presenter.focusChanged(control("memoDesc"), true); },
         [&] { EXPECT_EQ(presenter.takeFocusRequest(), "btnProcess"); }},
        {"output browse button",
         [&] {
             m_dialogs.outputChoices.push_back(std::string("chosen.dat"));
             presenter.pressed(control("btnOutput"));
         },
         [&] { EXPECT_EQ(presenter.outputName(), "chosen.dat"); }},
        {"About", [&] { presenter.pressed(control("btnAbout")); },
         [&] {
             // Counts on no earlier row having shown a box. In a lambda ASSERT_EQ leaves just the
             // lambda, so the loop would go on with the rows after it.
             ASSERT_EQ(m_dialogs.shown.size(), 1u);
             EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Information);
         }},
        {"preview toggle", [&] { presenter.valueChanged(control("chkPreview"), 0); },
         [&] { EXPECT_FALSE(presenter.previewShown()); }},
        {"Exit", [&] { presenter.pressed(control("btnExit")); },
         [&] {
             // Pressing Exit sets a request and keeps the settings. The window then asks
             // queryClose, which releases them and clears the request, so this row comes last.
             EXPECT_TRUE(presenter.closeRequested());
             EXPECT_NE(presenter.settings(), nullptr) << "the window asks queryClose first";
             EXPECT_TRUE(presenter.queryClose());
             EXPECT_FALSE(presenter.closeRequested());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.event();
        c.expect();
    }
}

} // namespace
} // namespace rutmire::window
