/*
 * Fits the text of a batch to the width of the output: one line per map, a closing count with the
 * names that failed, and a progress bar redrawn in place. Widths are counted in UTF-8 characters,
 * not bytes, and cuts fall where a character starts, so columnsOf and byteAtColumn must agree on
 * what a character is. The bar leaves the cursor on its own line, so it has to be cleared before
 * anything else is printed.
 */
#include "batch_text.h"

#include <algorithm>
#include <iostream>

#include "platform/terminal.h"

namespace rutmire::cli {

namespace {

// The byte where the character `column` characters into `text` starts.
size_t byteAtColumn(std::string_view text, size_t column)
{
    size_t at = 0;
    // Only a byte that starts a character reaches the count: in "aéb", column 2 is byte 3, as é
    // takes two bytes. A text with too few characters gives its size.
    for (size_t seen = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == column)
            break;
    return at;
}

// `text` cut to `columns` columns, "..." at its end where cut.
std::string cutToWidth(std::string_view text, size_t columns)
{
    if (columnsOf(text) <= columns)
        return std::string(text);
    // Without this, columns - 3 would wrap around for widths below 3.
    if (columns <= 3)
        return std::string(columns, '.');
    return std::string(text.substr(0, byteAtColumn(text, columns - 3))) + "...";
}

// `text` in lines of at most `columns` columns, broken at its spaces; a word
// wider than a line is cut.
std::vector<std::string> wrapped(std::string_view text, size_t columns)
{
    std::vector<std::string> lines;
    std::string line;
    // The end of the text counts as a last space, so the final word is taken too and the loop then
    // ends. At 4 columns "a bb ccc" gives "a bb" and "ccc"; an empty text gives no lines.
    for (size_t at = 0; at <= text.size();) {
        const size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        if (!line.empty() && columnsOf(line) + 1 + columnsOf(word) > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + cutToWidth(word, columns);
        at = space + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

// Told by the stream's address, so a string stream or a file gets no bar and the default width
// even when standard output is a terminal.
bool isTerminal(const std::ostream& out) { return &out == &std::cout && platform::standardOutputIsTerminal(); }

size_t lineWidth(const std::ostream& out)
{
    constexpr size_t Default = 80;
    if (!isTerminal(out))
        return Default;
    return static_cast<size_t>(platform::terminalColumns().value_or(static_cast<int>(Default)));
}

size_t columnsOf(std::string_view text)
{
    // UTF-8 bytes of the form 10xxxxxx continue a character and are not counted.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string elidedInTheMiddle(std::string_view text, size_t columns)
{
    const size_t length = columnsOf(text);
    if (length <= columns)
        return std::string(text);
    if (columns <= 3)
        return std::string(columns, '.');
    // An odd column goes to the head: 10 columns leave 7 beside the dots, 4 for the start and 3
    // for the end.
    const size_t tail = (columns - 3) / 2;
    const size_t head = columns - 3 - tail;
    return std::string(text.substr(0, byteAtColumn(text, head))) + "..." +
           std::string(text.substr(byteAtColumn(text, length - tail)));
}

std::string batchLine(const std::string& lead, const std::string& name, const std::string& seed,
                      const std::string& rest, size_t width)
{
    constexpr size_t FewestNameColumns = 16;
    const size_t fixed = columnsOf(lead) + columnsOf(seed);
    const size_t restColumns = rest.empty() ? 0 : 2 + columnsOf(rest);
    // Stops at 0 rather than wrapping when the fixed parts alone fill the line. At width 80 with
    // 26 fixed columns, a rest of 20 takes 22 with its gap and leaves the name 32.
    const size_t nameRoom = width > fixed + restColumns ? width - fixed - restColumns : 0;
    if (columnsOf(name) <= nameRoom || nameRoom >= FewestNameColumns)
        return lead + elidedInTheMiddle(name, nameRoom) + seed + (rest.empty() ? "" : "  " + rest);
    // The name would get under 16 columns, so the rest moves to indented lines below. Both keep at
    // least 16 columns, even if a narrow width is then exceeded.
    std::string line =
        lead + elidedInTheMiddle(name, std::max(FewestNameColumns, width > fixed ? width - fixed : 0)) + seed;
    const std::string indent(columnsOf(lead), ' ');
    for (const std::string& part : wrapped(rest, width > indent.size() + 16 ? width - indent.size() : 16))
        line += "\n" + indent + part;
    return line;
}

std::string closingLine(size_t done, const std::vector<std::string>& failedNames, size_t width)
{
    constexpr size_t NameColumns = 24;
    std::string line = std::to_string(done) + " done, " + std::to_string(failedNames.size()) + " failed";
    for (size_t i = 0; i < failedNames.size(); ++i) {
        // Measured together with the count that would follow it, so that stopping at the next name
        // still leaves a line that was found to fit.
        const std::string next = line + (i == 0 ? ": " : ", ") + elidedInTheMiddle(failedNames[i], NameColumns);
        const size_t after = failedNames.size() - i - 1;
        const std::string more = after == 0 ? "" : " and " + std::to_string(after) + " more";
        // The first name always, as the line has room for it at 80 columns.
        if (i > 0 && columnsOf(next + more) > width)
            return line + " and " + std::to_string(failedNames.size() - i) + " more";
        line = next;
    }
    return line;
}

void ProgressBar::draw(size_t done)
{
    if (!m_shown)
        return;
    constexpr size_t Width = 30;
    // An empty batch shows a full bar instead of dividing by zero; 1 of 4 fills 7 of 30. done must
    // not exceed the total, or the count of dots would wrap around.
    const size_t filled = m_total == 0 ? Width : done * Width / m_total;
    m_out << "\r[" << std::string(filled, '#') << std::string(Width - filled, '.') << "] " << done << "/" << m_total
          << std::flush;
}

void ProgressBar::clear()
{
    if (m_shown)
        m_out << "\r\033[K";
}

} // namespace rutmire::cli
