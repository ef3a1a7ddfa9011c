/*
 * Builds the name and the 200-byte contents of a title file, and turns such a file's bytes back
 * into a UTF-8 title. ReadTitleFile runs the reading path: it derives the name, reads the start of
 * the file, cuts the title at its end byte and only then converts it. Both conversions turn to the
 * system's tables first for a code page other than Windows-1252, and use the table here when those
 * give no result.
 */
#include "title_file.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/map_name.h"
#include "platform/paths.h"

namespace rutmire::mapfile {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five bytes it leaves undefined.
constexpr std::array<char32_t, 32> Cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char encodeCp1252(char32_t c)
{
    // Outside 0x80..0x9F the first 256 code points equal their bytes. Past this test, c < 0xA0 can
    // only mean 0x80..0x9F, which keeps the index below inside the table's 32 entries.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The five undefined bytes stand for the control characters of the same value.
    if (c < 0xA0 && Cp1252High[c - 0x80] == 0)
        return static_cast<char>(c);
    // The position in the table gives the byte: U+20AC is entry 0 and becomes 0x80. U+0080 itself
    // is no entry, so it ends as '?'.
    for (size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] != 0 && Cp1252High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Takes code points below 0x10000 only, which is enough for single bytes and table entries: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string TitleFileName(std::string_view mapName) { return platform::titleFileNameOf(mapName); }

TitleBuffer makeTitleBuffer(std::string_view title8bit)
{
    // The braces zero all 200 bytes, so the copy needs no terminator of its own.
    TitleBuffer buffer{};
    const size_t n = std::min<size_t>(title8bit.size(), TitleMaxBytes);
    std::copy_n(title8bit.begin(), n, buffer.begin());
    return buffer;
}

std::string titleFromFileBytes(std::string_view bytes)
{
    // Without an end byte the whole input is the title.
    size_t end = bytes.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 13 || b == 26 || b == 0) {
            end = i;
            break;
        }
    }
    return std::string(bytes.substr(0, end));
}

std::string utf8ToTitleCodePage(std::string_view utf8) { return utf8ToTitleCodePage(utf8, platform::titleCodePage()); }

std::string titleCodePageToUtf8(std::string_view bytes)
{
    return titleCodePageToUtf8(bytes, platform::titleCodePage());
}

std::string utf8ToTitleCodePage(std::string_view utf8, unsigned codePage)
{
    if (codePage != platform::Windows1252)
        if (std::optional<std::string> bytes = platform::utf8ToSystemCodePage(utf8, codePage))
            return *bytes;
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int extra;
        char32_t c;
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            // A stray continuation byte, or one from F8 up, costs one '?' and one byte.
            out += '?';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        // j stops at the first byte that does not continue the character, and that byte is then
        // read afresh: E2 82 41 gives '?' and 'A'.
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        }
        // An overlong form (a character written with more bytes than it
        // needs, such as C0 80 for a zero byte), a surrogate half or a value
        // beyond U+10FFFF is malformed too.
        constexpr char32_t shortestFrom[] = {0, 0x80, 0x800, 0x10000};
        // A sequence refused here has all its bytes, so j is past them and ED A0 80, a surrogate
        // half, gives one '?', not three.
        if (valid && (c < shortestFrom[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            valid = false;
        out += valid ? encodeCp1252(c) : '?';
        i = valid ? j : std::max(j, i + 1);
    }
    return out;
}

std::string titleCodePageToUtf8(std::string_view bytes, unsigned codePage)
{
    if (codePage != platform::Windows1252)
        if (std::optional<std::string> utf8 = platform::systemCodePageToUtf8(bytes, codePage))
            return *utf8;
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, a byte from 0x80 up would otherwise widen to a huge code point.
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        // Undefined bytes keep their value, as in encodeCp1252, so every byte survives the way to
        // UTF-8 and back through this table.
        if (b >= 0x80 && b < 0xA0)
            c = Cp1252High[b - 0x80] != 0 ? Cp1252High[b - 0x80] : b;
        appendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> ReadTitleFile(const std::filesystem::path& mapName, std::string* note)
{
    const std::string titleName = TitleFileName(platform::utf8FromPath(mapName));
    // A missing title file is the common case and says nothing; one that is
    // there but cannot be read counts as missing too: the caller keeps the
    // title it has, and learns why.
    if (!platform::nameKind(platform::pathFromUtf8(titleName)))
        return std::nullopt;
    try {
        // A file that vanishes after the look above fails here and does set the note.
        const platform::FileStart start = platform::readFileStart(platform::pathFromUtf8(titleName), TitleReadLimit);
        return titleCodePageToUtf8(titleFromFileBytes(start.bytes));
    } catch (const platform::FileError& e) {
        if (note)
            *note = "The title file \"" + titleName + "\" was not read: " + e.what();
        return std::nullopt;
    }
}

} // namespace rutmire::mapfile
