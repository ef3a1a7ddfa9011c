// The largest file the tool reads as a map, 64 MiB of zero bytes: read as
// about 5.6 million empty sections, the worst case for anything that grows
// with the number of sections. inspect stays within a flat 16 MiB, and a run
// within the same beside the input it holds whole, once; a file one byte
// larger is refused at once. The files are
// sparse, so they cost no disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "child_process.h"
#include "cli_runner.h"
#include "mapfile/container.h"

namespace rutmire::cli {
namespace {

using testing::CliRunner;

// Peak resident memory allowed to the whole process, libraries included.
constexpr long PeakLimitKiB = 16 * 1024;

// Whether AddressSanitizer is in the program (and so in the tool built
// beside it), whose shadow memory and quarantine make any bound meaningless.
#if defined(__linux__)
extern "C" void __asan_init() __attribute__((weak));
bool underAddressSanitizer() { return &__asan_init != nullptr; }
#else
[[maybe_unused]] bool underAddressSanitizer() { return false; }
#endif

struct LargeFile : CliRunner {
    // A file of `size` zero bytes.
    std::string zeros(const std::string& name, int64_t size)
    {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary).close();
        std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
        return path;
    }
};

// How many sections 64 MiB of zeros holds: 12-byte headers of empty
// sections after the 20-byte file header, while more than 10 bytes remain.
constexpr int64_t ZeroSections = (mapfile::MaxMapFileSize - mapfile::FileHeaderSize) / mapfile::SectionHeaderSize;

#if !defined(_WIN32)
TEST_F(LargeFile, ALargestFileOfEmptySectionsIsReadInFlatMemory)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "memory bounds mean nothing under AddressSanitizer";
    const std::string map = zeros("zeros.dat", mapfile::MaxMapFileSize);
    // A quarter of it for the JSON listing, the slowest to print: its 1.4
    // million sections, each kept, would already take far more than the
    // bound.
    const std::string quarter = zeros("quarter.dat", mapfile::MaxMapFileSize / 4);
    const std::string errors = file("errors.txt");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string output; // where stdout goes: the listings, of hundreds of MB, go nowhere
        long heldKiB;       // the input held in memory whole
    };
    const Case cases[] = {
        {"inspect", {"inspect", map}, "/dev/null", 0},
        {"inspect --json", {"inspect", quarter, "--json"}, "/dev/null", 0},
        {"run",
         {"run", "daubster", map, file("out.dat"), "--seed", "1", "--sections"},
         file("summary.txt"),
         static_cast<long>(mapfile::MaxMapFileSize / 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ChildRun run = testing::runCliProcess(c.args, c.output, errors);
        EXPECT_EQ(run.exitCode, ExitDone) << rutmire::testing::readText(errors);
        EXPECT_EQ(rutmire::testing::readText(errors), "");
        EXPECT_GT(run.peakResidentKiB, 0);
        EXPECT_LT(run.peakResidentKiB, PeakLimitKiB + c.heldKiB);
    }
    // The run wrote every section, and printed a thousand of them and a count
    // of the rest.
    EXPECT_EQ(std::filesystem::file_size(file("out.dat")),
              static_cast<uintmax_t>(mapfile::FileHeaderSize + ZeroSections * mapfile::SectionHeaderSize));
    const std::string summary = rutmire::testing::readText(file("summary.txt"));
    EXPECT_NE(summary.find("   1000     0             0  copied\n... and " + std::to_string(ZeroSections - 1000) +
                           " more sections: 0 changed, 0 too short and copied, " + std::to_string(ZeroSections - 1000) +
                           " copied\n"),
              std::string::npos)
        << summary.substr(summary.size() - std::min<size_t>(summary.size(), 300));
}
#endif

TEST_F(LargeFile, AFileOneByteLargerIsRefusedAtOnce)
{
    const std::string map = zeros("larger.dat", mapfile::MaxMapFileSize + 1);
    const std::string limit = "the file holds 67108865 bytes, more than the 67108864 (64 MiB) of the largest file "
                              "read as a map";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    std::vector<Case> cases{
        {{"inspect", map}, "inspect: cannot read " + map + " as a map: " + limit},
        {{"inspect", map, "--json"}, "inspect: cannot read " + map + " as a map: " + limit},
        {{"run", "daubster", map, file("out.dat"), "--seed", "1"}, limit},
        {{"run", "flintscar", map, file("out.dat"), "--seed", "1"}, limit},
    };
#ifdef RUTMIRE_HAVE_RENDER
    cases.push_back({{"render", map, file("larger.png")}, limit});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(cli(c.args), ExitFailed);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // No section was listed; the names given (a temporary folder's name
        // may hold any word) do not count.
        std::string printed = out.str();
        for (const std::string& name : c.args)
            for (size_t at = printed.find(name); at != std::string::npos; at = printed.find(name))
                printed.erase(at, name.size());
        EXPECT_EQ(printed.find("section"), std::string::npos) << out.str();
    }
    EXPECT_FALSE(std::filesystem::exists(file("out.dat")));
    EXPECT_FALSE(std::filesystem::exists(file("larger.png")));
}

} // namespace
} // namespace rutmire::cli
