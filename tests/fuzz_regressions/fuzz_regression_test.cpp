// Every input the fuzz checks ever failed on, kept in inputs/ and run again
// through the fuzz target's own checks: the run must behave on each of them,
// one after another on one workspace as in the fuzzer. The README in inputs/
// says what each one caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_run_input.h"

namespace rutmire::fuzz {
namespace {

std::vector<std::filesystem::path> savedInputs()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(RUTMIRE_FUZZ_REGRESSIONS))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FuzzRegressions, EveryInputTheFuzzChecksFailedOnNowPasses)
{
    const std::vector<std::filesystem::path> inputs = savedInputs();
    ASSERT_FALSE(inputs.empty()) << "no saved inputs in " << RUTMIRE_FUZZ_REGRESSIONS;
    FuzzHarness harness;
    for (const std::filesystem::path& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(harness.check(decodeFuzzInput(bytes.data(), bytes.size())), "");
    }
}

} // namespace
} // namespace rutmire::fuzz
