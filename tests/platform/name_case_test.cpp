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
        EXPECT_EQ(platform::namesSameFile(utf8FromPath(base / "out.dat"), utf8FromPath(base / "OUT.dat")), ignores);
        EXPECT_EQ(sameNameOnFileSystem(base / "out.dat", base / "OUT.dat"), ignores);
        // Both there, as two files with two numbers, as a FAT stick may show
        // one file through FUSE: one file where the folder ignores case.
        if (twoFiles) {
            EXPECT_EQ(platform::namesSameFile(utf8FromPath(base / "a.dat"), utf8FromPath(base / "A.DAT")), ignores);
        }
        EXPECT_TRUE(platform::namesSameFile(utf8FromPath(base / "a.dat"), utf8FromPath(base / "a.dat")));
        EXPECT_FALSE(platform::namesSameFile(utf8FromPath(base / "a.dat"), utf8FromPath(base / "b.dat")));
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

// The run asks namesSameFile of two names, the batch keeps one key per name
// (its identity where the file is there, its name key always): both follow
// one rule, so a batch finds one file wherever the run would.
TEST(NameCaseProbe, TheBatchsKeysAndTheSameFileCheckAgree)
{
    ScratchFolder folder;
    const fs::path base = fs::weakly_canonical(folder.path());
    writeFile(base / "real" / "a.dat", "map");
    writeFile(base / "real" / "b.dat", "another map");
    std::error_code linked;
    fs::create_hard_link(base / "real" / "a.dat", base / "real" / "hard.dat", linked);
    fs::create_directory_symlink(base / "real", base / "link", linked);
    const bool links = !linked;
    struct Case {
        fs::path a, b;
        bool needsLinks;
    };
    const Case cases[] = {
        {base / "real" / "a.dat", base / "real" / "a.dat", false},
        {base / "real" / "a.dat", base / "real" / "b.dat", false},
        {base / "real" / "a.dat", base / "real" / "." / "a.dat", false},
        {base / "real" / "new.dat", base / "real" / "NEW.dat", false}, // neither there
        {base / "real" / "new.dat", base / "real" / "other.dat", false},
        {base / "real" / "a.dat", base / "real" / "hard.dat", true},  // one file, two names
        {base / "link" / "a.dat", base / "real" / "a.dat", true},     // through a folder's link
        {base / "link" / "new.dat", base / "real" / "new.dat", true}, // there too, before it is
        {base / "link" / "new.dat", base / "real" / "NEW.DAT", true},
    };
    for (const bool ignores : {false, true}) {
        const ScopedCaseAnswer answer([&](const fs::path&) -> std::optional<bool> { return ignores; });
        FolderCase names;
        for (const Case& c : cases) {
            if (c.needsLinks && !links)
                continue;
            SCOPED_TRACE(utf8FromPath(c.a) + " / " + utf8FromPath(c.b) + (ignores ? ", case ignored" : ""));
            const std::optional<FileIdentity> ia = fileIdentity(c.a);
            const bool batchFindsOne = (ia && ia == fileIdentity(c.b)) || names.nameKey(c.a) == names.nameKey(c.b);
            EXPECT_EQ(namesSameFile(c.a, c.b), batchFindsOne);
            EXPECT_EQ(namesSameFile(c.b, c.a), batchFindsOne);
        }
    }
}

} // namespace
} // namespace rutmire::platform
