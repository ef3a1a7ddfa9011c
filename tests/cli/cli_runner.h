// A temporary folder and runCli with string streams, for the tests of the
// render verb and of batch runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace rutmire::cli::testing {

// Runs the command line inside the test process, with string streams in place of standard output
// and error, in a fixture that owns a folder for the files it makes.
inline std::string sampleMap() { return std::string(RUTMIRE_SOURCE_DIR) + "/samples/pzmap001.dat"; }

// A file's bytes, whole.
inline constexpr auto& bytesOf = rutmire::testing::readBytes;

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, size_t count)
{
    // `count` must not pass bytes.size(); a smaller one leaves a truncated file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

struct CliRunner : ::testing::Test {
    int cli(const std::vector<std::string>& args)
    {
        // Emptied before each run, so the texts belong to the latest call alone.
        out.str("");
        err.str("");
        return runCli(args, out, err);
    }
    std::string file(const std::string& name) const { return temp.file(name); }

    // Declared before `folder`, whose initializer reads it.
    rutmire::testing::TempFolder temp{"rutmire-cli"};
    const std::filesystem::path folder = temp.path();
    std::ostringstream out;
    std::ostringstream err;
};

} // namespace rutmire::cli::testing
