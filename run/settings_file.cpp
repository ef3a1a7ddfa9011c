#include "settings_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::run {

namespace fs = std::filesystem;

namespace {

// Some editors put one before the first line; it is no part of the first
// section's name.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Only a name that leads nowhere is a missing file; a name that cannot be
// looked at is a problem to report.
bool nothingAt(const fs::path& path)
{
    // The error_code form does not throw. A failed look, such as a folder that may not be
    // searched, gives a type other than not_found, so the path counts as occupied.
    std::error_code ec;
    return fs::status(path, ec).type() == fs::file_type::not_found;
}

// The result is a view into the caller's text and lives no longer than it. Text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "[name]" gives name; anything else nullopt.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // What follows the first ']' is ignored: "[ Run ] x" gives "Run". "[]" gives an empty name,
    // which still counts as a header and so ends the section before it.
    return trimmed(line.substr(1, close - 1));
}

// Both views point into the line given to keyLine, so they must be used before that line is
// changed or freed.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// "key = value" gives both trimmed; comments and other lines give nullopt.
std::optional<KeyLine> keyLine(std::string_view line)
{
    const std::string_view t = trimmed(line);
    // A ';' marks a comment only at the start of a line; "a=1 ; b" has the value "1 ; b".
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    // The first '=' divides the line, so a value may hold more of them: "a=b=c" gives "a" and
    // "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

// Takes off one matching pair of quotes, after the trimming, so blanks inside the quotes survive.
// The size check keeps a lone quote mark from being taken as both ends of a pair.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<int> parseInteger(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // Something must follow the prefix: "0x" alone stays decimal and is rejected at the 'x'. The
    // sign is already gone here, so "-0x10" gives -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up, so "12abc" is no number rather than 12. A value too large
    // for long long ends here as well.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    // The check comes after the sign is applied, so "-2147483648" passes while "2147483648" and
    // "0xFFFFFFFF" do not.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// Trimmed and unquoted, as a value is read from what follows its '='.
std::string_view valueRead(std::string_view text) { return unquoted(trimmed(text)); }

// What ends a line for some reader of such files: CR and LF each end one on
// Windows, and a zero byte ends the text there.
bool breaksLine(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

// The blanks a reader may trim from either end of a value: ours, and those
// of Windows' readers (which count Ctrl-Z, the old end-of-file mark, too).
bool edgeBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

// The value as its line holds it after the '=': in a pair of quotes when it
// has blanks at either end or is quoted itself, as the reader removes one
// pair. Nullopt for a value no line can hold.
std::optional<std::string> storedValue(std::string_view value)
{
    if (breaksLine(value))
        return std::nullopt;
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    const bool blankEnds = !value.empty() && (edgeBlank(value.front()) || edgeBlank(value.back()));
    std::string stored = quoted || blankEnds ? "\"" + std::string(value) + "\"" : std::string(value);
    if (valueRead(stored) != value)
        return std::nullopt;
    return stored;
}

// Whether a name can stand in its line and be read back as itself alone.
// Our names are the program's own, never the user's text; this holds that.
bool storableName(std::string_view name)
{
    if (name.empty() || edgeBlank(name.front()) || edgeBlank(name.back()) || trimmed(name) != name)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool storableSection(std::string_view section) { return storableName(section) && section.find(']') == section.npos; }

bool storableKey(std::string_view key)
{
    return storableName(key) && key.find('=') == key.npos && key.front() != ';' && key.front() != '[';
}

// Puts "key=stored" into the lines: in place of the key's line, keeping the
// key's spelling; else after the last line of its section that is not blank;
// else in a new section at the end.
void place(std::vector<std::string>& lines, std::string_view section, std::string_view key, const std::string& stored)
{
    std::optional<size_t> sectionLine;
    std::optional<size_t> keyAt;
    size_t lastOfSection = 0;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (inSection)
                break;
            inSection = platform::sameIgnoringAsciiCase(*name, section);
            if (inSection) {
                sectionLine = i;
                lastOfSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(lines[i]).empty())
            lastOfSection = i;
        if (const auto entry = keyLine(lines[i]); entry && platform::sameIgnoringAsciiCase(entry->key, key) && !keyAt)
            keyAt = i;
    }

    if (keyAt) {
        const std::string spelled(keyLine(lines[*keyAt])->key);
        lines[*keyAt] = spelled + "=" + stored;
    } else if (sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastOfSection + 1), std::string(key) + "=" + stored);
    } else {
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + stored);
    }
}

} // namespace

// What load() found. The state tells apart two reasons for having no lines: after Missing a write
// may create the file, after Unreadable it must not replace it. The mark is kept as a flag because
// it is cut from the first line and has to be put back on writing.
struct SettingsFile::Contents {
    enum class State { Read, Missing, Unreadable };
    State state = State::Missing;
    bool byteOrderMark = false;
    std::vector<std::string> lines;
};

SettingsFile::SettingsFile(fs::path path, SettingsNotes notes)
    : SettingsFile(SettingsPlace{path, path}, std::move(notes))
{}

SettingsFile::SettingsFile(SettingsPlace place, SettingsNotes notes)
    : m_path(std::move(place.file))
    , m_readFrom(place.readFrom.empty() ? m_path : std::move(place.readFrom))
    , m_notes(std::move(notes))
{}

fs::path SettingsFile::source() const
{
    // Once the file written exists (written by us or by another copy of the
    // program), it holds the newer values.
    if (m_readFrom == m_path || (!m_path.empty() && !nothingAt(m_path)))
        return m_path;
    return m_readFrom;
}

void SettingsFile::note(const std::string& text) const
{
    // insert().second is false for a text given before, which is what limits each note to once per
    // object.
    if (m_notes && m_noted.insert(text).second)
        m_notes(text);
}

SettingsFile::Contents SettingsFile::load(const fs::path& from) const
{
    Contents contents;
    if (from.empty())
        return contents;
    platform::FileStart start;
    try {
        start = platform::readFileStart(from, SettingsFileLimit);
    } catch (const platform::FileError& e) {
        if (nothingAt(from))
            return contents;
        note(platform::utf8FromPath(from) + ": " + e.what() + "; using the default settings");
        contents.state = Contents::State::Unreadable;
        return contents;
    }
    if (!start.whole) {
        note(platform::utf8FromPath(from) + ": it is larger than 1 MiB; using the default settings");
        contents.state = Contents::State::Unreadable;
        return contents;
    }

    contents.state = Contents::State::Read;
    std::string_view bytes = start.bytes;
    if (bytes.starts_with(ByteOrderMark)) {
        contents.byteOrderMark = true;
        bytes.remove_prefix(ByteOrderMark.size());
    }
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        contents.lines.emplace_back(line);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return contents;
}

std::string SettingsFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    bool inSection = false;
    for (const std::string& line : load(source()).lines) {
        if (const auto name = sectionName(line)) {
            inSection = platform::sameIgnoringAsciiCase(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = keyLine(line); entry && platform::sameIgnoringAsciiCase(entry->key, key))
            return std::string(valueRead(entry->value));
    }
    return std::string(fallback);
}

// Text that is no integer gives the fallback just as a missing key does.
int SettingsFile::readInteger(std::string_view section, std::string_view key, int fallback) const
{
    const std::string text = readString(section, key, "");
    return parseInteger(text).value_or(fallback);
}

// Words are not understood: "true" or "yes" is no number and gives the fallback.
bool SettingsFile::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

SettingsSave SettingsFile::write(std::span<const SettingsValue> values)
{
    SettingsSave save;
    struct Line {
        const SettingsValue* value;
        std::string stored;
    };
    std::vector<Line> stored;
    for (const SettingsValue& value : values) {
        std::optional<std::string> text = storedValue(value.value);
        if (text && storableSection(value.section) && storableKey(value.key))
            stored.push_back({&value, std::move(*text)});
        else
            save.notStored.push_back({value.section, value.key});
    }
    if (m_path.empty()) {
        save.outcome = SettingsSave::Outcome::NoPlace;
        return save;
    }
    if (stored.empty())
        return save;

    const fs::path from = source();
    Contents base = load(from);
    const std::string failure = "Unable to write to " + platform::utf8FromPath(m_path);
    if (base.state == Contents::State::Unreadable) {
        // Values built on the defaults would take the place of everything
        // the file holds. A file read in its stead is left alone anyway, so
        // the new one can start empty.
        if (from == m_path) {
            note(platform::utf8FromPath(m_path) + ": not written, since it could not be read");
            throw SettingsWriteError(failure);
        }
        base = Contents{};
    }
    std::vector<std::string>& lines = base.lines;
    for (const Line& line : stored)
        place(lines, line.value->section, line.value->key, line.stored);

    std::string text = base.byteOrderMark ? std::string(ByteOrderMark) : std::string();
    for (const std::string& line : lines)
        text += line + "\r\n";
    if (text.size() > SettingsFileLimit) {
        note(platform::utf8FromPath(m_path) + ": not written, since it would grow larger than 1 MiB");
        save.outcome = SettingsSave::Outcome::TooLarge;
        return save;
    }

    try {
        platform::ReplacementFile file(m_path);
        file.stream() << text;
        file.commit();
    } catch (const platform::FileError& e) {
        note(platform::utf8FromPath(m_path) + ": " + e.what());
        throw SettingsWriteError(failure);
    }
    return save;
}

SettingsSave SettingsFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const SettingsValue one{std::string(section), std::string(key), std::string(value)};
    return write(std::span(&one, 1));
}

SettingsSave SettingsFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    return writeString(section, key, std::to_string(value));
}

SettingsSave SettingsFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

} // namespace rutmire::run
