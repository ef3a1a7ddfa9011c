// What the tests of the settings file start from: a folder of their own with
// the settings file's name in it, and the notes the file gives kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/settings_file.h"
#include "support/temp_folder.h"

namespace rutmire::testing {

struct SettingsFixture : ::testing::Test {
    TempFolder folder;
    std::filesystem::path path = folder.path() / "rutmire.cfg";
    std::vector<std::string> notes;
    run::SettingsNotes keepNotes()
    {
        return [this](const std::string& note) { notes.push_back(note); };
    }
};

} // namespace rutmire::testing
