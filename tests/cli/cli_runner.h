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

namespace rutmire::cli::testing {

inline std::string sampleMap() { return std::string(RUTMIRE_SOURCE_DIR) + "/samples/pzmap001.dat"; }

inline std::vector<uint8_t> bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, size_t count)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

struct CliRunner : ::testing::Test {
    CliRunner()
        : folder(std::filesystem::temp_directory_path() / ("rutmire-cli-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(folder);
    }
    ~CliRunner() override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    int cli(const std::vector<std::string>& args)
    {
        out.str("");
        err.str("");
        return runCli(args, out, err);
    }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    std::ostringstream out;
    std::ostringstream err;
};

} // namespace rutmire::cli::testing
