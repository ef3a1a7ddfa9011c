// How every file is opened and written: regular files only, opens that never
// block, and new files that appear whole or not at all.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/files.h"
#include "support/platform_fixtures.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

namespace rutmire::platform {
namespace {

namespace fs = std::filesystem;
using rutmire::testing::readText;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string causeOfOpening(const fs::path& path)
{
    try {
        openRegularFile(path);
    } catch (const FileError& e) {
        return e.what();
    }
    return "opened";
}

TEST(Files, OnlyRegularFilesAreOpenedAndNothingElseBlocks)
{
    ScratchFolder folder;
    writeFile(folder.path() / "map.dat", "bytes");
    fs::create_directory(folder.path() / "folder.dat");
    struct Case {
        const char* what;
        fs::path path;
        std::string cause;
    };
    std::vector<Case> cases{
        {"a regular file", folder.path() / "map.dat", "opened"},
        {"a folder", folder.path() / "folder.dat", FolderCause},
        {"nothing", folder.path() / "missing.dat", "No such file or directory"},
    };
#if !defined(_WIN32)
    // A pipe with no writer would block an ordinary open for ever; a device
    // such as /dev/zero never ends.
    ASSERT_EQ(mkfifo((folder.path() / "pipe.dat").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder.path() / "zero.cmt");
    cases.push_back({"a pipe", folder.path() / "pipe.dat", NotRegularCause});
    cases.push_back({"a link to a device", folder.path() / "zero.cmt", NotRegularCause});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(causeOfOpening(c.path), c.cause);
    }
}

TEST(Files, AnOpenedFileReadsSeeksAndKnowsItsSize)
{
    ScratchFolder folder;
    // Longer than the reader's buffer, so that reads cross it and large reads
    // bypass it.
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>(i * 7 + i / 256);
    writeFile(folder.path() / "map.dat", bytes);
    const auto in = openRegularFile(folder.path() / "map.dat");
    in->seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<long long>(in->tellg()), 100000);
    in->seekg(5);
    std::string part(3, '\0');
    in->read(part.data(), 3);
    EXPECT_EQ(part, bytes.substr(5, 3));
    EXPECT_EQ(static_cast<long long>(in->tellg()), 8);
    std::string rest(99992, '\0');
    in->read(rest.data(), static_cast<std::streamsize>(rest.size()));
    EXPECT_EQ(in->gcount(), 99992);
    EXPECT_EQ(rest, bytes.substr(8));
    EXPECT_EQ(in->get(), std::char_traits<char>::eof());
}

TEST(Files, TheStartOfAFileIsReadUpToItsLimit)
{
    ScratchFolder folder;
    writeFile(folder.path() / "short.cmt", "Title");
    writeFile(folder.path() / "exact.cmt", std::string(16, 'x'));
    writeFile(folder.path() / "long.cmt", std::string(100000, 'y'));
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {
        {"short.cmt", "Title", true},
        {"exact.cmt", std::string(16, 'x'), true},
        {"long.cmt", std::string(16, 'y'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileStart start = readFileStart(folder.path() / c.name, 16);
        EXPECT_EQ(start.bytes, c.bytes);
        EXPECT_EQ(start.whole, c.whole);
    }
}

TEST(Files, AReplacementAppearsWholeOnCommitAndNotAtAllOtherwise)
{
    ScratchFolder folder;
    const fs::path target = folder.path() / "out.dat";
    writeFile(target, "old");
    {
        ReplacementFile file(target);
        EXPECT_EQ(file.temporaryPath().parent_path(), folder.path());
        file.stream() << "half";
        EXPECT_EQ(listing(folder.path()).size(), 2u);
        // Dropped without a commit: as if it had never been.
    }
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"out.dat"});

    replaceFile(target, std::vector<uint8_t>(200000, 'n'));
    EXPECT_EQ(readText(target), std::string(200000, 'n'));
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"out.dat"});

    // A target that is a folder cannot be replaced; the temporary file goes.
    fs::create_directory(folder.path() / "folder.dat");
    EXPECT_THROW(replaceFile(folder.path() / "folder.dat", std::vector<uint8_t>{1}), FileError);
    EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"folder.dat", "out.dat"}));

    // A folder that does not exist: the system's cause.
    try {
        ReplacementFile file(folder.path() / "none" / "out.dat");
        ADD_FAILURE() << "created in a missing folder";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "No such file or directory");
    }
}

TEST(Files, WritersOfOneTargetGetTemporaryFilesOfTheirOwnEvenForTheLongestNames)
{
    ScratchFolder folder;
    // 255 bytes, the most a name may hold.
    const fs::path target = folder.path() / (std::string(251, 'm') + ".dat");
    std::set<fs::path> temporaries;
    std::vector<std::unique_ptr<ReplacementFile>> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back(std::make_unique<ReplacementFile>(target));
        files.back()->stream() << "writer " << i;
        temporaries.insert(files.back()->temporaryPath());
    }
    EXPECT_EQ(temporaries.size(), files.size());
    files[7]->commit();
    files.clear();
    EXPECT_EQ(readText(target), "writer 7");
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{target.filename().string()});
}

TEST(Files, ACommitThatMayNotReplaceLeavesAFileThatAppearedAndReplacesNothingElse)
{
    ScratchFolder folder;
    const fs::path target = folder.path() / "out.dat";
    {
        ReplacementFile file(target);
        file.stream() << "ours";
        // Another program makes the output after the caller looked.
        writeFile(target, "theirs");
        EXPECT_THROW(file.commit(Existing::Keep), TargetExistsError);
    }
    EXPECT_EQ(readText(target), "theirs");
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"out.dat"});

    // Where nothing is, it commits as any other; with consent it replaces.
    ReplacementFile fresh(folder.path() / "new.dat");
    fresh.stream() << "new";
    fresh.commit(Existing::Keep);
    ReplacementFile consented(target);
    consented.stream() << "ours";
    consented.commit(Existing::Replace);
    EXPECT_EQ(readText(folder.path() / "new.dat"), "new");
    EXPECT_EQ(readText(target), "ours");
    EXPECT_EQ(listing(folder.path()), (std::vector<std::string>{"new.dat", "out.dat"}));
}

#if !defined(_WIN32)
TEST(Files, AReplacedLinkStaysALinkAndItsFinalTargetTakesTheContentAndKeepsItsMode)
{
    ScratchFolder folder;
    fs::create_directory(folder.path() / "kept");
    fs::create_directory(folder.path() / "links");
    const fs::path real = folder.path() / "kept" / "map.dat";
    writeFile(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // A chain: an absolute link to a relative one.
    fs::create_symlink("../kept/map.dat", folder.path() / "links" / "relative.dat");
    fs::create_symlink(folder.path() / "links" / "relative.dat", folder.path() / "out.dat");
    {
        ReplacementFile file(folder.path() / "out.dat");
        // Beside the file the links lead to, so the rename stays on its file system.
        EXPECT_TRUE(fs::equivalent(file.temporaryPath().parent_path(), folder.path() / "kept"));
        file.stream() << "new";
        file.commit(Existing::Replace);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.path() / "out.dat")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.path() / "links" / "relative.dat")));
    EXPECT_EQ(readText(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(listing(folder.path() / "kept"), std::vector<std::string>{"map.dat"});

    // A link that leads nowhere yet: the file is made where it leads.
    fs::create_symlink("kept/later.dat", folder.path() / "later.dat");
    replaceFile(folder.path() / "later.dat", std::vector<uint8_t>{'x'});
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.path() / "later.dat")));
    EXPECT_EQ(readText(folder.path() / "kept" / "later.dat"), "x");

    // Links that lead round in a loop are no file to write.
    fs::create_symlink("loop2.dat", folder.path() / "loop1.dat");
    fs::create_symlink("loop1.dat", folder.path() / "loop2.dat");
    EXPECT_THROW(ReplacementFile(folder.path() / "loop1.dat"), FileError);
}

// What a child process that installed the clean-up does before its signal:
// many temporary files at once (more than any fixed table would hold), and
// threads that go on making and dropping more while the signal comes.
[[noreturn]] void writeUntilSignalled(const fs::path& folder, int readyPipe, bool keepMaking)
{
    installTemporaryFileCleanup();
    std::vector<std::unique_ptr<ReplacementFile>> files;
    for (int i = 0; i < 150; ++i) {
        files.push_back(std::make_unique<ReplacementFile>(folder / ("map" + std::to_string(i) + ".dat")));
        files.back()->stream() << "half a map" << std::flush;
    }
    std::vector<std::thread> makers;
    for (int t = 0; keepMaking && t < 6; ++t)
        makers.emplace_back([&folder, t] {
            for (int i = 0;; ++i) {
                ReplacementFile file(folder / ("busy" + std::to_string(t) + ".dat"));
                file.stream() << "busy " << i << std::flush;
                if (i % 3 == 0)
                    file.commit();
            }
        });
    const char ready = 'r';
    (void)!::write(readyPipe, &ready, 1);
    for (;;)
        ::pause();
}

// The names left in `folder` that are temporary files.
std::vector<std::string> temporariesIn(const fs::path& folder)
{
    std::vector<std::string> left;
    for (const std::string& name : listing(folder))
        if (name.ends_with(".tmp"))
            left.push_back(name);
    return left;
}

TEST(Files, EveryTemporaryFileIsRemovedWhenASignalEndsTheProcess)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(signal);
        ScratchFolder folder;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            writeUntilSignalled(folder.path(), ready[1], true);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        // From outside, as a terminal, a shell or kill sends it.
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
    }
}

TEST(Files, AWriteToAClosedPipeEndsTheProcessWithItsTemporaryFilesRemoved)
{
    ScratchFolder folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installTemporaryFileCleanup();
        ReplacementFile file(folder.path() / "out.dat");
        file.stream() << "half a map" << std::flush;
        // `| head -1`: the reader is gone, and a worker writes on.
        int output[2];
        if (::pipe(output) != 0)
            _exit(2);
        ::close(output[0]);
        std::thread writer([&] {
            for (;;)
                (void)!::write(output[1], "line\n", 5);
        });
        writer.join();
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{});
}

TEST(Files, ASignalIgnoredWhenTheProgramStartedStaysIgnored)
{
    // nohup: the hang-up is ignored before the program starts.
    ScratchFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGHUP, SIG_IGN);
        installTemporaryFileCleanup();
        ReplacementFile file(folder.path() / "out.dat");
        file.stream() << "a whole map";
        const char byte = 'r';
        (void)!::write(ready[1], &byte, 1);
        // Long enough for the hang-up to arrive and be ignored.
        for (int i = 0; i < 50; ++i)
            ::usleep(2000);
        file.commit();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGHUP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readText(folder.path() / "out.dat"), "a whole map");
    ::close(ready[0]);
    ::close(ready[1]);
}
#endif

#if defined(_WIN32)
// A Ctrl+C removes the temporary files while their writers still hold them
// open: nobody else may read or write one, but it may be deleted, and its
// name is gone once the writer lets go.
TEST(Files, ATemporaryFileCanBeDeletedWhileItIsWrittenButNotOpenedByOthers)
{
    ScratchFolder folder;
    {
        ReplacementFile file(folder.path() / "out.dat");
        file.stream() << "half a map" << std::flush;
        const HANDLE other = CreateFileW(file.temporaryPath().c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (other != INVALID_HANDLE_VALUE)
            CloseHandle(other);
        EXPECT_TRUE(DeleteFileW(file.temporaryPath().c_str())) << GetLastError();
    }
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{});
}
#endif

#if defined(_WIN32)
// While the input is read, another program may read it but not write it,
// delete it or rename it; once it is closed, it may.
TEST(Files, AnOpenedFileCanBeReadButNotWrittenByOthers)
{
    ScratchFolder folder;
    const fs::path map = folder.path() / "map.dat";
    writeFile(map, "bytes");
    // An open as another program makes it, with every sharing it allows.
    const auto openBy = [&](DWORD access) {
        const HANDLE file = CreateFileW(map.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return error;
    };
    {
        const auto in = openRegularFile(map);
        EXPECT_EQ(openBy(GENERIC_READ), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(openBy(GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(openBy(DELETE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // A second reader of our own (the run's second pass) opens it too.
        const auto again = openRegularFile(map);
        std::string bytes(5, '\0');
        again->read(bytes.data(), 5);
        EXPECT_EQ(bytes, "bytes");
    }
    EXPECT_EQ(openBy(GENERIC_WRITE), static_cast<DWORD>(ERROR_SUCCESS));
}
#endif

} // namespace
} // namespace rutmire::platform
