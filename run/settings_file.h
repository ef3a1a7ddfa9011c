// The settings file: a small INI file of our own with the Windows profile
// rules. Sections and keys match without regard to ASCII case; an existing
// key keeps its spelling when written; other sections, keys and comment lines
// stay where they are, and so does a UTF-8 byte-order mark at the start.
// Every write stores the whole file at once (beside it under a temporary name
// of its own, then renamed over it), with CRLF line ends, and any number of
// keys in one write.
//
// Every value written reads back as it was written: a value with blanks at
// either end, or in quotes, is stored in a pair of quotes; one that no line
// can hold (a line break, a zero byte) is not stored, and its key keeps what
// it held. Nothing written can read back as another key or section.
//
// Only a regular file of at most SettingsFileLimit bytes is read; anything
// else there (a pipe, a folder, a file too large or one that cannot be read)
// reads as the defaults, with a note. Such a file is never written over: what
// it holds could not be kept. Nor is a write made that would take the file
// past the limit, so that it stays readable.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rutmire::run {

// Far more than any settings file of ours holds; a larger file is not ours
// (or is damaged) and is not read into memory.
inline constexpr size_t SettingsFileLimit = size_t{1} << 20;

// "Unable to write to <path>".
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Receives a note on a settings file that cannot be used, once per distinct
// note and object: every value is read from the file anew.
using SettingsNotes = std::function<void(const std::string&)>;

// Where the settings are written, and where they are read from while that
// file does not exist yet. The two differ when a settings file beside the
// executable can be read but not written: the first write then takes its
// lines to the user's own file, which is read from then on. `file` is empty
// when there is nowhere to write (the user has no home folder): the values
// are read from `readFrom`, if anything, and nothing is saved.
struct SettingsPlace {
    std::filesystem::path file;
    std::filesystem::path readFrom;
    bool operator==(const SettingsPlace&) const = default;
};

// One key's new value.
struct SettingsValue {
    std::string section;
    std::string key;
    std::string value;
};

struct SettingsKey {
    std::string section;
    std::string key;
};

// What a write did not store.
struct SettingsSave {
    enum class Outcome {
        // The file holds every value that could be stored.
        Saved,
        // Nothing was written: there is no place to write (SettingsPlace::file
        // is empty).
        NoPlace,
        // Nothing was written: the file would have grown past
        // SettingsFileLimit. It stays as it was.
        TooLarge,
    };
    Outcome outcome = Outcome::Saved;
    // The keys whose values no line can hold so that they read back as they
    // are (a line break, a zero byte), and names no line can hold; each key
    // keeps what it held.
    std::vector<SettingsKey> notStored;
};

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path, SettingsNotes notes = {});
    explicit SettingsFile(SettingsPlace place, SettingsNotes notes = {});

    // The file written; empty when there is none.
    const std::filesystem::path& path() const { return m_path; }

    // Each read looks at the file as it now stands; a missing file, section
    // or key gives the default.
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Decimal, with an optional sign (or hexadecimal after "0x"); anything
    // else gives the default.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // True for any non-zero number.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Stores every value in one write of the file; a value that cannot be
    // stored is left out, and so is everything when the file cannot be
    // written whole within the limit (the result says which). Throws
    // SettingsWriteError when the write fails, and when the file is there but
    // could not be read; nothing is written then.
    SettingsSave write(std::span<const SettingsValue> values);
    // One key, as write.
    SettingsSave writeString(std::string_view section, std::string_view key, std::string_view value);
    SettingsSave writeInteger(std::string_view section, std::string_view key, int value);
    SettingsSave writeBool(std::string_view section, std::string_view key, bool value);

private:
    struct Contents;

    // The file written once it exists, else the one read from in its stead.
    std::filesystem::path source() const;
    Contents load(const std::filesystem::path& from) const;
    void note(const std::string& text) const;

    std::filesystem::path m_path;
    std::filesystem::path m_readFrom;
    SettingsNotes m_notes;
    // The notes given so far. One object serves one thread at a time; the
    // file itself may be shared by any number of them.
    mutable std::set<std::string> m_noted;
};

} // namespace rutmire::run
