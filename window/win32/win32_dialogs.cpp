#include "win32_dialogs.h"

#include <commdlg.h>

#include <string_view>
#include <vector>

#include "window/win32/wide_text.h"
#include "window/window_texts.h"

namespace rutmire::window::win32 {

namespace {

int showBox(HWND owner, const std::string& text, const char* title, UINT style)
{
    return MessageBoxW(owner, wideWithLineBreaks(text).c_str(), wideFromUtf8(title).c_str(),
                       style | MB_APPLMODAL | MB_SETFOREGROUND);
}

// The filter as the dialogs take it: the name shown, then the pattern, each
// ended by a zero, and a zero after the last pair.
std::wstring dataFileFilter()
{
    std::wstring filter = wideFromUtf8(DataFileFilterName);
    filter += L'\0';
    filter += wideFromUtf8(DataFilePattern);
    filter += L'\0';
    return filter;
}

// Long names are allowed: the buffer holds the longest name Windows accepts.
constexpr DWORD NameBufferLength = 32768;

std::optional<std::string> runFileDialog(HWND owner, const std::string& fileName, const char* title, bool save)
{
    const std::wstring filter = dataFileFilter();
    const std::wstring dialogTitle = wideFromUtf8(title);
    std::vector<wchar_t> name(NameBufferLength, L'\0');
    const std::wstring start = wideFromUtf8(fileName);
    if (start.size() < NameBufferLength)
        std::copy(start.begin(), start.end(), name.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = NameBufferLength;
    dialog.lpstrTitle = dialogTitle.c_str();
    // A map saved as "muddy" is "muddy.dat", as the game lists it.
    dialog.lpstrDefExt = save ? L"dat" : nullptr;
    // The run asks before it replaces a map, so the save dialog does not ask too.
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER |
                   (save ? OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST);

    BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
        // A field's text the dialog cannot start from (a folder that is
        // gone, a character no name may hold): start without it.
        name.assign(NameBufferLength, L'\0');
        chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    }
    if (!chosen)
        return std::nullopt;
    return utf8FromWide(name.data());
}

} // namespace

void Win32Dialogs::showWarning(const std::string& text)
{
    showBox(m_owner, text, WarningBoxTitle, MB_OK | MB_ICONWARNING);
}

bool Win32Dialogs::askYesNo(const std::string& text)
{
    return showBox(m_owner, text, ConfirmBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32Dialogs::showInformation(const std::string& text)
{
    showBox(m_owner, text, InformationBoxTitle, MB_OK | MB_ICONINFORMATION);
}

std::optional<std::string> Win32Dialogs::chooseInputMap(const std::string& fileName)
{
    return runFileDialog(m_owner, fileName, InputDialogTitle, false);
}

std::optional<std::string> Win32Dialogs::chooseOutputMap(const std::string& fileName)
{
    return runFileDialog(m_owner, fileName, OutputDialogTitle, true);
}

} // namespace rutmire::window::win32
