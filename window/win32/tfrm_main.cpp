// The window and its controls, one per row of the layout table, laid out
// for the screen's density, in the tab order, with their tool tips.
#include "tfrm_main.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "run/task_options.h"
#include "window/win32/dpi_scale.h"
#include "window/win32/posted_messages.h"
#include "window/win32/preview_picture.h"
#include "window/win32/preview_window.h"
#include "window/win32/wide_text.h"
#include "window/win32/win32_dialogs.h"
#include "window/win32/window_density.h"

namespace rutmire::window::win32 {

namespace {

// Control identifiers: the layout's row number after this.
constexpr int FirstControlId = 100;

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

} // namespace rutmire::window::win32
