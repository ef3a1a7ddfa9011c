// The settings file: a small INI file of our own with the Windows profile
// rules. Sections and keys match without regard to ASCII case; an existing
// key keeps its spelling when written; other sections, keys and comment lines
// stay where they are. Every write stores the whole file at once (beside it
// under a temporary name, then renamed over it), with CRLF line ends.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rutmire::app {

// "Unable to write to <path>".
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // Each read looks at the file as it now stands; a missing file, section
    // or key gives the default.
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Decimal, with an optional sign (or hexadecimal after "0x"); anything
    // else gives the default.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // True for any non-zero number.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Each write stores the file at once. Throws SettingsWriteError.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    std::vector<std::string> loadLines() const;
    std::filesystem::path m_path;
};

} // namespace rutmire::app
