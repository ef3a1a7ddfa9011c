// The run's same-file check with the answer a folder that ignores case (a
// FAT stick) or heeds it gives.
#include <gtest/gtest.h>

#include "platform/name_case.h"
#include "platform/paths.h"
#include "run/run.h"
#include "support/platform_fixtures.h"

namespace rutmire::platform {
namespace {

namespace fs = std::filesystem;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

TEST(NameCaseProbe, SameFileCheckAsksTheFolder)
{
    ScratchFolder folder;
    const fs::path base = fs::weakly_canonical(folder.path());
    writeFile(base / "a.dat", "map");
    const bool twoFiles = !fs::exists(base / "A.DAT");
    if (twoFiles)
        writeFile(base / "A.DAT", "another map");
    for (const bool ignores : {false, true}) {
        SCOPED_TRACE(ignores ? "the folder ignores case" : "the folder heeds case");
        const ScopedCaseAnswer answer([&](const fs::path& f) -> std::optional<bool> {
            if (f == base)
                return ignores;
            return std::nullopt;
        });
        // Neither there yet.
        EXPECT_EQ(run::namesSameFile(utf8FromPath(base / "out.dat"), utf8FromPath(base / "OUT.dat")), ignores);
        EXPECT_EQ(sameNameOnFileSystem(base / "out.dat", base / "OUT.dat"), ignores);
        // Both there, as two files with two numbers, as a FAT stick may show
        // one file through FUSE: one file where the folder ignores case.
        if (twoFiles) {
            EXPECT_EQ(run::namesSameFile(utf8FromPath(base / "a.dat"), utf8FromPath(base / "A.DAT")), ignores);
        }
        EXPECT_TRUE(run::namesSameFile(utf8FromPath(base / "a.dat"), utf8FromPath(base / "a.dat")));
        EXPECT_FALSE(run::namesSameFile(utf8FromPath(base / "a.dat"), utf8FromPath(base / "b.dat")));
    }
}

} // namespace
} // namespace rutmire::platform
