// The letter-case probe on the test's own temporary folder, whose file
// system is the system's usual one, and the answer a folder that ignores
// case (a FAT stick) or heeds it gives.
#include <gtest/gtest.h>

#include "platform/name_case.h"
#include "platform/paths.h"
#include "support/platform_fixtures.h"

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
