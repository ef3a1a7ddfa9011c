// What the presenter's tests and the window's tests start from: a folder of
// their own with a settings file and a home folder, the install folders
// looked for there only, the scripted dialogs, and maps and title files made
// by our own generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scripted_dialogs.h"
#include "mapgen/map_generator.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "window/main_presenter.h"

namespace rutmire::window::testing {

namespace fs = std::filesystem;

// A file's bytes, whole, as the presenter's files hold them.
inline constexpr auto& readBytes = rutmire::testing::readText;

inline void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A title file as the game keeps it: the title, then zero bytes up to 200.
inline void writeTitleFile(const fs::path& map, const std::string& title)
{
    fs::path name = map;
    name.replace_extension(".cmt");
    std::string bytes = title;
    bytes.resize(200, '\0');
    writeBytes(name, bytes);
}

// A map whose sections no task looks at: every run of it is a copy.
inline void writeSmallMap(const fs::path& path)
{
    mapgen::MapBuilder builder;
    builder.addSection(1, std::vector<uint8_t>(64, 7)).addSection(40, std::vector<uint8_t>(300, 1), 1);
    builder.writeTo(path);
}

inline void writeGeneratedMap(const fs::path& path)
{
    mapgen::MapGenOptions options;
    options.seed = 5;
    mapgen::writeFileSafely(path, mapgen::GenerateMap(options));
}

inline const ShownBox Done{BoxKind::Information, "Done!"};

// The boxes with each Done box cut to its first line, "Done!", for the tests
// that look only at which boxes came; what a Done box says under it is tested
// on its own.
inline std::vector<ShownBox> doneCut(std::vector<ShownBox> boxes)
{
    for (ShownBox& box : boxes)
        if (box.kind == BoxKind::Information && box.text.rfind("Done!\r\r", 0) == 0)
            box.text = "Done!";
    return boxes;
}
inline ShownBox doneCut(const ShownBox& box) { return doneCut(std::vector<ShownBox>{box})[0]; }

class WindowStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "home");
        m_settingsPath = m_root / "rutmire.cfg";
    }

    InstallEnvironment install() const
    {
        InstallEnvironment env;
        env.windowsDrives = false;
        env.home = (m_root / "home").string();
        env.winePrefix = (m_root / "wine").string();
        return env;
    }

    WindowStart start(std::vector<std::string> arguments = {})
    {
        WindowStart start;
        start.settings = {m_settingsPath, m_settingsPath};
        start.settingsNotes = [this](const std::string& note) { m_settingsNotes.push_back(note); };
        start.arguments = std::move(arguments);
        start.install = install();
        return start;
    }

    void writeSettings(const std::string& text) const { writeBytes(m_settingsPath, text); }

    rutmire::testing::TempFolder m_temp{"rutmire-window"};
    fs::path m_root = m_temp.path();
    fs::path m_settingsPath;
    std::vector<std::string> m_settingsNotes;
    ScriptedDialogs m_dialogs;
};

} // namespace rutmire::window::testing
