// Choosing a task rearranges the window: only that task's option controls
// are shown, their values come from the task's section of the settings file,
// and the description, the caption, the application title and the Process
// button's hint follow. The start-up reads the names and the last task from
// the settings file; how a control shows the presenter's state is in
// main_presenter_controls.cpp, the names and the title in
// main_presenter_names.cpp, Process in main_presenter_run.cpp and the seed
// and the preview in main_presenter_preview.cpp.
#include "main_presenter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <span>
#include <utility>

#include "mapfile/title_file.h"
#include "run/task_options.h"
#include "run/workspace.h"
#include "window/dialogs.h"
#include "window/window_texts.h"

namespace rutmire::window {

using namespace rutmire::run;

using tasks::TaskKind;

namespace {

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

} // namespace

MainPresenter::MainPresenter(WindowStart start, Dialogs& dialogs, PresenterHooks hooks)
    : m_start(std::move(start))
    , m_dialogs(dialogs)
    , m_hooks(std::move(hooks))
    , m_workspace(std::make_unique<Workspace>())
    , m_caption(DesignCaption)
    , m_shownOptions{TaskOption::Chance}
    , m_titleMaxLength(mapfile::TitleFieldMaxChars)
{
    for (const OptionDescription& option : taskOptionTable())
        setOptionValue(m_options, option.option, option.designValue);
    PreviewRunner::Finished finished = [this](Preview preview) { previewFinished(std::move(preview)); };
    m_previewRunner = m_start.previewRunner ? m_start.previewRunner(std::move(finished))
                                            : std::make_unique<ThreadedPreviewRunner>(std::move(finished));
}

MainPresenter::~MainPresenter() { stopPreviews(); }

// ---- Start-up -----------------------------------------------------------------

void MainPresenter::FormCreate()
{
    // The one seeding of the random source.
    m_workspace->random.reseed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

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
        for (const OptionDescription& option : taskOptionTable())
            if (taskHasOption(presentation.kind, option.option))
                m_shownOptions.push_back(option.option);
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

void MainPresenter::fillDescription(std::string text) { m_description = std::move(text); }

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
