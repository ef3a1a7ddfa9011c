// rutmire.exe's window, driven in the test's own process on a display (under
// Wine on a virtual X server in CI): that each task shows its controls where
// the layout table puts them, scaled to the screen's density, with their
// captions and tool tips; that the keyboard moves through the tab order and
// presses the buttons; and that a Process run through the window writes its
// map, refuses the same file, keeps an old output when the replace prompt is
// answered No and warns of a damaged input; that the preview panel shows the
// newest preview's map and summary, takes the seed Process then runs with,
// and hides with its toggle; and that a map file dropped on it is the input.
// Boxes are answered through the scripted dialogs; maps come from our own
// generator.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h> // DROPFILES

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "manual_preview_runner.h"
#include "window_start_fixture.h"
#include "changes/map_comparison.h"
#include "platform/paths.h"
#include "render/hex_geometry.h"
#include "render/picture_plan.h"
#include "run/run.h"
#include "run/settings_file.h"
#include "run/task_options.h"
#include "tasks/task_kind.h"
#include "window/win32/dpi_scale.h"
#include "window/win32/pixel_bitmap.h"
#include "window/win32/preview_picture.h"
#include "window/win32/tfrm_main.h"
#include "window/win32/wide_text.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

namespace rutmire::window::win32 {

namespace {

using namespace rutmire::window::testing;
using run::SettingsFile;

// Delivers a function through the message queue, as the window would meet
// a click or a key the designer made while a run goes on.
class Deliverer {
public:
    Deliverer()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RutmireTestDeliverer";
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(L"RutmireTestDeliverer", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    ~Deliverer() { DestroyWindow(m_window); }

    void post(std::function<void()> action)
    {
        s_action = std::move(action);
        PostMessageW(m_window, WM_APP, 0, 0);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP && s_action)
            std::exchange(s_action, {})();
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static inline std::function<void()> s_action;
    HWND m_window = nullptr;
};

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A control's rectangle in its window's client area.
ControlRect placeOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::string nameOf(const ControlLayout* control) { return control ? std::string(control->name) : "(none)"; }

class Win32WindowTest : public WindowStartTest {
protected:
    void TearDown() override
    {
        m_window.reset();
        pump();
        WindowStartTest::TearDown();
    }

    TfrmMain& open(std::vector<std::string> arguments = {}) { return open(start(std::move(arguments))); }

    TfrmMain& open(WindowStart begin)
    {
        m_window.reset();
        m_window = std::make_unique<TfrmMain>(GetModuleHandleW(nullptr), std::move(begin), m_dialogs);
        ShowWindow(m_window->handle(), SW_SHOWNORMAL);
        SetForegroundWindow(m_window->handle());
        pump();
        return *m_window;
    }

    // Handles what is waiting, as the program's message loop does.
    void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (m_window && m_window->translate(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    HWND control(std::string_view name) const
    {
        const HWND handle = m_window->control(name);
        EXPECT_NE(handle, nullptr) << name;
        return handle;
    }

    const ControlLayout* layoutOf(HWND handle) const
    {
        for (const ControlLayout& control : windowLayout())
            if (m_window->control(control.name) == handle)
                return &control;
        return nullptr;
    }

    void click(std::string_view name)
    {
        SendMessageW(control(name), BM_CLICK, 0, 0);
        pump();
    }

    // The designer picks a task from the list.
    void selectTask(int position)
    {
        const HWND list = control("comboTask");
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        SendMessageW(m_window->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        pump();
    }

    // The designer types into a field (the field tells the window it changed).
    void type(std::string_view name, const std::string& text)
    {
        SetWindowTextW(control(name), wideFromUtf8(text).c_str());
        pump();
    }

    void setNames(const fs::path& input, const fs::path& output)
    {
        type("edtInput", input.string());
        type("edtOutput", output.string());
    }

    // A key as the message loop meets it, sent to the control with the focus.
    void key(UINT message, WPARAM code, LPARAM flags = 0)
    {
        MSG msg{};
        msg.hwnd = GetFocus() ? GetFocus() : m_window->handle();
        msg.message = message;
        msg.wParam = code;
        msg.lParam = flags;
        if (!m_window->translate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        pump();
    }

    // Alt and a letter: a caption's marked letter.
    void altKey(wchar_t letter) { key(WM_SYSCHAR, letter, 1 << 29); }

    std::wstring toolTipOf(std::string_view name)
    {
        const HWND tips = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
        for (HWND candidate = tips; candidate;
             candidate = FindWindowExW(nullptr, candidate, TOOLTIPS_CLASSW, nullptr)) {
            if (GetWindow(candidate, GW_OWNER) != m_window->handle())
                continue;
            wchar_t text[512] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = m_window->handle();
            tool.uId = reinterpret_cast<UINT_PTR>(control(name));
            tool.lpszText = text;
            if (!SendMessageW(candidate, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
                return L"(no tool tip)";
            tool.lpszText = text;
            SendMessageW(candidate, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
            return text;
        }
        return L"(no tool tip window)";
    }

    // Handles the window's messages until it shows the preview of what it
    // now holds; false if none came within ten seconds. The runner's posted
    // message wakes the wait.
    bool waitForPreview()
    {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (!m_window->presenter().previewCurrent()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
            pump();
        }
        return true;
    }

    // The pixels a control paints, as 0xFFRRGGBB words, row by row.
    static render::Rgb32Image paintedPixels(HWND control)
    {
        RECT area{};
        GetClientRect(control, &area);
        render::Rgb32Image image;
        image.width = area.right;
        image.height = area.bottom;
        const BITMAPINFO info = pixelBitmapInfo(image.width, image.height);
        void* bits = nullptr;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) {
            DeleteDC(dc);
            ADD_FAILURE() << "no bitmap";
            return {};
        }
        const HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        GdiFlush();
        const auto* words = static_cast<const uint32_t*>(bits);
        image.pixels.assign(words, words + static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        for (uint32_t& word : image.pixels)
            word |= 0xFF000000u;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return image;
    }

    // The top left part of `image`, `width` by `height`.
    static std::vector<uint32_t> corner(const render::Rgb32Image& image, int width, int height)
    {
        std::vector<uint32_t> part;
        for (int y = 0; y < std::min(height, image.height); ++y)
            for (int x = 0; x < std::min(width, image.width); ++x)
                part.push_back(
                    image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)]);
        return part;
    }

    // The Chance slider moved to `value`, as a drag of its thumb ends.
    void moveChance(int value)
    {
        const HWND slider = control("scrProcess");
        SendMessageW(slider, TBM_SETPOS, TRUE, value);
        SendMessageW(m_window->handle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value),
                     reinterpret_cast<LPARAM>(slider));
        pump();
    }

    std::unique_ptr<TfrmMain> m_window;
};

// ---- Where the controls stand --------------------------------------------------------------

TEST(DpiScaleTest, LengthsAndEdgesScaleAsWindowsRounds)
{
    struct Case {
        int length;
        int dpi;
        int expected;
    };
    const Case lengths[] = {{498, 96, 498},  {13, 120, 16}, {13, 144, 20},  {25, 120, 31},
                            {337, 144, 506}, {0, 192, 0},   {-13, 120, -16}};
    for (const Case& c : lengths)
        EXPECT_EQ(scaled(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi;

    // Edges scale, not lengths: two controls that touch still touch.
    const ControlRect left{68, 244, 97, 17};
    const ControlRect right{165, 244, 31, 17};
    for (const int dpi : {96, 120, 144, 168, 192}) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(scaled(left, dpi).right(), scaled(right, dpi).left);
        EXPECT_EQ(scaled(left, dpi).bottom(), scaled(left.bottom(), dpi));
    }
    EXPECT_EQ(scaled(left, 144), (ControlRect{102, 366, 146, 26}));
}

// rutmire.exe's manifest, which the tests carry too: version 6 of the
// common controls (visual styles) and per-monitor density awareness.
TEST(ManifestTest, GivesVisualStylesAndPerMonitorDensity)
{
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);

    // Version 6's buttons know the size they would like; version 5's do not.
    const HWND button = CreateWindowW(L"BUTTON", L"Process", WS_POPUP | BS_PUSHBUTTON, 0, 0, 69, 25, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(button, nullptr);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    DestroyWindow(button);

    // Windows 10's calls, where the system has them.
    using ContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using AwarenessFunction = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto threadContext = reinterpret_cast<ContextFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto awarenessOf = reinterpret_cast<AwarenessFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!threadContext || !awarenessOf)
        GTEST_SKIP() << "no per-monitor density on this system";
    EXPECT_EQ(awarenessOf(threadContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST_F(Win32WindowTest, EveryTaskShowsItsControlsWhereTheLayoutPutsThem)
{
    TfrmMain& window = open();
    const int dpi = window.dpi();
    // Where the caller set the screen's density (.ci/wine runs this at 144 dpi too).
    if (const char* expected = std::getenv("RUTMIRE_EXPECTED_DPI"); expected && *expected) {
        EXPECT_EQ(std::to_string(dpi), expected);
    }
    // The preview panel is shown from the start, the window grown to hold it.
    ASSERT_TRUE(window.presenter().previewShown());
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, scaled(PreviewClientWidth, dpi));
    EXPECT_EQ(client.bottom, scaled(ClientHeight, dpi));
    EXPECT_EQ(GetWindowLongW(window.handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);

    for (int position = 0; position < tasks::TaskKindCount; ++position) {
        const tasks::TaskKind task = *tasks::taskFromPosition(position);
        SCOPED_TRACE(std::string(tasks::taskName(task)));
        selectTask(position);
        EXPECT_EQ(utf8FromWide(textOf(window.handle())), TaskCaptionPrefix + std::string(tasks::taskName(task)));

        for (const ControlLayout& layout : windowLayout()) {
            SCOPED_TRACE(std::string(layout.name));
            const HWND handle = control(layout.name);
            const bool expectShown = !layout.option || run::taskHasOption(task, *layout.option);
            EXPECT_EQ(window.presenter().controlShown(layout), expectShown);
            EXPECT_EQ(IsWindowVisible(handle) != FALSE, expectShown);
            EXPECT_EQ(IsWindowEnabled(handle) != FALSE, window.presenter().controlEnabled(layout));
            EXPECT_EQ(placeOf(handle), scaled(windowRect(layout), dpi));
            if (layout.role != OptionRole::Readout && !layout.caption.empty()) {
                EXPECT_EQ(utf8FromWide(textOf(handle)), layout.caption);
            }
            if (!layout.hint.empty()) {
                EXPECT_EQ(utf8FromWide(toolTipOf(layout.name)), layout.hint);
            }
            if (layout.kind == ControlKind::List) {
                EXPECT_EQ(SendMessageW(handle, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(layout.items.size()));
            }
        }
        EXPECT_EQ(utf8FromWide(toolTipOf("btnProcess")), window.presenter().processHint());
        EXPECT_FALSE(window.presenter().processHint().empty());
        // The description from its first line, the caret at its start.
        const std::string description = utf8FromWide(textOf(control("memoDesc")));
        const std::string firstLine =
            window.presenter().description().substr(0, window.presenter().description().find('\n'));
        EXPECT_EQ(description.substr(0, firstLine.size() + 2), firstLine + "\r\n");
        DWORD start = 1;
        DWORD end = 1;
        SendMessageW(control("memoDesc"), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 0u);
    }
}

// Moved to a screen of another density, the window lays itself out again for
// it (Windows sends the message; Wine, with one density for every screen,
// never does, so the test sends it as Windows would).
TEST_F(Win32WindowTest, AMoveToAScreenOfAnotherDensityLaysTheWindowOutAgain)
{
    TfrmMain& window = open();
    selectTask(6); // Sylvanwright: the most controls
    for (const int dpi : {144, 120, window.dpi()}) {
        SCOPED_TRACE(dpi);
        RECT outer{0, 0, scaled(PreviewClientWidth, dpi), scaled(ClientHeight, dpi)};
        AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongW(window.handle(), GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongW(window.handle(), GWL_EXSTYLE)),
                                 static_cast<UINT>(dpi));
        RECT suggested{10, 20, 10 + outer.right - outer.left, 20 + outer.bottom - outer.top};
        SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        pump();
        EXPECT_EQ(window.dpi(), dpi);
        RECT client{};
        GetClientRect(window.handle(), &client);
        EXPECT_EQ(client.right, scaled(PreviewClientWidth, dpi));
        for (const ControlLayout& layout : windowLayout()) {
            SCOPED_TRACE(std::string(layout.name));
            EXPECT_EQ(placeOf(control(layout.name)), scaled(windowRect(layout), dpi));
        }
        // The font follows: a character height of 13 pixels at 96 dpi.
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control("edtTitle"), WM_GETFONT, 0, 0));
        LOGFONTW logFont{};
        ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
        EXPECT_EQ(logFont.lfHeight, -scaled(13, dpi));
    }
}

TEST_F(Win32WindowTest, ANoTaskStartDisablesProcess)
{
    writeSettings("[General]\r\nLast Task=7\r\n");
    TfrmMain& window = open();
    EXPECT_EQ(utf8FromWide(textOf(window.handle())), TaskCaptionPrefix);
    EXPECT_EQ(SendMessageW(control("comboTask"), CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_FALSE(IsWindowEnabled(control("btnProcess")));
    EXPECT_EQ(utf8FromWide(textOf(control("memoDesc"))).substr(0, 20), std::string(NoTaskText).substr(0, 20));
    for (const ControlLayout& layout : windowLayout()) {
        if (layout.option) {
            EXPECT_FALSE(IsWindowVisible(control(layout.name))) << layout.name;
        }
    }
    // Enter starts nothing.
    SetFocus(control("edtTitle"));
    key(WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(m_dialogs.shown.empty());
}

// ---- The task switch and the options ----------------------------------------------------------

TEST_F(Win32WindowTest, TaskSwitchShowsTheTasksOptionsAndGroupingOneDisablesStrict)
{
    writeSettings("[Daubster]\r\nChance=30\r\nGrouping=3\r\nDespeckle=1\r\nRemove=1\r\n");
    TfrmMain& window = open();
    selectTask(2); // Daubster
    EXPECT_EQ(window.presenter().selectedTask(), tasks::TaskKind::Daubster);
    EXPECT_EQ(SendMessageW(control("scrProcess"), TBM_GETPOS, 0, 0), 30);
    EXPECT_EQ(utf8FromWide(textOf(control("lblProcess"))), "30%");
    EXPECT_EQ(utf8FromWide(textOf(control("lblLumpval"))), "3");
    EXPECT_EQ(SendMessageW(control("chkMudRemove"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(control("chkDespeckle"), BM_GETCHECK, 0, 0), BST_CHECKED);

    // Home on the Grouping slider: Grouping 1 disables Strict and keeps its tick.
    SetFocus(control("scrLumpiness"));
    key(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(window.presenter().optionValue(TaskOption::Grouping), 1);
    EXPECT_EQ(utf8FromWide(textOf(control("lblLumpval"))), "1");
    EXPECT_FALSE(IsWindowEnabled(control("chkDespeckle")));
    EXPECT_EQ(SendMessageW(control("chkDespeckle"), BM_GETCHECK, 0, 0), BST_CHECKED);
    key(WM_KEYDOWN, VK_RIGHT);
    EXPECT_TRUE(IsWindowEnabled(control("chkDespeckle")));

    // A click on a check box and a move of the Chance slider reach the presenter.
    click("chkMudAdd");
    EXPECT_EQ(window.presenter().optionValue(TaskOption::MudAdd), 0);
    SetFocus(control("scrProcess"));
    key(WM_KEYDOWN, VK_END);
    EXPECT_EQ(window.presenter().optionValue(TaskOption::Chance), 100);
    EXPECT_EQ(utf8FromWide(textOf(control("lblProcess"))), "100%");

    // Cragheaver shows only "Raise water" among the options.
    selectTask(1);
    for (const ControlLayout& layout : windowLayout()) {
        if (layout.option) {
            EXPECT_EQ(IsWindowVisible(control(layout.name)) != FALSE, layout.name == "chkMountWater") << layout.name;
        }
    }

    // Back to Daubster: what was not saved by a run is gone.
    selectTask(2);
    EXPECT_EQ(window.presenter().optionValue(TaskOption::Chance), 30);
    EXPECT_EQ(SendMessageW(control("chkMudAdd"), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// ---- The keyboard ----------------------------------------------------------------------------------

TEST_F(Win32WindowTest, TabMovesThroughTheShownControlsInTheLayoutsOrder)
{
    TfrmMain& window = open();
    const auto shiftTab = [&] {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        key(WM_KEYDOWN, VK_TAB);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    };
    for (const int position : {0, 4, 6}) {
        SCOPED_TRACE(position);
        selectTask(position);
        // The description hands the focus on to Process as it takes it, so
        // Tab comes round to Process there; the controls after it in the tab
        // order (the preview's) are reached with Shift+Tab from the first field.
        std::vector<std::string> forward;
        std::vector<std::string> backward;
        bool pastDescription = false;
        for (const ControlLayout* layout : tabOrder()) {
            if (!window.presenter().controlShown(*layout) || !window.presenter().controlEnabled(*layout))
                continue;
            if (pastDescription)
                backward.insert(backward.begin(), std::string(layout->name));
            else
                forward.push_back(layout->name == "memoDesc" ? "btnProcess" : std::string(layout->name));
            pastDescription = pastDescription || layout->name == "memoDesc";
        }
        ASSERT_EQ(forward.back(), "btnProcess");
        SetFocus(control(forward.front()));
        std::vector<std::string> visited{nameOf(layoutOf(GetFocus()))};
        while (visited.size() < forward.size()) {
            key(WM_KEYDOWN, VK_TAB);
            visited.push_back(nameOf(layoutOf(GetFocus())));
        }
        EXPECT_EQ(visited, forward);

        // Shift+Tab goes back.
        SetFocus(control("edtOutput"));
        shiftTab();
        EXPECT_EQ(nameOf(layoutOf(GetFocus())), "edtInput");
        std::vector<std::string> visitedBack;
        while (visitedBack.size() < backward.size()) {
            shiftTab();
            visitedBack.push_back(nameOf(layoutOf(GetFocus())));
        }
        EXPECT_EQ(visitedBack, backward);
    }
}

// A screen reader names a field by the label just before it among the
// window's children: each field's caption label of the layout stands there.
// The memo stands above the panel that frames it.
TEST_F(Win32WindowTest, EachFieldFollowsItsLabelAndTheMemoStandsAboveItsPanel)
{
    TfrmMain& window = open();
    const ControlLayout* caption = nullptr;
    int named = 0;
    for (const ControlLayout& layout : windowLayout()) {
        if (layout.kind == ControlKind::Label && layout.role != OptionRole::Readout) {
            caption = &layout;
        } else if (layout.tabIndex != NotInTabOrder) {
            if (caption) {
                EXPECT_EQ(nameOf(layoutOf(GetWindow(control(layout.name), GW_HWNDPREV))), caption->name) << layout.name;
                ++named;
            }
            caption = nullptr;
        }
    }
    EXPECT_GE(named, 10);

    RECT memo{};
    GetWindowRect(control("memoDesc"), &memo);
    POINT middle{(memo.left + memo.right) / 2, (memo.top + memo.bottom) / 2};
    ScreenToClient(window.handle(), &middle);
    EXPECT_EQ(ChildWindowFromPointEx(window.handle(), middle, CWP_SKIPINVISIBLE), control("memoDesc"));
}

TEST_F(Win32WindowTest, AcceleratorsAndEnterPressTheirButtons)
{
    const fs::path map = m_root / "map.dat";
    writeSmallMap(map);
    TfrmMain& window = open();
    setNames(map, map);

    altKey(L'a');
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0], (ShownBox{BoxKind::Information, std::string(AboutText)}));

    altKey(L'p');
    ASSERT_EQ(m_dialogs.shown.size(), 2u);
    EXPECT_EQ(m_dialogs.shown[1], (ShownBox{BoxKind::Warning, run::SameFileMessage}));
    // The refusal sends the focus to the output field.
    EXPECT_EQ(GetFocus(), control("edtOutput"));

    // Enter in a field presses Process, the default button; on About it presses About.
    key(WM_KEYDOWN, VK_RETURN);
    ASSERT_EQ(m_dialogs.shown.size(), 3u);
    EXPECT_EQ(m_dialogs.shown[2].kind, BoxKind::Warning);
    SetFocus(control("btnAbout"));
    key(WM_KEYDOWN, VK_RETURN);
    ASSERT_EQ(m_dialogs.shown.size(), 4u);
    EXPECT_EQ(m_dialogs.shown[3].kind, BoxKind::Information);

    altKey(L'x');
    EXPECT_EQ(window.handle(), nullptr);
    EXPECT_EQ(window.presenter().settings(), nullptr);
    EXPECT_EQ(m_dialogs.shown.size(), 4u);
}

TEST_F(Win32WindowTest, LeavingTheInputFieldReadsTheTitleAndTheDescriptionPassesTheFocusOn)
{
    const fs::path map = m_root / "titled.dat";
    writeSmallMap(map);
    writeTitleFile(map, "Across the river");
    TfrmMain& window = open();
    type("edtInput", map.string());
    EXPECT_NE(window.presenter().title(), "Across the river");
    SetFocus(control("edtInput"));
    pump();
    SetFocus(control("edtOutput"));
    pump();
    EXPECT_EQ(utf8FromWide(textOf(control("edtTitle"))), "Across the river");

    SetFocus(control("memoDesc"));
    pump();
    EXPECT_EQ(GetFocus(), control("btnProcess"));
}

// Typing stops at 32 characters, but a longer title read from the input's
// title file is shown whole, and typing cannot lengthen it.
TEST_F(Win32WindowTest, TitleFieldTakesAtMost32TypedCharactersButShowsALongerReadTitle)
{
    const fs::path map = m_root / "long.dat";
    writeSmallMap(map);
    writeTitleFile(map, std::string(40, 't'));
    TfrmMain& window = open();
    const HWND title = control("edtTitle");
    const auto typeCharacters = [&](wchar_t c, int count) {
        SetFocus(title);
        SendMessageW(title, EM_SETSEL, static_cast<WPARAM>(-1), -1); // at the end
        for (int i = 0; i < count; ++i)
            SendMessageW(title, WM_CHAR, c, 1);
        pump();
    };

    type("edtTitle", "");
    typeCharacters(L'a', 40);
    EXPECT_EQ(utf8FromWide(textOf(title)), std::string(32, 'a'));
    EXPECT_EQ(window.presenter().title(), std::string(32, 'a'));

    type("edtInput", map.string());
    SetFocus(control("edtInput"));
    pump();
    SetFocus(control("edtOutput"));
    pump();
    EXPECT_EQ(utf8FromWide(textOf(title)), std::string(40, 't'));
    typeCharacters(L'x', 3);
    EXPECT_EQ(utf8FromWide(textOf(title)), std::string(40, 't'));
}

// A click on a browse button does not leave the input field: the title is
// read after the open dialog's OK, not on the way to the button.
TEST_F(Win32WindowTest, BrowseButtonsLeaveTheFocusWhereItWas)
{
    const fs::path typed = m_root / "typed.dat";
    const fs::path chosen = m_root / "chosen.dat";
    writeSmallMap(typed);
    writeSmallMap(chosen);
    writeTitleFile(typed, "Typed map");
    writeTitleFile(chosen, "Chosen map");
    TfrmMain& window = open();
    type("edtInput", typed.string());
    SetFocus(control("edtInput"));
    pump();
    const std::string titleBefore = window.presenter().title();

    // A press of the mouse on the button, as Windows delivers it.
    const auto clickWithTheMouse = [&](std::string_view name) {
        SendMessageW(control(name), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(control(name), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        pump();
    };
    m_dialogs.inputChoices = {std::nullopt};
    clickWithTheMouse("btnInput");
    EXPECT_EQ(m_dialogs.dialogStarts, std::vector<std::string>{typed.string()});
    EXPECT_EQ(window.presenter().title(), titleBefore);
    EXPECT_EQ(GetFocus(), control("edtInput"));

    m_dialogs.inputChoices = {chosen.string()};
    clickWithTheMouse("btnInput");
    EXPECT_EQ(window.presenter().title(), "Chosen map");
    EXPECT_EQ(utf8FromWide(textOf(control("edtInput"))), chosen.string());
    EXPECT_EQ(GetFocus(), control("edtInput"));

    m_dialogs.outputChoices = {(m_root / "new.dat").string()};
    clickWithTheMouse("btnOutput");
    EXPECT_EQ(utf8FromWide(textOf(control("edtOutput"))), (m_root / "new.dat").string());
    EXPECT_EQ(window.presenter().title(), "Chosen map");
    EXPECT_EQ(GetFocus(), control("edtInput"));
}

// ---- A run through the window ----------------------------------------------------------------

std::uint64_t seedInDoneBox(const std::string& text)
{
    const size_t at = text.find(DoneSeedLabel);
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + DoneSeedLabel.size()));
}

// The run's output is compared with the Linux command line's for the same
// seed by .ci/wine: the test leaves its input, its output and the seed in
// the folder RUTMIRE_WINDOW_RUN_RECORD names.
TEST_F(Win32WindowTest, ProcessWritesTheMapAndTitleAndSaysDoneWithItsSeed)
{
    writeSettings("[General]\r\nLast Task=2\r\n"
                  "[Daubster]\r\nAdd=1\r\nRemove=1\r\nDespeckle=1\r\nChance=40\r\nGrouping=2\r\n");
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    writeGeneratedMap(input);
    TfrmMain& window = open();
    setNames(input, output);
    const std::string title = "Schlacht um K\xc3\xb6ln";
    type("edtTitle", title);
    // The seed typed into the field is the seed of the run, past 2^63 too.
    type("edtSeed", "15066640039796300696");
    ASSERT_EQ(window.presenter().seed(), std::optional<uint64_t>(15066640039796300696u));

    // Exit during the run waits for its end; the run takes what it started with.
    Deliverer deliverer;
    bool runningWhenDelivered = false;
    bool processDisabledDuringRun = false;
    bool waitCursorDuringRun = false;
    deliverer.post([&] {
        runningWhenDelivered = window.presenter().isRunning();
        processDisabledDuringRun = !IsWindowEnabled(control("btnProcess"));
        waitCursorDuringRun = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
        SendMessageW(control("btnProcess"), BM_CLICK, 0, 0);
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    });
    click("btnProcess");

    EXPECT_TRUE(runningWhenDelivered);
    EXPECT_TRUE(processDisabledDuringRun);
    EXPECT_TRUE(waitCursorDuringRun);
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    ASSERT_EQ(doneCut(m_dialogs.shown), std::vector<ShownBox>{Done});
    const std::uint64_t seed = seedInDoneBox(m_dialogs.shown[0].text);
    EXPECT_EQ(seed, 15066640039796300696u) << m_dialogs.shown[0].text;
    EXPECT_EQ(window.handle(), nullptr); // closed once the run had ended

    const std::string written = readBytes(output);
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written, readBytes(input));
    fs::path titleFile = output;
    titleFile.replace_extension(".cmt");
    const std::string titleBytes = readBytes(titleFile);
    ASSERT_EQ(titleBytes.size(), 200u);
    EXPECT_EQ(titleBytes.substr(0, 17), std::string("Schlacht um K\xf6ln") + '\0');
    EXPECT_EQ(SettingsFile(m_settingsPath).readInteger("Daubster", "Chance", -1), 40);

    if (const char* record = std::getenv("RUTMIRE_WINDOW_RUN_RECORD"); record && *record) {
        const fs::path folder = platform::pathFromUtf8(record);
        fs::create_directories(folder);
        fs::copy_file(input, folder / "input.dat", fs::copy_options::overwrite_existing);
        fs::copy_file(output, folder / "window.dat", fs::copy_options::overwrite_existing);
        fs::copy_file(titleFile, folder / "window.cmt", fs::copy_options::overwrite_existing);
        writeBytes(folder / "seed", std::to_string(seed) + "\n");
        writeBytes(folder / "title", title);
    }
}

TEST_F(Win32WindowTest, SameFileIsRefusedWithAWarningAndTheInputStaysAsItWas)
{
    const fs::path map = m_root / "map.dat";
    writeGeneratedMap(map);
    const std::string before = readBytes(map);
    open();
    // One file under two names: letter case and a "." folder.
    setNames(map, m_root / "." / "MAP.DAT");
    click("btnProcess");
    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, run::SameFileMessage}}));
    EXPECT_EQ(readBytes(map), before);
    EXPECT_EQ(GetFocus(), control("edtOutput"));
}

TEST_F(Win32WindowTest, ReplacePromptAnsweredNoKeepsTheOldOutput)
{
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    writeGeneratedMap(input);
    writeBytes(output, "the designer's earlier map");
    TfrmMain& window = open();
    setNames(input, output);
    m_dialogs.yesNo = {false};
    click("btnProcess");
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(m_dialogs.shown[0].text.rfind(ReplaceQuestion, 0), 0u) << m_dialogs.shown[0].text;
    EXPECT_EQ(readBytes(output), "the designer's earlier map");
    EXPECT_FALSE(fs::exists(m_root / "out.cmt"));
    EXPECT_TRUE(IsWindowEnabled(control("btnProcess")));
    EXPECT_FALSE(window.presenter().isRunning());
}

TEST_F(Win32WindowTest, DamagedInputIsReportedAsAWarningAndNoOutputAppears)
{
    const fs::path whole = m_root / "whole.dat";
    const fs::path damaged = m_root / "damaged.dat";
    const fs::path output = m_root / "out.dat";
    writeGeneratedMap(whole);
    // Cut inside a section: the file ends before the section's stored bytes do.
    writeBytes(damaged, readBytes(whole).substr(0, 5000));
    TfrmMain& window = open();
    setNames(damaged, output);
    click("btnProcess");
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Warning);
    EXPECT_NE(m_dialogs.shown[0].text.find(damaged.string()), std::string::npos) << m_dialogs.shown[0].text;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(IsWindowEnabled(control("btnProcess")));
    EXPECT_FALSE(window.presenter().isBusy());
}

// ---- The preview ------------------------------------------------------------------------------

// The picture shows the newest preview's map, drawn on the runner's thread
// and handed over by a posted message; another Chance draws another, and
// Process writes the map the picture showed.
TEST_F(Win32WindowTest, AChangeOfTheChanceDrawsANewPreviewAndProcessWritesWhatItShows)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    writeGeneratedMap(input);
    writeSettings("[General]\r\nInput filename=" + input.string() + "\r\nOutput filename=" + output.string() +
                  "\r\nLast Task=2\r\n[Daubster]\r\nChance=60\r\n");
    TfrmMain& window = open();
    ASSERT_TRUE(waitForPreview());
    const render::Rgb32Image first = window.previewImage();
    ASSERT_GT(first.width, 0);
    EXPECT_EQ(first.width, static_cast<int>(std::ceil(render::mapExtent(previewScale(window.dpi())).x)));
    // The picture paints the map, at its own size at this density.
    const HWND picture = control("imgPreview");
    const render::Rgb32Image painted = paintedPixels(picture);
    ASSERT_GE(painted.width, first.width);
    ASSERT_GE(painted.height, first.height);
    EXPECT_EQ(corner(painted, first.width, first.height), first.pixels);
    const std::string firstSummary = utf8FromWide(textOf(control("memoChanges")));
    EXPECT_NE(firstSummary.find("hexes changed"), std::string::npos) << firstSummary;

    const uint64_t asked = window.presenter().previewRequests();
    moveChance(20);
    EXPECT_EQ(window.presenter().optionValue(TaskOption::Chance), 20);
    EXPECT_GT(window.presenter().previewRequests(), asked);
    ASSERT_TRUE(waitForPreview());
    EXPECT_NE(window.previewImage().pixels, first.pixels);
    EXPECT_NE(paintedPixels(picture).pixels, painted.pixels);
    EXPECT_EQ(corner(paintedPixels(picture), first.width, first.height), window.previewImage().pixels);
    EXPECT_NE(utf8FromWide(textOf(control("memoChanges"))), firstSummary);

    // Process writes the map shown: its comparison with the input, drawn
    // as the preview is, is the picture.
    click("btnProcess");
    ASSERT_EQ(doneCut(m_dialogs.shown), std::vector<ShownBox>{Done});
    const changes::MapLayers before = changes::ReadMapLayers(input);
    const changes::MapLayers after = changes::ReadMapLayers(output);
    const render::PicturePlan written = render::planComparison(after, changes::compareMaps(before, after), "");
    EXPECT_EQ(drawMapWithGdi(written.hexes, previewScale(window.dpi())).pixels, window.previewImage().pixels);
}

TEST_F(Win32WindowTest, TheSeedFieldAndNewSeedReachThePresenter)
{
    TfrmMain& window = open();
    const HWND seed = control("edtSeed");
    EXPECT_EQ(utf8FromWide(textOf(seed)), window.presenter().seedText());
    const std::wstring before = textOf(seed);
    click("btnNewSeed");
    EXPECT_NE(textOf(seed), before);
    ASSERT_TRUE(window.presenter().seed());
    EXPECT_EQ(utf8FromWide(textOf(seed)), std::to_string(*window.presenter().seed()));

    struct Case {
        const char* typed;
        std::optional<uint64_t> seed;
    };
    const Case cases[] = {
        {"42", 42u},          {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt}, {"forty-two", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type("edtSeed", c.typed);
        EXPECT_EQ(window.presenter().seed(), c.seed);
    }
    // No seed: Process says so and sends the focus to the field.
    click("btnProcess");
    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, std::string(InvalidSeedMessage)}}));
    EXPECT_EQ(GetFocus(), seed);
    EXPECT_EQ(utf8FromWide(textOf(control("memoChanges"))), InvalidSeedMessage);
}

TEST_F(Win32WindowTest, TheToggleShrinksTheWindowToTheDesignAndGrowsItAgainAndIsRemembered)
{
    TfrmMain& window = open();
    const HWND toggle = control("chkPreview");
    const auto clientSize = [&] {
        RECT client{};
        GetClientRect(m_window->handle(), &client);
        return std::pair{static_cast<int>(client.right), static_cast<int>(client.bottom)};
    };
    const int dpi = window.dpi();
    const std::pair wide{scaled(PreviewClientWidth, dpi), scaled(ClientHeight, dpi)};
    const std::pair narrow{scaled(ClientWidth, dpi), scaled(ClientHeight, dpi)};
    EXPECT_EQ(SendMessageW(toggle, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clientSize(), wide);

    RECT placed{};
    GetWindowRect(window.handle(), &placed);
    SetFocus(toggle);
    key(WM_KEYDOWN, VK_SPACE);
    key(WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_EQ(SendMessageW(toggle, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(window.presenter().previewShown());
    EXPECT_EQ(clientSize(), narrow);
    RECT shrunk{};
    GetWindowRect(window.handle(), &shrunk);
    EXPECT_EQ(shrunk.left, placed.left);
    EXPECT_EQ(shrunk.top, placed.top);
    // The panel's controls are hidden, the design's stay where they were.
    for (const ControlLayout& layout : windowLayout()) {
        SCOPED_TRACE(std::string(layout.name));
        if (inPreviewPanel(layout)) {
            EXPECT_FALSE(IsWindowVisible(control(layout.name)));
        } else {
            EXPECT_EQ(placeOf(control(layout.name)), scaled(windowRect(layout), dpi));
        }
    }
    EXPECT_TRUE(IsWindowVisible(toggle));
    EXPECT_FALSE(SettingsFile(m_settingsPath).readBool("General", "Show preview", true));

    // Started again, the window remembers it; a click shows the panel again.
    TfrmMain& again = open();
    EXPECT_EQ(SendMessageW(control("chkPreview"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(clientSize(), narrow);
    click("chkPreview");
    EXPECT_TRUE(again.presenter().previewShown());
    EXPECT_EQ(clientSize(), wide);
    for (const ControlLayout& layout : windowLayout()) {
        if (inPreviewPanel(layout)) {
            EXPECT_TRUE(IsWindowVisible(control(layout.name))) << layout.name;
        }
    }
    EXPECT_TRUE(SettingsFile(m_settingsPath).readBool("General", "Show preview", false));
}

// Previews may finish in any order: the picture always shows the newest
// asked for, and one finished late is dropped.
TEST_F(Win32WindowTest, APreviewFinishedLateNeverReplacesANewerPicture)
{
    const fs::path input = m_root / "pzmap001.dat";
    writeGeneratedMap(input);
    writeSettings("[General]\r\nInput filename=" + input.string() + "\r\nLast Task=2\r\n");
    ManualPreviewRunner* runner = nullptr;
    WindowStart begin = start();
    begin.previewRunner = [&runner](PreviewRunner::Finished finished) {
        auto made = std::make_unique<ManualPreviewRunner>(std::move(finished));
        runner = made.get();
        return made;
    };
    TfrmMain& window = open(std::move(begin));
    ASSERT_NE(runner, nullptr);
    runner->finishAll();
    pump();
    ASSERT_TRUE(window.presenter().previewCurrent());

    moveChance(20);
    moveChance(80);
    ASSERT_EQ(runner->jobs.size(), 2u);
    runner->finish(1); // the newer first
    pump();
    ASSERT_TRUE(window.presenter().previewCurrent());
    const render::Rgb32Image newer = window.previewImage();
    ASSERT_GT(newer.width, 0);
    const std::wstring summary = textOf(control("memoChanges"));

    runner->finish(0); // the older, late
    pump();
    EXPECT_TRUE(window.presenter().previewCurrent());
    EXPECT_EQ(window.previewImage().pixels, newer.pixels);
    EXPECT_EQ(corner(paintedPixels(control("imgPreview")), newer.width, newer.height), newer.pixels);
    EXPECT_EQ(textOf(control("memoChanges")), summary);

    // The older one shows a map of its own, so a picture of it would be seen.
    moveChance(20);
    runner->finishAll();
    pump();
    EXPECT_NE(window.previewImage().pixels, newer.pixels);
}

// The files of a drop from Explorer, as the window receives them.
HDROP dropOf(const std::vector<fs::path>& files)
{
    std::wstring names;
    for (const fs::path& file : files)
        names += file.wstring() + L'\0';
    names += L'\0';
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(Win32WindowTest, AMapFileDroppedOnTheWindowIsTheInput)
{
    const fs::path map = m_root / "dropped.dat";
    writeGeneratedMap(map);
    writeTitleFile(map, "Dropped");
    fs::create_directories(m_root / "folder.dat");
    TfrmMain& window = open();
    EXPECT_NE(GetWindowLongW(window.handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

    struct Case {
        const char* what;
        std::vector<fs::path> files;
        bool taken;
    };
    const Case cases[] = {
        {"a folder", {m_root / "folder.dat"}, false},
        {"two files", {map, map}, false},
        {"a file that is not there", {m_root / "gone.dat"}, false},
        {"one map file", {map}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(c.files)), 0);
        pump();
        EXPECT_EQ(utf8FromWide(textOf(control("edtInput"))) == map.string(), c.taken);
    }
    EXPECT_EQ(utf8FromWide(textOf(control("edtTitle"))), "Dropped");
    EXPECT_EQ(window.presenter().inputName(), map.string());
}

} // namespace
} // namespace rutmire::window::win32
