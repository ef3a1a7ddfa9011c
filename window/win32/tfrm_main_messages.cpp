// The window's messages and those of the controls it subclasses, each
// handed to what the window does with it.
#include "tfrm_main.h"

#include <commctrl.h>
#include <shellapi.h>

#include "window/win32/posted_messages.h"
#include "window/win32/wide_text.h"

namespace rutmire::window::win32 {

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

} // namespace rutmire::window::win32
