// What each control shows and whether it is shown and enabled, from the
// presenter's state, and the controls' events by control, each handed to
// the handler named after the window's.
#include "main_presenter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rutmire::window {

namespace {

// The controls whose values a run takes, besides the options' own, and the
// Process button: none of them may change while the run goes on.
constexpr std::array<std::string_view, 9> RunControls{"comboTask", "edtInput", "btnInput",   "edtOutput", "btnOutput",
                                                      "edtTitle",  "edtSeed",  "btnNewSeed", "btnProcess"};

} // namespace

// ---- The controls' events ------------------------------------------------------------

void MainPresenter::pressed(const ControlLayout& control)
{
    using Handler = void (MainPresenter::*)();
    // Member function pointers let one loop serve buttons whose handlers share the signature
    // void(); a button whose name is not in this table is ignored when pressed.
    static constexpr std::array<std::pair<std::string_view, Handler>, 6> Buttons{{
        {"btnInput", &MainPresenter::btnInputClick},
        {"btnOutput", &MainPresenter::btnOutputClick},
        {"btnProcess", &MainPresenter::btnProcessClick},
        {"btnAbout", &MainPresenter::btnAboutClick},
        {"btnNewSeed", &MainPresenter::btnNewSeedClick},
        {"btnExit", &MainPresenter::btnExitClick},
    }};
    // The names in the table differ, so at most one handler runs although the loop does not stop
    // at a match.
    for (const auto& [name, handler] : Buttons)
        if (control.name == name)
            (this->*handler)();
}

void MainPresenter::valueChanged(const ControlLayout& control, int value)
{
    // The two named controls are matched first, and of an option's controls only the one with the
    // Value role sets it. A list's -1 is passed on unchanged, while the preview box takes any
    // value but 0 as shown.
    if (control.name == "comboTask")
        comboTaskClick(value);
    else if (control.name == "chkPreview")
        chkPreviewClick(value != 0);
    else if (control.option && control.role == OptionRole::Value)
        setOption(*control.option, value);
}

void MainPresenter::textChanged(const ControlLayout& control, std::string text, bool typed)
{
    // The typed title must be tested before the plain one, because only titleEdited moves the
    // length limit. With a 40-character title read from a file, the window setting the text goes
    // to setTitle and the limit stays 40; deleting one character by hand goes to titleEdited and
    // lowers it to 39.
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
    // Leaving the input field reads the title file, so a name typed by hand gets its title only
    // then, not at each keystroke.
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
    // Every control tied to an option takes the switch count, whatever its role, so a caption or
    // readout is renewed along with the value it belongs to.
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
        // The description box is renewed by name here, so its caret goes back to the start even
        // when two tasks in turn have the same text.
        state.renewal = m_taskSwitches;
    } else if (name == "memoChanges") {
        state.text = previewText();
    }
    return state;
}

WindowState MainPresenter::windowState() const
{
    // The values are given by position and must keep the order of WindowState's members.
    return {m_caption, m_applicationTitle, m_busy, m_previewShown ? PreviewClientWidth : ClientWidth};
}

// ---- Which controls are shown and enabled ---------------------------------------------

bool MainPresenter::controlShown(const ControlLayout& control) const
{
    // The panel is asked first: a control inside it follows the panel alone, and optionShown is
    // not consulted.
    if (inPreviewPanel(control))
        return m_previewShown;
    return !control.option || optionShown(*control.option);
}

bool MainPresenter::controlEnabled(const ControlLayout& control) const
{
    // Process needs a selected task but not a valid seed; this return comes before the tests
    // below, which do not apply to it.
    if (control.name == "btnProcess")
        return m_task.has_value() && !m_busy;
    const bool takenByRun = control.role == OptionRole::Value ||
                            std::find(RunControls.begin(), RunControls.end(), control.name) != RunControls.end();
    // This tests m_busy, not m_running, so the controls are still enabled during the name check
    // and the replace prompt. It also comes before the Strict rule, so a Grouping of 2 or more
    // cannot enable Strict during the run proper.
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

// The exchange leaves the request empty, so a second call gives nothing until memoDescEnter or
// another handler asks again.
std::optional<std::string_view> MainPresenter::takeFocusRequest() { return std::exchange(m_focusRequest, {}); }

std::optional<std::string_view> MainPresenter::enterTarget(std::string_view focused) const
{
    const ControlLayout* button = findControl(focused);
    if (!button || button->kind != ControlKind::Button)
        button = findControl("btnProcess");
    // A focused button that is disabled gives nothing; Enter does not fall back to Process then,
    // since the fallback above is only for a focus that is not on a push button.
    if (!button || !controlShown(*button) || !controlEnabled(*button))
        return std::nullopt;
    return button->name;
}

} // namespace rutmire::window
