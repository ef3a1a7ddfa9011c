// The input and output maps' names and the map's title, as the fields,
// the file dialogs and a dropped file give them; a new input's title is
// read from its title file.
#include "main_presenter.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

#include "mapfile/title_file.h"
#include "platform/paths.h"
#include "window/dialogs.h"

namespace rutmire::window {

namespace {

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

} // namespace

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

} // namespace rutmire::window
