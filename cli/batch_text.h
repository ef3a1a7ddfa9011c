// What a batch prints for reading: its lines fitted to the terminal's width
// (names elided in the middle, what follows a seed wrapped under the name),
// the closing line and the progress bar.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rutmire::cli {

// The bar only where a designer watches: on the process's own output, when
// that is a terminal.
bool isTerminal(const std::ostream& out);

// The width the batch's lines fit in: the terminal's, or 80 columns where
// the output goes to a file or a pipe (or the terminal does not tell).
size_t lineWidth(const std::ostream& out);

// Columns of UTF-8 text, one a character (names are rarely wider).
size_t columnsOf(std::string_view text);

// `text` in at most `columns` columns: its start and its end, where a name
// tells itself apart ("pzmap-normandy-...-v2.dat"), with "..." between.
std::string elidedInTheMiddle(std::string_view text, size_t columns);

// One map's line: "[ 3/20] done    pzmap003.dat  seed 42  changed ...",
// within `width`. The name gives way first, in its middle, down to a few
// columns; what follows the seed then goes on lines of its own, indented
// under the name, so that none of it is lost.
std::string batchLine(const std::string& lead, const std::string& name, const std::string& seed,
                      const std::string& rest, size_t width);

// The closing line, naming the failed maps as far as the width allows,
// each name in at most 24 columns: "197 done, 3 failed: a.dat, b.dat and 1
// more". Each failed map's line says which it is in full.
std::string closingLine(size_t done, const std::vector<std::string>& failedNames, size_t width);

// A bar of `width` cells, "[#####.....]  17/200", redrawn in place.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool shown, size_t total) : m_out(out), m_shown(shown), m_total(total) {}
    void draw(size_t done);
    // Clears the bar's line before a line of text is printed.
    void clear();

private:
    std::ostream& m_out;
    bool m_shown;
    size_t m_total;
};

} // namespace rutmire::cli
