// Windows' own boxes and file dialogs as rutmire.exe shows them: each box's
// title, text and buttons, and each file dialog's title, filter, starting
// name and answer. A timer of the test's thread, which the boxes' own
// message loops run, finds the box once it is up and answers it.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dlgs.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "support/temp_folder.h"
#include "window/win32/wide_text.h"
#include "window/win32/win32_dialogs.h"
#include "window/window_texts.h"

namespace rutmire::window::win32 {

namespace {

namespace fs = std::filesystem;

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// What a box showed, as the test's answer found it.
struct SeenBox {
    std::string title;
    std::string texts; // every static text and button caption, one a line
    HWND box = nullptr;
};

BOOL CALLBACK collectText(HWND child, LPARAM into)
{
    auto& texts = *reinterpret_cast<std::string*>(into);
    if (IsWindowVisible(child))
        texts += utf8FromWide(textOf(child)) + "\n";
    return TRUE;
}

// Answers the first dialog box of this thread that comes up.
class BoxAnswer {
public:
    explicit BoxAnswer(std::function<void(SeenBox&)> answer)
    {
        s_answer = std::move(answer);
        s_seen = {};
        s_ticks = 0;
        m_timer = SetTimer(nullptr, 0, 50, tick);
    }
    ~BoxAnswer() { KillTimer(nullptr, m_timer); }
    const SeenBox& seen() const { return s_seen; }

private:
    static BOOL CALLBACK findBox(HWND window, LPARAM found)
    {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
        if (!box || !s_answer) {
            // A box that never comes would not block the call; this only
            // stops a box that nobody answers from waiting for ever.
            if (++s_ticks > 200 && box)
                PostMessageW(box, WM_CLOSE, 0, 0);
            return;
        }
        s_seen.box = box;
        s_seen.title = utf8FromWide(textOf(box));
        EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&s_seen.texts));
        std::exchange(s_answer, {})(s_seen);
    }

    static inline std::function<void(SeenBox&)> s_answer;
    static inline SeenBox s_seen;
    static inline int s_ticks = 0;
    UINT_PTR m_timer = 0;
};

void press(HWND box, int button) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

TEST(Win32DialogsTest, BoxesShowTheirTitlesTextsAndButtons)
{
    Win32Dialogs dialogs;
    struct Case {
        const char* what;
        std::function<bool()> show;
        int answer;
        bool expected;
        const char* title;
        const char* buttons;
    };
    const Case cases[] = {
        {"warning",
         [&] {
             dialogs.showWarning("First line\rSecond line");
             return true;
         },
         IDOK, true, WarningBoxTitle, "OK"},
        {"confirmation, Yes", [&] { return dialogs.askYesNo("Replace it?"); }, IDYES, true, ConfirmBoxTitle, "&Yes"},
        {"confirmation, No", [&] { return dialogs.askYesNo("Replace it?"); }, IDNO, false, ConfirmBoxTitle, "&No"},
        {"information",
         [&] {
             dialogs.showInformation("Done!\r\rSeed: 7");
             return true;
         },
         IDOK, true, InformationBoxTitle, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxAnswer answer([&](SeenBox& box) { press(box.box, c.answer); });
        EXPECT_EQ(c.show(), c.expected);
        EXPECT_EQ(answer.seen().title, c.title);
        EXPECT_NE(answer.seen().texts.find(c.buttons), std::string::npos) << answer.seen().texts;
    }
    // Paragraphs separated by carriage returns show as lines of their own.
    BoxAnswer answer([&](SeenBox& box) { press(box.box, IDOK); });
    dialogs.showWarning("First line\rSecond line");
    EXPECT_NE(answer.seen().texts.find("First line\r\nSecond line"), std::string::npos) << answer.seen().texts;
}

TEST(Win32DialogsTest, FileDialogsShowTheirTitlesAndFilterAndAnswerWithTheName)
{
    rutmire::testing::TempFolder folder{"rutmire-dialogs"};
    const fs::path map = folder.path() / "pzmap001.dat";
    {
        std::ofstream(map) << "map";
    }
    Win32Dialogs dialogs;

    struct Seen {
        std::string title;
        std::string filter;
        std::string fileName;
        bool readOnlyShown = true;
    };
    // Reads the dialog, then puts `name` into its file name field and presses
    // Open or Save; an empty name presses Cancel.
    const auto answerWith = [](Seen& seen, const std::wstring& name) {
        return [&seen, name](SeenBox& box) {
            seen.title = box.title;
            seen.filter = utf8FromWide(textOf(GetDlgItem(box.box, cmb1)));
            HWND field = GetDlgItem(box.box, cmb13);
            if (!field)
                field = GetDlgItem(box.box, edt1);
            seen.fileName = utf8FromWide(textOf(field));
            const HWND readOnly = GetDlgItem(box.box, chx1);
            seen.readOnlyShown = readOnly && IsWindowVisible(readOnly);
            if (name.empty()) {
                press(box.box, IDCANCEL);
                return;
            }
            SetWindowTextW(field, name.c_str());
            press(box.box, IDOK);
        };
    };

    Seen open;
    {
        BoxAnswer answer(answerWith(open, map.wstring()));
        EXPECT_EQ(dialogs.chooseInputMap("start.dat"), std::optional<std::string>(map.string()));
    }
    EXPECT_EQ(open.title, InputDialogTitle);
    EXPECT_EQ(open.filter.rfind(DataFileFilterName, 0), 0u) << open.filter;
    EXPECT_EQ(open.fileName, "start.dat");
    EXPECT_FALSE(open.readOnlyShown);

    Seen save;
    const fs::path output = folder.path() / "pzmap999.dat";
    {
        BoxAnswer answer(answerWith(save, output.wstring()));
        EXPECT_EQ(dialogs.chooseOutputMap(output.string()), std::optional<std::string>(output.string()));
    }
    EXPECT_EQ(save.title, OutputDialogTitle);
    EXPECT_EQ(save.filter.rfind(DataFileFilterName, 0), 0u) << save.filter;
    EXPECT_EQ(save.fileName, "pzmap999.dat");
    EXPECT_FALSE(save.readOnlyShown);

    // A name typed without an extension is saved as a map.
    Seen bare;
    {
        BoxAnswer answer(answerWith(bare, (folder.path() / "muddy").wstring()));
        EXPECT_EQ(dialogs.chooseOutputMap(output.string()),
                  std::optional<std::string>((folder.path() / "muddy.dat").string()));
    }

    Seen cancelled;
    {
        BoxAnswer answer(answerWith(cancelled, L""));
        EXPECT_EQ(dialogs.chooseInputMap(map.string()), std::nullopt);
    }
    EXPECT_EQ(cancelled.title, InputDialogTitle);
}

} // namespace
} // namespace rutmire::window::win32
