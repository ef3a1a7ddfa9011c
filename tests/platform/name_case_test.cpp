// The letter-case probe on the test's own temporary folder, whose file
// system is the system's usual one, and the same-file check with the
// answer a folder that ignores case (a FAT stick) or heeds it gives.
#include <gtest/gtest.h>

#include "platform/name_case.h"
#include "platform/paths.h"
#include "platform_fixtures.h"
#include "run/run.h"

namespace rutmire::platform {
namespace {

namespace fs = std::filesystem;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

TEST(NameCaseProbe, FindsWhatTheFolderDoes)
{
    ScratchFolder folder;
    const fs::path empty = folder.path() / "empty";
    fs::create_directories(empty);
    // Nothing to look at: only a file of the probe's own tells, and it is
    // gone again.
    EXPECT_EQ(folderIgnoresCase(empty), std::nullopt);
    EXPECT_EQ(folderIgnoresCase(empty, CaseProbe::MayCreate), FileSystemIgnoresCase);
    EXPECT_TRUE(fs::is_empty(empty));

    const fs::path digits = folder.path() / "digits";
    writeFile(digits / "0123.456", "map");
    EXPECT_EQ(folderIgnoresCase(digits), std::nullopt) << "no name with letters";

    const fs::path maps = folder.path() / "maps";
    writeFile(maps / "0123.456", "map");
    writeFile(maps / "Map.dat", "map");
    EXPECT_EQ(folderIgnoresCase(maps), FileSystemIgnoresCase);
    // Both spellings as files of their own: a folder that heeds case.
    writeFile(maps / "mAP.DAT", "another map");
    if (std::distance(fs::directory_iterator(maps), fs::directory_iterator()) == 3) {
        EXPECT_EQ(folderIgnoresCase(maps), false);
    }

    EXPECT_EQ(folderIgnoresCase(folder.path() / "not-there"), std::nullopt);
    // The folders above are answered by the names in them.
    EXPECT_EQ(folderIgnoresCase(folder.path()), FileSystemIgnoresCase);
}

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

// The keys a batch tells names apart by: one for every spelling of one file
// in a folder that ignores case, two elsewhere; the folders above answer for
// themselves.
TEST(NameCaseProbe, KeysFollowEachFoldersAnswer)
{
    ScratchFolder folder;
    const fs::path base = fs::weakly_canonical(folder.path());
    fs::create_directories(base / "stick");
    fs::create_directories(base / "disk");
    const ScopedCaseAnswer answer([&](const fs::path& f) -> std::optional<bool> {
        if (f == base / "stick")
            return true;
        if (f == base / "disk")
            return false;
        return std::nullopt;
    });
    FolderCase names;
    EXPECT_TRUE(names.ignoresCase(base / "stick"));
    EXPECT_FALSE(names.ignoresCase(base / "disk"));
    EXPECT_EQ(names.nameKey(base / "stick" / "Map.dat"), names.nameKey(base / "stick" / "mAP.DAT"));
    EXPECT_NE(names.nameKey(base / "disk" / "Map.dat"), names.nameKey(base / "disk" / "mAP.DAT"));
    EXPECT_NE(names.nameKey(base / "stick" / "Map.dat"), names.nameKey(base / "disk" / "Map.dat"));
    // The folder's own name is its parent's to tell.
    EXPECT_EQ(names.nameKey(base / "stick" / "x.dat"), names.nameKey(base / "stick" / "." / "X.DAT"));
}

} // namespace
} // namespace rutmire::platform
