#include "tfrm_main.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <utility>

#include "run/task_options.h"
#include "window/win32/dpi_scale.h"
#include "window/win32/preview_picture.h"
#include "window/win32/preview_window.h"
#include "window/win32/wide_text.h"
#include "window/win32/win32_dialogs.h"
#include "window/win32/window_density.h"

namespace rutmire::window::win32 {

namespace {

// Control identifiers: the layout's row number after this.
constexpr int FirstControlId = 100;

// Messages the window posts itself, to act once the message that led to
// them has been handled (a focus move must not happen inside another).
constexpr UINT RefreshMessage = WM_APP + 1;
constexpr UINT InputExitMessage = WM_APP + 2;
// A preview was made on the preview runner's thread.
constexpr UINT PreviewMessage = WM_APP + 3;

constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_CONTROLPARENT;

struct WindowClassAndStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

WindowClassAndStyle classAndStyle(const ControlLayout& control)
{
    const DWORD tabStop = control.tabIndex != NotInTabOrder ? WS_TABSTOP : 0;
    switch (control.kind) {
    case ControlKind::Label: {
        DWORD align = control.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
        if (control.align == TextAlign::Right)
            align = SS_RIGHT;
        else if (control.align == TextAlign::Centre)
            align = SS_CENTER;
        return {L"STATIC", SS_NOPREFIX | align, 0};
    }
    case ControlKind::List: return {WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | tabStop, 0};
    case ControlKind::Panel: return {L"STATIC", SS_NOPREFIX, WS_EX_STATICEDGE};
    case ControlKind::Memo: return {L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | tabStop, 0};
    case ControlKind::Edit: return {L"EDIT", ES_AUTOHSCROLL | tabStop, WS_EX_CLIENTEDGE};
    case ControlKind::BrowseButton: return {L"BUTTON", BS_PUSHBUTTON | BS_FLAT, 0};
    case ControlKind::Check: return {L"BUTTON", BS_AUTOCHECKBOX | tabStop, 0};
    case ControlKind::Slider: return {TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTH | TBS_NOTICKS | tabStop, 0};
    case ControlKind::Button:
        return {L"BUTTON", (control.name == "btnProcess" ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | tabStop, 0};
    case ControlKind::Picture: return {PreviewClassName, 0, 0};
    }
    return {L"STATIC", 0, 0};
}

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

TfrmMain::TfrmMain(HINSTANCE instance, WindowStart start, Dialogs& dialogs)
    : TfrmMain(instance, std::move(start), &dialogs)
{}

TfrmMain::TfrmMain(HINSTANCE instance, WindowStart start) : TfrmMain(instance, std::move(start), nullptr) {}

TfrmMain::TfrmMain(HINSTANCE instance, WindowStart start, Dialogs* dialogs)
    : m_ownDialogs(dialogs ? nullptr : std::make_unique<Win32Dialogs>())
    , m_presenter(std::move(start), dialogs ? *dialogs : *m_ownDialogs,
                  PresenterHooks{[this] { pumpMessages(); }, [this] { refresh(); },
                                 // On the preview runner's thread: to the window's.
                                 [this] {
                                     if (const HWND target = m_previewTarget.load())
                                         PostMessageW(target, PreviewMessage, 0, 0);
                                 },
                                 // Also there: the map drawn with GDI for the window's density.
                                 [this](Preview& preview) {
                                     preview.picture =
                                         drawMapWithGdi(preview.plan.hexes, previewScale(m_previewDpi.load()));
                                 }})
{
    createWindow(instance);
    m_previewTarget = m_window;
    if (m_ownDialogs)
        m_ownDialogs->setOwner(m_window);
    createControls(instance);
    createToolTips(instance);
    setTabOrder();
    applyDpi(windowDensity(m_window));
    refresh();
    m_presenter.FormCreate();
    refresh();
    // Centred at the size the start-up gave it, with the preview panel or without.
    placeWindow();
}

TfrmMain::~TfrmMain()
{
    // No preview may reach a window that is going.
    m_presenter.stopPreviews();
    m_previewTarget = nullptr;
    if (m_window)
        DestroyWindow(m_window);
}

// ---- The window and its controls ---------------------------------------------------------

void TfrmMain::createWindow(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(instance, ClassName, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        windowClass.hIconSm =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), 0));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = ClassName;
        RegisterClassExW(&windowClass);
    }
    registerPreviewClass(instance);
    m_window =
        CreateWindowExW(WindowExStyle, ClassName, wideFromUtf8(m_presenter.caption()).c_str(), WindowStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, ClientWidth, ClientHeight, nullptr, nullptr, instance, this);
    // A map file dropped from Explorer becomes the input.
    DragAcceptFiles(m_window, TRUE);
}

void TfrmMain::createControls(HINSTANCE instance)
{
    // Every control is the window's own child, placed by its rectangle in
    // the window (the memo stands above its panel rather than inside it, so
    // that its notifications reach the window).
    int id = FirstControlId;
    for (const ControlLayout& control : windowLayout()) {
        const WindowClassAndStyle kind = classAndStyle(control);
        const ControlRect rect = windowRect(control);
        const HWND handle =
            CreateWindowExW(kind.exStyle, kind.className, wideFromUtf8(control.caption).c_str(),
                            WS_CHILD | WS_CLIPSIBLINGS | kind.style, rect.left, rect.top, rect.width, rect.height,
                            m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        for (const std::string_view item : control.items)
            SendMessageW(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideFromUtf8(item).c_str()));
        if (control.kind == ControlKind::List)
            SendMessageW(handle, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        if (control.kind == ControlKind::Slider && control.option) {
            const int minimum = run::optionMinimum(*control.option);
            const int maximum = run::optionMaximum(*control.option);
            SendMessageW(handle, TBM_SETRANGEMIN, FALSE, minimum);
            SendMessageW(handle, TBM_SETRANGEMAX, TRUE, maximum);
            SendMessageW(handle, TBM_SETLINESIZE, 0, 1);
            SendMessageW(handle, TBM_SETPAGESIZE, 0, std::max(1, (maximum - minimum) / 10));
        }
        if (control.kind == ControlKind::Edit)
            SetWindowSubclass(handle, inputFieldProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        if (control.kind == ControlKind::BrowseButton)
            SetWindowSubclass(handle, browseButtonProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        if (control.kind == ControlKind::Memo)
            SetWindowSubclass(handle, memoProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        m_controls.push_back({&control, handle, id, 0, {}});
        ++id;
    }
}

void TfrmMain::createToolTips(HINSTANCE instance)
{
    m_toolTips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, instance, nullptr);
    for (const BoundControl& control : m_controls) {
        if (control.layout->hint.empty() && control.layout->name != "btnProcess")
            continue;
        std::wstring hint = wideFromUtf8(control.layout->hint);
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(control.handle);
        tool.lpszText = hint.data();
        SendMessageW(m_toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Long hints wrap rather than run off the screen.
    SendMessageW(m_toolTips, TTM_SETMAXTIPWIDTH, 0, 400);
}

// The tab order is the order of the window's children: the controls that
// take the focus in the layout's tab order. Each control that takes none (a
// label, a browse button) stands just before the next one of the layout
// that does, a caption right before it, so that a screen reader names a
// field by its label; panels go last, below what they frame.
void TfrmMain::setTabOrder()
{
    std::vector<std::pair<const ControlLayout*, std::vector<HWND>>> fields;
    std::vector<HWND> pending;
    std::vector<HWND> panels;
    for (const BoundControl& control : m_controls) {
        const ControlLayout& layout = *control.layout;
        if (layout.tabIndex != NotInTabOrder) {
            std::stable_partition(pending.begin(), pending.end(), [this](HWND handle) {
                const ControlLayout& other = *bound(handle)->layout;
                return other.kind != ControlKind::Label || other.role == OptionRole::Readout;
            });
            fields.emplace_back(&layout, std::exchange(pending, {}));
        } else if (layout.kind == ControlKind::Panel) {
            panels.push_back(control.handle);
        } else {
            pending.push_back(control.handle);
        }
    }
    std::vector<HWND> order;
    for (const ControlLayout* control : tabOrder()) {
        for (const auto& [field, before] : fields)
            if (field == control)
                order.insert(order.end(), before.begin(), before.end());
        order.push_back(bound(control->name)->handle);
    }
    order.insert(order.end(), pending.begin(), pending.end());
    order.insert(order.end(), panels.begin(), panels.end());
    for (const HWND handle : order)
        SetWindowPos(handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TfrmMain::applyDpi(int dpi)
{
    m_dpi = dpi;
    m_previewDpi = dpi;
    DesignFonts fonts(dpi);
    for (const BoundControl& control : m_controls) {
        const bool bold = control.layout->kind == ControlKind::BrowseButton;
        SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? fonts.bold() : fonts.regular()),
                     FALSE);
        const ControlRect rect = scaled(windowRect(*control.layout), dpi);
        if (control.layout->kind == ControlKind::List) {
            // A drop-down list's height is the height of its open list; the
            // closed box takes the height of its selection field, which is
            // set so that the box stands as high as the design has it.
            const int items = std::max<int>(1, static_cast<int>(control.layout->items.size()));
            SetWindowPos(control.handle, nullptr, rect.left, rect.top, rect.width, rect.height * (items + 1),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Measured again after each setting: systems differ in what the
            // field's height counts (Wine adds the field's border to it).
            int field = static_cast<int>(SendMessageW(control.handle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
            for (int attempt = 0; attempt < 3 && field > 0; ++attempt) {
                RECT closed{};
                GetWindowRect(control.handle, &closed);
                const int missing = rect.height - (closed.bottom - closed.top);
                if (missing == 0 || field + missing <= 0)
                    break;
                field += missing;
                SendMessageW(control.handle, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
            }
        } else {
            SetWindowPos(control.handle, nullptr, rect.left, rect.top, rect.width, rect.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(control.handle, nullptr, TRUE);
    }
    if (m_toolTips)
        SendMessageW(m_toolTips, TTM_SETMAXTIPWIDTH, 0, scaled(400, dpi));
    m_fonts = std::move(fonts);
}

// The window's client area is the design's, scaled, and as much wider as
// the preview panel is while it is shown.
int TfrmMain::clientWidth() const
{
    return scaled(m_presenter.previewShown() ? PreviewClientWidth : ClientWidth, m_dpi);
}

// The window grows to hold the preview panel and shrinks to the design's
// size without it, its top left corner staying where it is.
void TfrmMain::fitToPreviewPanel()
{
    RECT client{};
    if (IsIconic(m_window) || !GetClientRect(m_window, &client))
        return;
    const int height = scaled(ClientHeight, m_dpi);
    if (client.right == clientWidth() && client.bottom == height)
        return;
    const RECT outer = outerRect(clientWidth(), height, m_dpi, WindowStyle, WindowExStyle);
    SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window stands in the middle of its screen's work area.
void TfrmMain::placeWindow()
{
    const RECT outer = outerRect(clientWidth(), scaled(ClientHeight, m_dpi), m_dpi, WindowStyle, WindowExStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    const int left = area.left + std::max(0L, (area.right - area.left - width) / 2);
    const int top = area.top + std::max(0L, (area.bottom - area.top - height) / 2);
    SetWindowPos(m_window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TfrmMain::control(std::string_view name) const
{
    const BoundControl* found = bound(name);
    return found ? found->handle : nullptr;
}

const TfrmMain::BoundControl* TfrmMain::bound(HWND handle) const
{
    for (const BoundControl& control : m_controls)
        if (control.handle == handle)
            return &control;
    return nullptr;
}

const TfrmMain::BoundControl* TfrmMain::bound(int id) const
{
    const int row = id - FirstControlId;
    return row >= 0 && row < static_cast<int>(m_controls.size()) ? &m_controls[static_cast<size_t>(row)] : nullptr;
}

const TfrmMain::BoundControl* TfrmMain::bound(std::string_view name) const
{
    for (const BoundControl& control : m_controls)
        if (control.layout->name == name)
            return &control;
    return nullptr;
}

// ---- Messages ------------------------------------------------------------------------------

bool TfrmMain::translate(MSG& message)
{
    if (!m_window || (message.hwnd != m_window && !IsChild(m_window, message.hwnd)))
        return false;
    return IsDialogMessageW(m_window, &message) != FALSE;
}

// The run lets the window handle what is waiting once per section.
void TfrmMain::pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!translate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

LRESULT CALLBACK TfrmMain::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = static_cast<TfrmMain*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<TfrmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        self->m_previewTarget = nullptr;
        if (self->m_quitWhenClosed)
            PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

// A field left for another control of the window (leaving the input field
// reads the title); another window or a box taking the focus is not leaving it.
LRESULT CALLBACK TfrmMain::inputFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR data)
{
    auto* self = reinterpret_cast<TfrmMain*>(data);
    if (message == WM_KILLFOCUS) {
        const auto next = reinterpret_cast<HWND>(wParam);
        const BoundControl* to = self->bound(next);
        // A browse button only borrows the focus for its click (below).
        if (next && self->m_window && IsChild(self->m_window, next) &&
            !(to && to->layout->kind == ControlKind::BrowseButton))
            PostMessageW(self->m_window, InputExitMessage, static_cast<WPARAM>(self->bound(field)->id), 0);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(field, inputFieldProcedure, 1);
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

// The memos are read-only: Tab and Shift+Tab move on from them, and Enter
// presses the default button, as from any other control.
LRESULT CALLBACK TfrmMain::memoProcedure(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_GETDLGCODE)
        return DefSubclassProc(memo, message, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(memo, memoProcedure, 1);
    return DefSubclassProc(memo, message, wParam, lParam);
}

// The browse buttons are flat buttons that the mouse alone uses: a click
// does not move the focus, which goes back where it was once the click is
// handled (so the input field has not been left).
LRESULT CALLBACK TfrmMain::browseButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR data)
{
    auto* self = reinterpret_cast<TfrmMain*>(data);
    if (message == WM_SETFOCUS) {
        const auto previous = reinterpret_cast<HWND>(wParam);
        if (previous && self->m_window && IsChild(self->m_window, previous))
            self->m_focusBeforeBrowse = previous;
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(button, browseButtonProcedure, 1);
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

LRESULT TfrmMain::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            pressEnter();
            return 0;
        }
        if (const BoundControl* control = bound(id); control && reinterpret_cast<HWND>(lParam) == control->handle)
            command(*control, HIWORD(wParam));
        return 0;
    }
    case WM_HSCROLL: sliderMoved(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_SETCURSOR:
        if (m_presenter.isBusy()) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CTLCOLORSTATIC:
        // The description reads as text on the page, not as a grey field.
        if (const BoundControl* control = bound(reinterpret_cast<HWND>(lParam));
            control && control->layout->kind == ControlKind::Memo) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_DPICHANGED: {
        // Moved to a screen of another density: the suggested rectangle
        // keeps the window's place, and every control is laid out again.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        applyDpi(HIWORD(wParam));
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DROPFILES: dropped(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_CLOSE: closeWindow(); return 0;
    case RefreshMessage: refresh(); return 0;
    // Taking it may run Process.
    case PreviewMessage: route([this] { m_presenter.takePreview(); }); return 0;
    case InputExitMessage:
        if (const BoundControl* left = bound(static_cast<int>(wParam)))
            route([&] { m_presenter.focusChanged(*left->layout, false); });
        return 0;
    default: break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

// One file dropped on the window is the input, its title read, as a choice
// in the input dialog is; a folder, or more than one file, is not taken.
void TfrmMain::dropped(HDROP drop)
{
    std::wstring name;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        name.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
        name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
    }
    DragFinish(drop);
    const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return;
    m_presenter.inputDropped(utf8FromWide(name));
    refresh();
}

void TfrmMain::closeWindow()
{
    if (m_presenter.queryClose())
        DestroyWindow(m_window);
}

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
