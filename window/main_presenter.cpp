// Choosing a task rearranges the window: only that task's option controls
// are shown, their values come from the task's section of the settings file,
// and the description, the caption, the application title and the Process
// button's hint follow. Process hands the names, the title and a snapshot of
// the options to the run; while the run goes on the window stays live (the
// run lets it process its messages once per section) but cannot start a
// second run, change what the run uses, or close.
#include "main_presenter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <iostream>
#include <span>
#include <utility>

#include "changes/change_summary.h"
#include "mapfile/title_file.h"
#include "platform/decimal.h"
#include "platform/paths.h"
#include "run/run.h"
#include "run/run_changes.h"
#include "run/task_options.h"
#include "run/workspace.h"
#include "window/dialogs.h"
#include "window/window_texts.h"

namespace rutmire::window {

using namespace rutmire::run;

using tasks::TaskKind;

namespace {

constexpr std::array AllOptions{
    TaskOption::MudroadMud, TaskOption::MudroadTrail, TaskOption::MudroadRough, TaskOption::Strict,
    TaskOption::Chance,     TaskOption::Grouping,     TaskOption::Density,      TaskOption::Hazardous,
    TaskOption::Impassable, TaskOption::MountWater,   TaskOption::TreeAdd,      TaskOption::TreeRemove,
    TaskOption::TreeDensity, TaskOption::Prefer,      TaskOption::Wind,         TaskOption::SmokeAdd,
    TaskOption::SmokeExtra, TaskOption::SmokeRemove,  TaskOption::MudAdd,       TaskOption::MudRemove,
};

// The controls' values as the window is built, before any task loads its
// own. They stay with the options a task does not show: a run takes every
// option as the controls hold it, and Cragheaver leaves the sliders where
// they stand.
constexpr std::array<std::pair<TaskOption, int>, AllOptions.size()> DesignValues{{
    {TaskOption::MudroadMud, 1}, {TaskOption::MudroadTrail, 1}, {TaskOption::MudroadRough, 1},
    {TaskOption::Strict, 1},     {TaskOption::Chance, 100},     {TaskOption::Grouping, 4},
    {TaskOption::Density, 100},  {TaskOption::Hazardous, 1},    {TaskOption::Impassable, 1},
    {TaskOption::MountWater, 1}, {TaskOption::TreeAdd, 1},      {TaskOption::TreeRemove, 1},
    {TaskOption::TreeDensity, 1}, {TaskOption::Prefer, -1},     {TaskOption::Wind, -1},
    {TaskOption::SmokeAdd, 1},   {TaskOption::SmokeExtra, 1},   {TaskOption::SmokeRemove, 0},
    {TaskOption::MudAdd, 1},     {TaskOption::MudRemove, 1},
}};

// What the task switch shows for each task: the Process button's hint and
// the description.
struct TaskPresentation {
    TaskKind kind;
    std::string_view processHint;
    std::span<const std::string_view> description;
};
constexpr std::array<TaskPresentation, tasks::TaskKindCount> TaskPresentations{{
    {TaskKind::Axlebreaker, AxlebreakerHint, AxlebreakerText},
    {TaskKind::Morassifier, MorassifierHint, MorassifierText},
    {TaskKind::Flintscar, FlintscarHint, FlintscarText},
    {TaskKind::Cragheaver, CragheaverHint, CragheaverText},
    {TaskKind::Sylvanwright, SylvanwrightHint, SylvanwrightText},
    {TaskKind::Hazemaker, HazemakerHint, HazemakerText},
    {TaskKind::Daubster, DaubsterHint, DaubsterText},
}};

// The controls whose values a run takes, besides the options' own, and the
// Process button: none of them may change while the run goes on.
constexpr std::array<std::string_view, 9> RunControls{"comboTask", "edtInput", "btnInput",   "edtOutput", "btnOutput",
                                                      "edtTitle",  "edtSeed",  "btnNewSeed", "btnProcess"};

const ControlLayout& valueControl(TaskOption option)
{
    for (const ControlLayout& control : windowLayout())
        if (control.option == option && control.role == OptionRole::Value)
            return control;
    std::terminate(); // every option has its control; the layout's tests hold it to that
}

// The value as the option's control holds it: a check box is on or off, a
// slider stays within its range, and a list position outside the list is no
// selection.
int heldValue(TaskOption option, int value)
{
    switch (optionKind(option)) {
    case OptionKind::Check: return value != 0 ? 1 : 0;
    case OptionKind::Slider: return std::clamp(value, optionMinimum(option), optionMaximum(option));
    case OptionKind::List: {
        const auto count = static_cast<int>(valueControl(option).items.size());
        return value >= 0 && value < count ? value : tasks::NoListSelection;
    }
    }
    return value;
}

// A text field counts UTF-16 units; a character beyond the first 65536 takes two.
int utf16Length(std::string_view text)
{
    int length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++length;
        if (byte >= 0xF0)
            ++length;
    }
    return length;
}

// A name chosen in a file dialog, written the way this system writes names.
std::string nativeSeparators(std::string name)
{
    if constexpr (platform::WindowsNames)
        std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The replace prompt. When the output's title file would be replaced too (or
// alone), it names every file it will replace.
std::string replaceQuestion(const std::vector<std::string>& names)
{
    std::string text = ReplaceQuestion;
    if (names.size() == 1 && mapfile::TitleFileName(names[0]) != names[0])
        return text;
    text += ReplacedFilesHeading;
    for (const std::string& name : names)
        text += '\r' + name;
    return text;
}

// "Done!", and below it what the run changed (from the sections it read and
// wrote, never the files again: by now either may be another program's), the
// seed that repeats it, and what the designer should know of the run: a
// title file not written, sections passed through.
std::string doneText(const RunRequest& request, const RunResult& result, const RunChanges& runChanges)
{
    std::string text = DoneMessage;
    std::vector<std::string> notes = result.notes;
    try {
        const changes::ChangeSummary summary = runChanges.summary(request);
        const std::vector<std::string> lines = summary.lines();
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i == 0 ? "\r\r" : "\r") + lines[i];
    } catch (const std::exception& e) {
        notes.insert(notes.begin(), std::string(NotComparedPrefix) + e.what());
    }
    text += "\r\r" + std::string(DoneSeedLabel) + std::to_string(*request.seed);
    for (size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? "\r\r" : "\r") + notes[i];
    return text;
}

// What a save of the settings left out, one note each.
std::vector<std::string> unsavedSettings(const SettingsSave& save, const SettingsFile& settings)
{
    switch (save.outcome) {
    case SettingsSave::Outcome::NoPlace: return {std::string(SettingsNoHomeNote)};
    case SettingsSave::Outcome::TooLarge:
        return {std::string(SettingsTooLargePrefix) + platform::utf8FromPath(settings.path()) +
                std::string(SettingsTooLargeSuffix)};
    case SettingsSave::Outcome::Saved: break;
    }
    std::vector<std::string> notes;
    for (const SettingsKey& key : save.notStored)
        notes.push_back(std::string(SettingNotSavedPrefix) + key.key + std::string(SettingNotSavedSuffix));
    return notes;
}

} // namespace

MainPresenter::MainPresenter(WindowStart start, Dialogs& dialogs, PresenterHooks hooks)
    : m_start(std::move(start)), m_dialogs(dialogs), m_hooks(std::move(hooks)),
      m_workspace(std::make_unique<Workspace>()), m_caption(DesignCaption),
      m_shownOptions{TaskOption::Chance}, m_titleMaxLength(mapfile::TitleFieldMaxChars)
{
    for (const auto& [option, value] : DesignValues)
        setOptionValue(m_options, option, value);
    PreviewRunner::Finished finished = [this](Preview preview) { previewFinished(std::move(preview)); };
    m_previewRunner = m_start.previewRunner ? m_start.previewRunner(std::move(finished))
                                            : std::make_unique<ThreadedPreviewRunner>(std::move(finished));
}

MainPresenter::~MainPresenter() { stopPreviews(); }

// ---- Start-up -----------------------------------------------------------------

void MainPresenter::FormCreate()
{
    // The one seeding of the random source.
    m_workspace->random.reseed(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    // The first seed; it stays until the designer types or asks for another.
    m_seed = m_workspace->random.next64();
    m_seedText = std::to_string(*m_seed);

    m_settings = std::make_unique<SettingsFile>(m_start.settings, m_start.settingsNotes);
    m_previewShown = m_settings->readBool(GeneralSection, ShowPreviewKey, true);

    // A map the window was asked to open wins over the remembered input.
    if (std::optional<std::string> opened = openedMapName(m_start.arguments, m_start.install))
        m_inputName = std::move(*opened);
    else
        m_inputName = m_settings->readString(GeneralSection, InputFilenameKey, "");
    if (m_inputName.empty())
        m_inputName = defaultInputName(m_start.arguments, m_start.install);

    m_outputName = m_settings->readString(GeneralSection, OutputFilenameReadKey, "");
    if (m_outputName.empty())
        m_outputName = defaultOutputName(m_start.arguments, m_start.install);

    readInputTitle();

    comboTaskClick(m_settings->readInteger(GeneralSection, LastTaskKey, 0));
}

// ---- The task switch ------------------------------------------------------------

void MainPresenter::comboTaskClick(int position)
{
    if (m_running) {
        // The run's task stays selected until the run has ended.
        m_taskPosition = m_runTaskPosition;
        return;
    }
    const std::optional<TaskKind> kind = tasks::taskFromPosition(position);
    m_taskPosition = kind ? position : -1;
    const std::string name = kind ? std::string(tasks::taskName(*kind)) : std::string();
    m_caption = TaskCaptionPrefix + name;
    m_applicationTitle = name;

    ++m_taskSwitches;
    m_task.reset();
    m_shownOptions.clear();
    m_holdPreviews = true;

    for (const TaskPresentation& presentation : TaskPresentations) {
        if (presentation.kind != kind)
            continue;
        m_task = presentation.kind;
        m_processHint = presentation.processHint;
        for (const TaskOption option : AllOptions)
            if (taskHasOption(presentation.kind, option))
                m_shownOptions.push_back(option);
        const tasks::TaskOptions loaded = m_settings ? LoadTaskOptions(*m_settings, presentation.kind, m_options)
                                                     : defaultTaskOptions(presentation.kind, m_options);
        for (const OptionSetting& setting : taskOptionSettings(presentation.kind))
            setOption(setting.option, run::optionValue(loaded, setting.option));
        std::string text;
        for (size_t i = 0; i < presentation.description.size(); ++i)
            text += (i == 0 ? "" : "\n") + std::string(presentation.description[i]);
        fillDescription(std::move(text));
        break;
    }

    if (!m_task) {
        m_processHint.clear();
        // A carriage return starts a new line in the box.
        std::string entry(NoTaskText);
        std::replace(entry.begin(), entry.end(), '\r', '\n');
        fillDescription(std::move(entry));
    }
    m_holdPreviews = false;
    requestPreview();
}

void MainPresenter::fillDescription(std::string text)
{
    m_description = std::move(text);
}

// ---- Options ----------------------------------------------------------------------

void MainPresenter::setOption(TaskOption option, int value)
{
    setOptionValue(m_options, option, heldValue(option, value));
    requestPreview();
}

int MainPresenter::optionValue(TaskOption option) const { return run::optionValue(m_options, option); }

std::string MainPresenter::readout(TaskOption option) const
{
    switch (option) {
    case TaskOption::Chance:
    case TaskOption::Density: return std::to_string(optionValue(option)) + "%";
    case TaskOption::Grouping: return std::to_string(optionValue(option));
    default: return {};
    }
}

bool MainPresenter::optionShown(TaskOption option) const
{
    return std::find(m_shownOptions.begin(), m_shownOptions.end(), option) != m_shownOptions.end();
}

// ---- The controls' events ------------------------------------------------------------

void MainPresenter::pressed(const ControlLayout& control)
{
    using Handler = void (MainPresenter::*)();
    static constexpr std::array<std::pair<std::string_view, Handler>, 6> Buttons{{
        {"btnInput", &MainPresenter::btnInputClick},
        {"btnOutput", &MainPresenter::btnOutputClick},
        {"btnProcess", &MainPresenter::btnProcessClick},
        {"btnAbout", &MainPresenter::btnAboutClick},
        {"btnNewSeed", &MainPresenter::btnNewSeedClick},
        {"btnExit", &MainPresenter::btnExitClick},
    }};
    for (const auto& [name, handler] : Buttons)
        if (control.name == name)
            (this->*handler)();
}

void MainPresenter::valueChanged(const ControlLayout& control, int value)
{
    if (control.name == "comboTask")
        comboTaskClick(value);
    else if (control.name == "chkPreview")
        chkPreviewClick(value != 0);
    else if (control.option && control.role == OptionRole::Value)
        setOption(*control.option, value);
}

void MainPresenter::textChanged(const ControlLayout& control, std::string text, bool typed)
{
    if (control.name == "edtInput")
        setInputName(std::move(text));
    else if (control.name == "edtOutput")
        setOutputName(std::move(text));
    else if (control.name == "edtTitle" && typed)
        titleEdited(std::move(text));
    else if (control.name == "edtTitle")
        setTitle(std::move(text));
    else if (control.name == "edtSeed")
        setSeedText(std::move(text));
}

void MainPresenter::focusChanged(const ControlLayout& control, bool entered)
{
    if (control.name == "memoDesc" && entered)
        memoDescEnter();
    else if (control.name == "edtInput" && !entered)
        edtInputExit();
}

// ---- What the window shows --------------------------------------------------------------

ControlState MainPresenter::controlState(const ControlLayout& control) const
{
    ControlState state;
    state.shown = controlShown(control);
    state.enabled = controlEnabled(control);
    if (control.option) {
        state.renewal = m_taskSwitches;
        if (control.role == OptionRole::Value)
            state.value = optionValue(*control.option);
        else if (control.role == OptionRole::Readout)
            state.text = readout(*control.option);
    }
    const std::string_view name = control.name;
    if (name == "comboTask") {
        state.value = m_taskPosition;
    } else if (name == "chkPreview") {
        state.value = m_previewShown ? 1 : 0;
    } else if (name == "btnProcess") {
        state.hint = m_processHint;
    } else if (name == "edtInput") {
        state.text = m_inputName;
    } else if (name == "edtOutput") {
        state.text = m_outputName;
    } else if (name == "edtTitle") {
        state.text = m_title;
        state.maxLength = m_titleMaxLength;
    } else if (name == "edtSeed") {
        state.text = m_seedText;
    } else if (name == "memoDesc") {
        state.text = m_description;
        state.renewal = m_taskSwitches;
    } else if (name == "memoChanges") {
        state.text = previewText();
    }
    return state;
}

WindowState MainPresenter::windowState() const
{
    return {m_caption, m_applicationTitle, m_busy, m_previewShown ? PreviewClientWidth : ClientWidth};
}

// ---- Which controls are shown and enabled ---------------------------------------------

bool MainPresenter::controlShown(const ControlLayout& control) const
{
    if (inPreviewPanel(control))
        return m_previewShown;
    return !control.option || optionShown(*control.option);
}

bool MainPresenter::controlEnabled(const ControlLayout& control) const
{
    if (control.name == "btnProcess")
        return m_task.has_value() && !m_busy;
    const bool takenByRun = control.role == OptionRole::Value ||
                            std::find(RunControls.begin(), RunControls.end(), control.name) != RunControls.end();
    if (m_busy && takenByRun)
        return false;
    // Strict means nothing for the scattered masks of Grouping 1; its check
    // state is kept for when Grouping rises again.
    if (control.option == TaskOption::Strict && control.role == OptionRole::Value)
        return m_options.grouping >= 2;
    return true;
}

bool MainPresenter::controlShown(std::string_view name) const
{
    const ControlLayout* control = findControl(name);
    return control && controlShown(*control);
}

bool MainPresenter::controlEnabled(std::string_view name) const
{
    const ControlLayout* control = findControl(name);
    return control && controlEnabled(*control);
}

std::optional<std::string_view> MainPresenter::takeFocusRequest() { return std::exchange(m_focusRequest, {}); }

std::optional<std::string_view> MainPresenter::enterTarget(std::string_view focused) const
{
    const ControlLayout* button = findControl(focused);
    if (!button || button->kind != ControlKind::Button)
        button = findControl("btnProcess");
    if (!button || !controlShown(*button) || !controlEnabled(*button))
        return std::nullopt;
    return button->name;
}

// ---- File names and the title -------------------------------------------------------

void MainPresenter::setInputName(std::string name)
{
    m_inputName = std::move(name);
    requestPreview();
}

void MainPresenter::setOutputName(std::string name) { m_outputName = std::move(name); }

void MainPresenter::setTitle(std::string title) { m_title = std::move(title); }

void MainPresenter::btnInputClick()
{
    const std::optional<std::string> chosen = m_dialogs.chooseInputMap(m_inputName);
    if (!chosen)
        return;
    m_inputName = nativeSeparators(*chosen);
    readInputTitle();
    requestPreview();
}

void MainPresenter::inputDropped(std::string name)
{
    if (m_running || name.empty())
        return;
    m_inputName = nativeSeparators(std::move(name));
    readInputTitle();
    requestPreview();
}

void MainPresenter::btnOutputClick()
{
    const std::optional<std::string> chosen = m_dialogs.chooseOutputMap(m_outputName);
    if (!chosen)
        return;
    m_outputName = nativeSeparators(*chosen);
}

void MainPresenter::edtInputExit()
{
    if (!m_running)
        readInputTitle();
}

void MainPresenter::readInputTitle()
{
    // A missing or unreadable title file leaves the title as it is.
    std::optional<std::string> title;
    std::string note;
    try {
        title = mapfile::ReadTitleFile(platform::pathFromUtf8(m_inputName), &note);
    } catch (const std::exception&) {
        return;
    }
    // Silent in the window, as a missing title file is; said on stderr.
    if (!note.empty())
        std::cerr << "rutmire: " << note << "\n";
    if (title)
        placeTitle(*title);
}

// The designer may type at most 32 characters, but a longer title read from a
// title file is shown whole. The limit therefore stands at the longer of 32
// and the text's present length: typing cannot lengthen a long title, and
// deleting lowers the limit with the text until it is back at 32.
void MainPresenter::placeTitle(const std::string& title)
{
    m_titleMaxLength = std::max(mapfile::TitleFieldMaxChars, utf16Length(title));
    m_title = title;
}

void MainPresenter::titleEdited(std::string title)
{
    m_titleMaxLength = std::max(mapfile::TitleFieldMaxChars, utf16Length(title));
    m_title = std::move(title);
}

void MainPresenter::memoDescEnter()
{
    if (controlEnabled("btnProcess"))
        m_focusRequest = "btnProcess";
}

// ---- The run ------------------------------------------------------------------------

void MainPresenter::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

void MainPresenter::btnProcessClick()
{
    if (m_running || !m_task)
        return;
    if (!m_seed) {
        m_dialogs.showWarning(std::string(InvalidSeedMessage));
        m_focusRequest = "edtSeed";
        return;
    }

    RunRequest request;
    request.inputName = m_inputName;
    request.outputName = m_outputName;
    request.title = m_title;
    request.task = *m_task;
    request.options = m_options;
    // The seed the window shows, which the preview was made with: Process
    // writes the map previewed, the Done box names the seed and the command
    // line repeats the run with it.
    request.seed = *m_seed;
    // And over the bytes the preview shown was made from: the run checks that
    // it reads those, so that a map saved over the input since is not
    // written unseen.
    request.expectedInput = previewedInput();
    const int taskPosition = m_taskPosition;

    m_running = true;
    m_runTaskPosition = taskPosition;
    // The busy state starts with the run proper, after the name check and the
    // replace prompt: a refused or cancelled click never shows the wait cursor.
    RunCallbacks callbacks;
    callbacks.processMessages = [this] {
        setBusy(true);
        if (m_hooks.processMessages)
            m_hooks.processMessages();
    };
    callbacks.confirmReplace = [this](const std::vector<std::string>& names) {
        return m_dialogs.askYesNo(replaceQuestion(names));
    };
    // What the Done box says the run changed.
    RunChanges runChanges(request.task, RunChanges::Keep::ForSummary);
    callbacks.sections = &runChanges;

    RunResult result;
    try {
        result = ProcessRun(*m_workspace, request, callbacks);
    } catch (const std::exception& e) {
        result.status = RunStatus::Failed;
        result.message = std::string(RunFailedPrefix) + e.what();
    }

    switch (result.status) {
    case RunStatus::Refused:
        setBusy(false);
        m_dialogs.showWarning(result.message);
        m_focusRequest = "edtOutput";
        break;
    case RunStatus::Cancelled:
    case RunStatus::InputChanged:
        setBusy(false);
        break;
    case RunStatus::Done:
    case RunStatus::Failed: {
        std::optional<std::string> settingsError;
        std::vector<std::string> settingsNotes;
        if (m_settings) {
            try {
                settingsNotes =
                    unsavedSettings(SaveRunSettings(*m_settings, taskPosition, request.inputName.text(),
                                                    request.outputName.text(), request.task, request.options),
                                    *m_settings);
            } catch (const SettingsWriteError& e) {
                settingsError = e.what();
            }
        }
        setBusy(false);
        if (result.status == RunStatus::Failed) {
            std::string text = result.message;
            for (size_t i = 0; i < settingsNotes.size(); ++i)
                text += (i == 0 ? "\r\r" : "\r") + settingsNotes[i];
            m_dialogs.showWarning(text);
        }
        if (settingsError)
            m_dialogs.showWarning(*settingsError);
        if (result.status == RunStatus::Done && !settingsError) {
            result.notes.insert(result.notes.end(), settingsNotes.begin(), settingsNotes.end());
            m_dialogs.showInformation(doneText(request, result, runChanges));
        }
        break;
    }
    }

    m_running = false;
    m_runTaskPosition = -1;
    if (result.status == RunStatus::InputChanged) {
        previewChangedInput(*request.expectedInput);
        return;
    }
    // A run may have learnt the climate of a map without a base layer, which
    // the next run starts from.
    requestPreview();
}

std::optional<run::InputDigest> MainPresenter::previewedInput() const
{
    if (!m_previewShown || !m_preview || m_preview->failure || m_preview->inputName != m_inputName)
        return std::nullopt;
    return m_preview->inputDigest;
}

void MainPresenter::previewChangedInput(const run::InputDigest& stale)
{
    m_staleInput = stale;
    // The same request as the preview shown, asked for again all the same.
    m_lastJob.reset();
    requestPreview();
    if (m_lastJob)
        m_askWhenPreviewed = m_lastJob->generation;
}

void MainPresenter::askToProcessChangedInput()
{
    // Nothing to ask about an input that can no longer be read: the failure
    // the preview shows is what Process would meet.
    if (m_preview->failure) {
        m_dialogs.showWarning(*m_preview->failure);
        return;
    }
    // The new preview is shown behind the question.
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
    if (m_dialogs.askYesNo(std::string(InputChangedQuestion)))
        btnProcessClick();
}

// ---- The seed and the preview ---------------------------------------------------------

void MainPresenter::setSeedText(std::string text)
{
    m_seedText = std::move(text);
    // Decimal digits alone, as the command line's --seed takes them.
    m_seed = platform::parseDecimal(m_seedText);
    requestPreview();
}

void MainPresenter::btnNewSeedClick()
{
    if (m_running)
        return;
    m_seed = m_workspace->random.next64();
    m_seedText = std::to_string(*m_seed);
    requestPreview();
}

void MainPresenter::chkPreviewClick(bool shown)
{
    if (shown == m_previewShown)
        return;
    m_previewShown = shown;
    if (m_settings) {
        try {
            // With no home folder the panel is not remembered; Process says
            // why the settings are not saved.
            const SettingsSave save = m_settings->writeBool(GeneralSection, ShowPreviewKey, shown);
            if (save.outcome == SettingsSave::Outcome::TooLarge)
                m_dialogs.showWarning(unsavedSettings(save, *m_settings).front());
        } catch (const SettingsWriteError& e) {
            m_dialogs.showWarning(e.what());
        }
    }
    requestPreview();
}

void MainPresenter::requestPreview()
{
    if (m_holdPreviews || !m_previewShown || !m_task || !m_seed || !m_previewRunner || !m_settings)
        return;
    PreviewJob job;
    job.inputName = m_inputName;
    job.task = *m_task;
    job.options = m_options;
    job.seed = *m_seed;
    job.shared = std::make_shared<const tasks::SharedSurvey>(m_workspace->shared);
    job.staleInput = m_staleInput;
    // The same request again (a field echoing its text, a task switch to the
    // task shown) makes no new preview. Of what the window's runs keep, only
    // the climate can change what a run makes.
    const auto climate = [](const PreviewJob& j) { return j.shared->theatre.theatre; };
    if (m_lastJob && m_lastJob->inputName == job.inputName && m_lastJob->task == job.task &&
        m_lastJob->options == job.options && m_lastJob->seed == job.seed && climate(*m_lastJob) == climate(job))
        return;
    job.generation = ++m_previewGeneration;
    m_lastJob = job;
    m_askWhenPreviewed.reset();
    m_previewRunner->submit(std::move(job));
}

void MainPresenter::previewFinished(Preview preview)
{
    if (m_hooks.drawPreview && !preview.failure) {
        try {
            m_hooks.drawPreview(preview);
        } catch (const std::runtime_error& e) {
            preview.failure = e.what();
        }
    }
    {
        const std::lock_guard lock(m_finishedMutex);
        if (m_finished && m_finished->generation > preview.generation)
            return;
        m_finished = std::move(preview);
    }
    if (m_hooks.previewReady)
        m_hooks.previewReady();
}

bool MainPresenter::takePreview()
{
    std::optional<Preview> finished;
    {
        const std::lock_guard lock(m_finishedMutex);
        finished.swap(m_finished);
    }
    if (!finished || (m_preview && m_preview->generation >= finished->generation))
        return false;
    m_preview = std::move(finished);
    // Once a preview has read other bytes, none keeps the stale ones.
    if (m_staleInput && m_preview->inputDigest != m_staleInput)
        m_staleInput.reset();
    if (m_askWhenPreviewed && m_preview->generation == *m_askWhenPreviewed) {
        m_askWhenPreviewed.reset();
        askToProcessChangedInput();
    }
    return true;
}

void MainPresenter::stopPreviews() { m_previewRunner.reset(); }

bool MainPresenter::previewCurrent() const
{
    return m_preview && m_lastJob && m_preview->generation == m_lastJob->generation;
}

std::string MainPresenter::previewText() const
{
    if (!m_task)
        return {};
    if (!m_seed)
        return std::string(InvalidSeedMessage);
    if (!m_preview)
        return std::string(PreviewPendingText);
    if (m_preview->failure)
        return *m_preview->failure;
    std::string text;
    for (const std::string& line : m_preview->summary.lines())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// ---- About and Exit -------------------------------------------------------------------

void MainPresenter::btnAboutClick() { m_dialogs.showInformation(std::string(AboutText)); }

void MainPresenter::btnExitClick() { m_exitPressed = true; }

bool MainPresenter::queryClose()
{
    m_exitPressed = false;
    if (m_running) {
        // The run still uses the settings file and the workspace: close once
        // it has ended.
        m_closeWhenIdle = true;
        return false;
    }
    m_closeWhenIdle = false;
    m_settings.reset();
    return true;
}

} // namespace rutmire::window
