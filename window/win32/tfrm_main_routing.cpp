// A control's notification turned into the presenter's event, and after
// each event every control's state applied as the presenter publishes it.
#include "tfrm_main.h"

#include <commctrl.h>

#include <utility>

#include "window/win32/posted_messages.h"
#include "window/win32/preview_window.h"
#include "window/win32/wide_text.h"

namespace rutmire::window::win32 {

namespace {

// The messages that read and set the value of a check box, slider or list;
// none for other controls.
std::pair<UINT, UINT> valueMessages(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Check: return {BM_GETCHECK, BM_SETCHECK};
    case ControlKind::Slider: return {TBM_GETPOS, TBM_SETPOS};
    case ControlKind::List: return {CB_GETCURSEL, CB_SETCURSEL};
    default: return {0, 0};
    }
}

std::wstring windowText(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void setWindowText(HWND window, const std::wstring& text)
{
    if (windowText(window) != text)
        SetWindowTextW(window, text.c_str());
}

} // namespace

// Enter presses the button the presenter names: the focused push button,
// else Process, the default button, as in a dialog.
void TfrmMain::pressEnter()
{
    const BoundControl* focused = bound(GetFocus());
    if (const std::optional<std::string_view> target = m_presenter.enterTarget(focused ? focused->layout->name : ""))
        command(*bound(*target), BN_CLICKED);
}

void TfrmMain::command(const BoundControl& control, int notification)
{
    const ControlLayout& layout = *control.layout;
    switch (layout.kind) {
    case ControlKind::Button:
    case ControlKind::BrowseButton:
        if (notification != BN_CLICKED)
            return;
        route([&] { m_presenter.pressed(layout); });
        // A browse button hands the focus back to where the click took it from.
        if (const HWND before = std::exchange(m_focusBeforeBrowse, nullptr);
            layout.kind == ControlKind::BrowseButton && m_window && GetFocus() == control.handle && before &&
            IsWindowVisible(before) && IsWindowEnabled(before))
            SetFocus(before);
        return;
    case ControlKind::Check:
        if (notification == BN_CLICKED) {
            const bool checked = SendMessageW(control.handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
            route([&] { m_presenter.valueChanged(layout, checked ? 1 : 0); }, true);
        }
        return;
    case ControlKind::List:
        if (notification == CBN_SELCHANGE) {
            const auto position = static_cast<int>(SendMessageW(control.handle, CB_GETCURSEL, 0, 0));
            route([&] { m_presenter.valueChanged(layout, position); }, true);
        }
        return;
    case ControlKind::Edit:
        if (notification == EN_CHANGE)
            route([&] { m_presenter.textChanged(layout, utf8FromWide(windowText(control.handle)), true); }, true);
        return;
    case ControlKind::Memo:
        // Shown once the focus move that led here is over.
        if (notification == EN_SETFOCUS && !m_reflecting) {
            m_presenter.focusChanged(layout, true);
            PostMessageW(m_window, RefreshMessage, 0, 0);
        }
        return;
    case ControlKind::Label:
    case ControlKind::Panel:
    case ControlKind::Picture:
    case ControlKind::Slider: return;
    }
}

void TfrmMain::sliderMoved(HWND slider)
{
    const BoundControl* control = bound(slider);
    if (!control || control->layout->kind != ControlKind::Slider)
        return;
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    route([&] { m_presenter.valueChanged(*control->layout, position); }, true);
}

// The presenter's event, and its state shown; a change the state's own
// showing made in a control (an echo) is dropped.
void TfrmMain::route(const std::function<void()>& event, bool echo)
{
    if (!m_window || (m_reflecting && echo))
        return;
    event();
    refresh();
    if (const bool closing = m_presenter.closeRequested(); closing)
        closeWindow();
}

// ---- Showing the presenter's state ---------------------------------------------------------------

void TfrmMain::refresh()
{
    if (!m_window || m_reflecting)
        return;
    m_reflecting = true;
    const WindowState window = m_presenter.windowState();
    setWindowText(m_window, wideFromUtf8(window.caption));

    // While a run goes on: the wait cursor; the states disable the controls
    // whose values the run took, so that the window stays live without
    // touching the run.
    if (window.busy && !m_shownBusy) {
        m_shownBusy = true;
        m_focusBeforeRun = GetFocus();
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }

    std::vector<ControlState> states;
    states.reserve(m_controls.size());
    for (const BoundControl& control : m_controls)
        states.push_back(m_presenter.controlState(*control.layout));
    // Controls laid out anew are hidden before any is shown again.
    for (size_t row = 0; row < m_controls.size(); ++row)
        if (m_controls[row].layout->kind != ControlKind::Memo && m_controls[row].shownRenewal != states[row].renewal)
            ShowWindow(m_controls[row].handle, SW_HIDE);
    for (size_t row = 0; row < m_controls.size(); ++row)
        apply(m_controls[row], states[row]);

    fitToPreviewPanel();
    showPreview();

    if (!window.busy && m_shownBusy) {
        m_shownBusy = false;
        if (m_focusBeforeRun && IsWindowEnabled(m_focusBeforeRun) && IsWindowVisible(m_focusBeforeRun))
            SetFocus(m_focusBeforeRun);
        m_focusBeforeRun = nullptr;
        POINT cursor{};
        if (GetCursorPos(&cursor) && WindowFromPoint(cursor) &&
            (WindowFromPoint(cursor) == m_window || IsChild(m_window, WindowFromPoint(cursor))))
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }

    if (const std::optional<std::string_view> focus = m_presenter.takeFocusRequest())
        if (const HWND target = control(*focus))
            SetFocus(target);

    // A control hidden or disabled while it had the focus hands it on.
    if (const HWND focused = GetFocus(); focused && IsChild(m_window, focused) && !window.busy &&
                                         (!IsWindowVisible(focused) || !IsWindowEnabled(focused)))
        if (const HWND next = GetNextDlgTabItem(m_window, focused, FALSE); next && next != focused)
            SetFocus(next);

    m_reflecting = false;
}

void TfrmMain::apply(BoundControl& control, const ControlState& state)
{
    const HWND handle = control.handle;
    if ((IsWindowVisible(handle) != FALSE) != state.shown)
        ShowWindow(handle, state.shown ? SW_SHOWNA : SW_HIDE);
    if ((IsWindowEnabled(handle) != FALSE) != state.enabled)
        EnableWindow(handle, state.enabled);
    const auto [get, set] = valueMessages(control.layout->kind);
    if (get && SendMessageW(handle, get, 0, 0) != state.value)
        SendMessageW(handle, set, control.layout->kind == ControlKind::Slider ? TRUE : static_cast<WPARAM>(state.value),
                     control.layout->kind == ControlKind::Slider ? state.value : 0);
    if (state.hint && wideFromUtf8(*state.hint) != control.shownHint) {
        control.shownHint = wideFromUtf8(*state.hint);
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(handle);
        std::wstring text = control.shownHint;
        tool.lpszText = text.data();
        SendMessageW(m_toolTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    const bool renewed = std::exchange(control.shownRenewal, state.renewal) != state.renewal;
    if (!state.text)
        return;
    switch (control.layout->kind) {
    case ControlKind::Memo:
        if (renewed || windowText(handle) != wideWithLineBreaks(*state.text))
            SetWindowTextW(handle, wideWithLineBreaks(*state.text).c_str());
        if (renewed) {
            SendMessageW(handle, EM_SETSEL, 0, 0);
            SendMessageW(handle, EM_SCROLLCARET, 0, 0);
        }
        break;
    case ControlKind::Edit: {
        if (state.maxLength > 0)
            SendMessageW(handle, EM_SETLIMITTEXT, static_cast<WPARAM>(state.maxLength), 0);
        // What the field cannot hold as it is (a name that is not UTF-8,
        // say), the presenter takes as the field holds it: the run takes
        // what the designer sees.
        const std::wstring wide = wideFromUtf8(*state.text);
        if (windowText(handle) == wide)
            break;
        SetWindowTextW(handle, wide.c_str());
        if (std::string held = utf8FromWide(windowText(handle)); held != *state.text)
            m_presenter.textChanged(*control.layout, std::move(held), false);
        break;
    }
    default: setWindowText(handle, wideFromUtf8(*state.text)); break;
    }
}

// A newer preview than the one shown: its map drawn, or none for a preview
// that could not be made (the summary says why).
void TfrmMain::showPreview()
{
    const Preview* preview = m_presenter.preview();
    if (!preview || preview->generation == m_shownPreviewGeneration)
        return;
    m_shownPreviewGeneration = preview->generation;
    m_previewImage = preview->failure || !preview->picture ? render::Rgb32Image{} : *preview->picture;
    showPreviewImage(control("imgPreview"), &m_previewImage);
}

} // namespace rutmire::window::win32
