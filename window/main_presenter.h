// The main window's behaviour without a toolkit. MainPresenter is the
// window's model: it publishes, per control of the layout table, what the
// control shows (ControlState) and, for the window, its caption, busy state
// and width (WindowState); it takes the controls' events by control and
// kind, and does what they do, from the start-up to Exit. It owns what lives
// for the whole program, the workspace of the runs and the settings file.
// The Qt and Windows windows only apply the states and route the events;
// tests drive it alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/settings_file.h"
#include "tasks/task_kind.h"
#include "window/install_folders.h"
#include "window/preview.h"
#include "window/task_settings.h"
#include "window/window_layout.h"

namespace rutmire::run {
struct Workspace;
} // namespace rutmire::run

namespace rutmire::window {

class Dialogs;
// The run's terms, as the window speaks them.
using run::SettingsFile;
using run::SettingsNotes;
using run::SettingsPlace;
using run::TaskOption;
using run::Workspace;

// What the window needs to know about its start.
struct WindowStart {
    // The settings file, usually chooseSettingsFile(runningExecutable(...), userConfigFolder()).
    SettingsPlace settings;
    // Where the notes on a settings file that cannot be used go.
    SettingsNotes settingsNotes;
    // The command-line arguments after the program's name (UTF-8): the
    // folders of the input and of the output map, or a map to open first.
    std::vector<std::string> arguments;
    // Where the game's install folders are looked for.
    InstallEnvironment install = InstallEnvironment::current();
    // Makes the runner of the previews; empty for a ThreadedPreviewRunner.
    // Tests put one here that makes each preview when they say.
    std::function<std::unique_ptr<PreviewRunner>(PreviewRunner::Finished)> previewRunner;
};

// What the presenter needs of the toolkit while an action goes on.
struct PresenterHooks {
    // Lets the window handle its pending messages; the run calls it once per
    // section, so the window stays live during a run.
    std::function<void()> processMessages;
    // The presenter's state changed in the middle of an action (a run's busy
    // state began or ended) and the window should show it before the action
    // goes on: the wait cursor must be gone before a box is shown.
    std::function<void()> stateChanged;
    // A preview was made. Called on the preview runner's thread: the window
    // hands it to its own thread and calls takePreview() there.
    std::function<void()> previewReady;
    // Draws a preview's plan into Preview::picture. Called on the preview
    // runner's thread before the preview is handed over, so that the
    // window's own thread only shows the pixels; it may throw
    // std::runtime_error, which the preview then says.
    std::function<void(Preview&)> drawPreview;
};

// What one control of the layout shows. A binding applies it whole after
// every event; a caption or tool tip the state does not hold stays as the
// layout table gives it.
struct ControlState {
    bool shown = true;
    bool enabled = true;
    // A check box's 1 or 0, a slider's position, a list's (-1 for none);
    // 0 for a control that holds no value.
    int value = 0;
    // What a field, a memo or a slider's readout holds, its lines separated
    // by '\n'; empty for a control whose text is its caption.
    std::optional<std::string> text;
    // The most characters (UTF-16 units) a field takes; 0 for the toolkit's own limit.
    int maxLength = 0;
    // The tool tip, where the presenter gives its own (Process's hint).
    std::optional<std::string> hint;
    // Goes up each time a task switch lays the control out anew: the window
    // hides such controls before it shows the task's, and puts a memo's
    // text back with its caret at the start.
    int renewal = 0;
};

// What the window itself shows.
struct WindowState {
    std::string caption;
    // The application's title, once the first task switch has set it.
    std::optional<std::string> applicationTitle;
    // During the run proper: the wait cursor, the run's controls disabled.
    bool busy = false;
    // The client area's width at 96 pixels per inch: the design's, and the
    // preview panel's while it is shown. Its height is ClientHeight.
    int clientWidth = ClientWidth;
};

class MainPresenter {
public:
    // `dialogs` must outlive the presenter. Nothing is read until FormCreate.
    MainPresenter(WindowStart start, Dialogs& dialogs, PresenterHooks hooks = {});
    ~MainPresenter();
    MainPresenter(const MainPresenter&) = delete;
    MainPresenter& operator=(const MainPresenter&) = delete;

    // ---- The controls' events, as the windows hand them over ----

    // A push button or browse button pressed (clicked, or by its key).
    void pressed(const ControlLayout& control);
    // A check box (1 or 0), a slider or a list (its position, -1 for none)
    // now holds `value`; the task list also when the task shown is chosen again.
    void valueChanged(const ControlLayout& control, int value);
    // A field's text as it now stands; `typed` when the designer typed it
    // rather than the window setting it.
    void textChanged(const ControlLayout& control, std::string text, bool typed);
    // The focus entered the control, or left it for another control of the window.
    void focusChanged(const ControlLayout& control, bool entered);
    // True once the window should close: Exit pressed, or a close asked
    // for during a run that has now ended. The window then asks queryClose.
    bool closeRequested() const { return m_exitPressed || closePending(); }

    // ---- What the controls do, named after the window's handlers ----

    // The start-up: seeds the random source, opens the settings file, fills
    // in the names and the title, and selects the last task.
    void FormCreate();
    // The task list's selection changed to `position` (-1 for none).
    void comboTaskClick(int position);
    // A check box (1 or 0) or a list (its position, -1 for none) changed.
    void setOption(TaskOption option, int value);
    // The fields' texts as they now stand. Typing in the title field goes
    // to titleEdited instead, which also moves the title's length limit.
    void setInputName(std::string name);
    void setOutputName(std::string name);
    void setTitle(std::string title);
    void titleEdited(std::string title);
    void btnInputClick();
    // A map file dropped on the window: the input, its title read, as a
    // choice in the input dialog is taken.
    void inputDropped(std::string name);
    void btnOutputClick();
    // The focus left the input field for another control of the window.
    void edtInputExit();
    // The description box took the focus.
    void memoDescEnter();
    void btnProcessClick();
    void btnAboutClick();
    void btnExitClick();
    // The seed field's text as it now stands: a whole number from 0 to
    // 18446744073709551615 in decimal digits alone, as the command line
    // takes it (platform/decimal.h).
    void setSeedText(std::string text);
    // A new seed, drawn from the random source seeded at start-up.
    void btnNewSeedClick();
    // The preview panel shown (true) or hidden; the settings file keeps it.
    void chkPreviewClick(bool shown);
    // Takes the newest preview made, on the window's thread. True when what
    // the preview shows changed; a preview older than the one shown is dropped.
    bool takePreview();
    // Stops making previews; the window calls it before it goes.
    void stopPreviews();
    // The window asks to close (Exit, or the window's close button). True
    // when it may, and the settings file is released; during a run false,
    // and closePending() says so once the run has ended.
    bool queryClose();

    // ---- What the window shows ----

    // The control's state as it now stands, and the window's.
    ControlState controlState(const ControlLayout& control) const;
    WindowState windowState() const;

    // The selected task; empty in the no-task state.
    std::optional<tasks::TaskKind> selectedTask() const { return m_task; }
    // The task list's selection; -1 for none.
    int taskPosition() const { return m_taskPosition; }
    const std::string& caption() const { return m_caption; }
    // The application's title, once the first task switch has set it.
    const std::optional<std::string>& applicationTitle() const { return m_applicationTitle; }
    const std::string& processHint() const { return m_processHint; }
    // The description box's text, its lines separated by '\n'.
    const std::string& description() const { return m_description; }
    // Goes up with every task switch, whatever it selects, so that the
    // window can redo what a switch does to its widgets: hide every option
    // control before showing the task's, and put the description's caret
    // back at its start.
    int taskSwitches() const { return m_taskSwitches; }

    // Every option's value as its control holds it; a task's run takes them all.
    const tasks::TaskOptions& options() const { return m_options; }
    int optionValue(TaskOption option) const;
    // The text beside a slider: "50%", or the Grouping as a bare number.
    std::string readout(TaskOption option) const;
    bool optionShown(TaskOption option) const;

    bool controlShown(const ControlLayout& control) const;
    bool controlEnabled(const ControlLayout& control) const;
    // By objectName; false for a name the layout does not hold.
    bool controlShown(std::string_view name) const;
    bool controlEnabled(std::string_view name) const;

    const std::string& inputName() const { return m_inputName; }
    const std::string& outputName() const { return m_outputName; }
    const std::string& title() const { return m_title; }
    // The most characters (UTF-16 units, as a text field counts them) the
    // title field takes.
    int titleMaxLength() const { return m_titleMaxLength; }

    // The control the focus should move to, once; empty when it stays.
    std::optional<std::string_view> takeFocusRequest();
    // The button the Enter key presses while the control `focused` (an
    // objectName) has the focus: a focused push button itself, else Process,
    // the default button; empty when that button cannot be pressed.
    std::optional<std::string_view> enterTarget(std::string_view focused) const;

    // True while a run goes on.
    bool isRunning() const { return m_running; }
    // True during the run proper (past the name check and the replace
    // prompt): the wait cursor shows and the run's controls are disabled.
    bool isBusy() const { return m_busy; }
    // True once a close asked for during a run may happen.
    bool closePending() const { return m_closeWhenIdle && !m_running; }
    // The settings file, or nullptr before FormCreate and once the window closed.
    const SettingsFile* settings() const { return m_settings.get(); }

    // ---- The seed and the preview ----

    // The seed field's text, and the seed it holds (empty while the text is
    // not a seed). Process runs with it; it changes only when the designer
    // types another or asks for a new one.
    const std::string& seedText() const { return m_seedText; }
    std::optional<uint64_t> seed() const { return m_seed; }
    // Whether the preview panel is shown.
    bool previewShown() const { return m_previewShown; }
    // The preview shown, or nullptr before the first one. It may be of an
    // older request while a newer one is being made: previewCurrent() says.
    const Preview* preview() const { return m_preview ? &*m_preview : nullptr; }
    bool previewCurrent() const;
    // The text below the picture: the summary of what would change, or why
    // there is no preview.
    std::string previewText() const;
    // Goes up with every preview the presenter asks for.
    uint64_t previewRequests() const { return m_previewGeneration; }

private:
    void readInputTitle();
    void placeTitle(const std::string& title);
    void fillDescription(std::string text);
    void setBusy(bool busy);
    // Asks for a preview of what Process would now write, unless one of the
    // same request was asked for last or the panel is hidden.
    void requestPreview();
    void previewFinished(Preview preview);
    // The digest of the input bytes the preview shown was made from, when it
    // shows a map of the input named now; a Process asks the run to read those.
    std::optional<run::InputDigest> previewedInput() const;
    // Process found the input other than the bytes `stale` it was asked to
    // read: a new preview of it as it now is, and the question once it is in.
    void previewChangedInput(const run::InputDigest& stale);
    void askToProcessChangedInput();

    WindowStart m_start;
    Dialogs& m_dialogs;
    PresenterHooks m_hooks;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<SettingsFile> m_settings;

    int m_taskPosition = -1;
    std::optional<tasks::TaskKind> m_task;
    std::string m_caption;
    std::optional<std::string> m_applicationTitle;
    std::string m_processHint;
    std::string m_description;
    int m_taskSwitches = 0;
    tasks::TaskOptions m_options;
    std::vector<TaskOption> m_shownOptions;
    std::string m_inputName;
    std::string m_outputName;
    std::string m_title;
    int m_titleMaxLength;
    std::optional<std::string_view> m_focusRequest;

    bool m_running = false;
    bool m_busy = false;
    int m_runTaskPosition = -1;
    bool m_closeWhenIdle = false;
    bool m_exitPressed = false;

    std::string m_seedText;
    std::optional<uint64_t> m_seed;
    bool m_previewShown = true;
    // While the task switch loads a task's options, one preview at its end.
    bool m_holdPreviews = false;
    uint64_t m_previewGeneration = 0;
    std::optional<PreviewJob> m_lastJob;
    std::optional<Preview> m_preview;
    // Input bytes Process found out of date: the previews read them again.
    std::optional<run::InputDigest> m_staleInput;
    // The preview asked for when Process found the input changed; once it is
    // taken the designer is asked whether to process what it shows. A newer
    // request drops the question: Process is then pressed again.
    std::optional<uint64_t> m_askWhenPreviewed;
    std::mutex m_finishedMutex;
    std::optional<Preview> m_finished;
    // Last: it goes first, so no preview is handed to a presenter half gone.
    std::unique_ptr<PreviewRunner> m_previewRunner;
};

} // namespace rutmire::window
