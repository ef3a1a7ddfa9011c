#include "files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <streambuf>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rutmire::platform {

namespace fs = std::filesystem;

namespace {

// ---- The system's file calls, one shape on both systems ------------------------

#if defined(_WIN32)
using Offset = long long;
long long systemRead(int fd, char* into, size_t count)
{
    // _read takes an unsigned count and returns an int, so one call is held to 1 GiB. A larger
    // request comes back short, and the loops in ReadBuffer ask for the rest.
    return _read(fd, into, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
}
long long systemWrite(int fd, const char* from, size_t count)
{
    return _write(fd, from, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
}
Offset systemSeek(int fd, Offset offset, int whence) { return _lseeki64(fd, offset, whence); }
int systemClose(int fd) { return _close(fd); }
int processNumber() { return _getpid(); }
#else
using Offset = off_t;
long long systemRead(int fd, char* into, size_t count)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        // A signal that arrives before any byte was moved gives EINTR, which is no failure of the
        // file, so the call is made again.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}
long long systemWrite(int fd, const char* from, size_t count)
{
    for (;;) {
        const ssize_t n = ::write(fd, from, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}
Offset systemSeek(int fd, Offset offset, int whence) { return ::lseek(fd, offset, whence); }
int systemClose(int fd) { return ::close(fd); }
int processNumber() { return static_cast<int>(::getpid()); }
#endif

std::string causeOf(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// ---- Reading -----------------------------------------------------------------------

// A buffered reader over an open file that can seek; large reads go straight
// into the caller's memory. A read error makes the stream bad.
class ReadBuffer : public std::streambuf {
public:
    // The read area starts empty, so the first read goes to the file.
    explicit ReadBuffer(int fd) : m_fd(fd) { setg(m_bytes.data(), m_bytes.data(), m_bytes.data()); }
    ~ReadBuffer() override { systemClose(m_fd); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // At the end of the file n is 0 and the read area is left empty, so a later call asks the
        // file again. The exception is caught by the istream functions, which set the bad bit.
        const long long n = systemRead(m_fd, m_bytes.data(), m_bytes.size());
        if (n < 0)
            throw std::ios_base::failure(causeOf(errno));
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + n);
        return n == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }

    std::streamsize xsgetn(char* into, std::streamsize count) override
    {
        // Takes what is buffered first. With 100 bytes buffered and 20000 asked for, 100 are
        // copied; the other 19900 are no less than the 16384 of the buffer, so they are read
        // straight into the caller's memory.
        std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
        std::memcpy(into, gptr(), static_cast<size_t>(done));
        gbump(static_cast<int>(done));
        if (done == count)
            return done;
        // A remainder smaller than the buffer is served by refilling it, so that many small reads
        // cost few system calls.
        if (count - done < static_cast<std::streamsize>(m_bytes.size())) {
            while (done < count && underflow() != traits_type::eof()) {
                const std::streamsize part = std::min<std::streamsize>(count - done, egptr() - gptr());
                std::memcpy(into + done, gptr(), static_cast<size_t>(part));
                gbump(static_cast<int>(part));
                done += part;
            }
            return done;
        }
        // The read area is used up here and stays empty, so the descriptor's offset is the
        // stream's position again, as seekoff expects. One system read may give less than asked;
        // only 0 means the end.
        while (done < count) {
            const long long n = systemRead(m_fd, into + done, static_cast<size_t>(count - done));
            if (n < 0)
                throw std::ios_base::failure(causeOf(errno));
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        const Offset here = systemSeek(m_fd, 0, SEEK_CUR);
        if (here < 0)
            return pos_type(off_type(-1));
        // The descriptor is ahead of the reader by the bytes still buffered. After a first fill of
        // 16384 bytes of which 100 were taken, this is 16384 - 16284 = 100.
        const Offset logical = here - static_cast<Offset>(egptr() - gptr());
        // Asking for the position, as tellg does, must not move anything or drop the buffered
        // bytes.
        if (dir == std::ios_base::cur && offset == 0)
            return pos_type(static_cast<off_type>(logical));
        Offset target = 0;
        if (dir == std::ios_base::beg) {
            target = offset;
        } else if (dir == std::ios_base::cur) {
            target = logical + offset;
        } else {
            const Offset end = systemSeek(m_fd, 0, SEEK_END);
            if (end < 0)
                return pos_type(off_type(-1));
            target = end + offset;
        }
        return seekpos(pos_type(static_cast<off_type>(target)), std::ios_base::in);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode) override
    {
        const auto at = static_cast<Offset>(static_cast<off_type>(position));
        if (at < 0 || systemSeek(m_fd, at, SEEK_SET) < 0)
            return pos_type(off_type(-1));
        // The buffered bytes belong to the old offset; with the area emptied, the next read fills
        // it from the new one.
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data());
        return position;
    }

private:
    int m_fd;
    std::array<char, 16 * 1024> m_bytes{};
};

class RegularFileStream : public std::istream {
public:
    // The base is built before m_buffer, so it starts without a buffer. Setting the buffer
    // afterwards also clears the bad bit that a null buffer causes.
    explicit RegularFileStream(int fd) : std::istream(nullptr), m_buffer(fd) { rdbuf(&m_buffer); }

private:
    ReadBuffer m_buffer;
};

// ---- Temporary files removed on signals --------------------------------------------

// Every temporary file being written, in a list the signal handling can walk.
// A file is made and entered under the lock, and taken out under it once
// renamed or removed; the signal handling takes the lock and never gives it
// back, so that once it has begun no new temporary file can appear, and
// every one there is gets removed. The list has no fixed size: each entry is
// part of the file object that owns it.
struct TemporaryEntry {
    fs::path name; // absolute
    TemporaryEntry* previous = nullptr;
    TemporaryEntry* next = nullptr;
};

struct TemporaryList {
    std::mutex lock;
    TemporaryEntry* first = nullptr;

    void add(TemporaryEntry& entry)
    {
        entry.previous = nullptr;
        entry.next = first;
        if (first)
            first->previous = &entry;
        first = &entry;
    }
    void remove(TemporaryEntry& entry)
    {
        (entry.previous ? entry.previous->next : first) = entry.next;
        if (entry.next)
            entry.next->previous = entry.previous;
        entry.previous = entry.next = nullptr;
    }
};

// Never destroyed: a signal may come while the program's statics are torn
// down at exit.
TemporaryList& temporaries()
{
    static TemporaryList* const list = new TemporaryList;
    return *list;
}

// Takes the lock for good, removes every temporary file and ends the process
// as `signal` would have.
[[noreturn]] void removeTemporariesAndEnd(int signal)
{
    TemporaryList& list = temporaries();
    list.lock.lock();
    for (const TemporaryEntry* entry = list.first; entry; entry = entry->next) {
#if defined(_WIN32)
        // Opened with delete sharing, so it goes although it may still be
        // open; the name is freed when the process ends.
        DeleteFileW(entry->name.c_str());
#else
        ::unlink(entry->name.c_str());
#endif
    }
    std::signal(signal, SIG_DFL);
#if !defined(_WIN32)
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    // A signal that is ignored after all (or held back on the way) ends
    // the process here, as a shell reports a death by that signal.
    ::_exit(128 + signal);
#else
    // At once, with the exit code the runtime gives a Ctrl+C (3): an orderly
    // exit would wait on the locks of threads it stops mid-work, and can
    // hang for ever.
    (void)signal;
    TerminateProcess(GetCurrentProcess(), 3);
    std::_Exit(3);
#endif
}

// ---- Names -----------------------------------------------------------------------------

// A name of its own beside the target: the target's name (cut to 200 units, so
// that a name of 255 bytes still leaves room), a random part and ".tmp".
fs::path temporaryNameFor(const fs::path& target, uint32_t random)
{
    // The full file name is kept, extension included: "out.map" with the random number 0x1a2b
    // gives "out.map.00001a2b.tmp". A cut name has at most 200 + 13 = 213 units. The result stays
    // in the target's folder, so the later rename does not have to cross file systems.
    auto stem = target.filename().native();
    if (stem.size() > 200) {
        stem.resize(200);
#if defined(_WIN32)
        // The cut may fall inside a surrogate pair; the half left at the end would be no valid
        // character, so it goes too.
        if (IS_HIGH_SURROGATE(stem.back()))
            stem.pop_back();
#endif
    }
    char part[16];
    std::snprintf(part, sizeof part, ".%08x.tmp", static_cast<unsigned>(random));
    fs::path name(stem);
    name += part;
    return target.parent_path() / name;
}

uint32_t nextRandom()
{
    // Unique between threads by the counter, between processes by the number
    // and the seed; the name is created exclusively in any case.
    static std::atomic<uint64_t> counter{0};
    // Computed once, on the first call; the language makes that safe between threads.
    static const uint64_t seed = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device()) ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    // The counter gives each call its own starting value, and the shifts and multiplications
    // spread neighbouring values into unlike names. Only the low 32 bits are returned, so a repeat
    // is possible, and the caller must be ready to try again.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (++counter) + static_cast<uint64_t>(processNumber());
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

int createExclusively(const fs::path& path, int& error)
{
#if defined(_WIN32)
    // Nobody else may read or write it while it is written, but it may be
    // deleted while open: that is how a Ctrl+C removes it.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS      ? EEXIST
                : code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND ? ENOENT
                : code == ERROR_ACCESS_DENIED                                  ? EACCES
                : code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL    ? ENOSPC
                : code == ERROR_FILENAME_EXCED_RANGE                           ? ENAMETOOLONG
                                                                               : EIO;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        error = EMFILE;
        CloseHandle(file);
        DeleteFileW(path.c_str());
        return -1;
    }
    error = 0;
    return fd;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
#endif
}

// The file a name finally leads to: the name itself, or the end of its chain
// of symbolic links.
fs::path finalTarget(const fs::path& name)
{
    const fs::path end = linkChain(name).back();
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(end, ec)))
        throw FileError("its symbolic links lead nowhere: round in a loop, or through one that cannot be read");
    return end;
}

// A file that replaces another takes its permissions (a map kept private,
// 600, stays so), except the set-user and set-group bits.
void keepPermissionsOf(const fs::path& replaced, int fd)
{
#if defined(_WIN32)
    (void)replaced;
    (void)fd;
#else
    struct stat info {};
    if (::stat(replaced.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::fchmod(fd, info.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
#endif
}

struct RenameOutcome {
    bool done = false;
    bool targetExists = false; // refused, as asked, for a file at the target
    std::string cause;
};

// Renames `from` to `to`; with Existing::Keep the rename itself refuses to
// replace a file, so one that appears at any moment is never lost.
RenameOutcome renameOnto(const fs::path& from, const fs::path& to, Existing existing)
{
    RenameOutcome outcome;
#if defined(_WIN32)
    if (MoveFileExW(from.c_str(), to.c_str(), existing == Existing::Replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        outcome.done = true;
        return outcome;
    }
    const DWORD code = GetLastError();
    outcome.targetExists = existing == Existing::Keep && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS);
    outcome.cause = std::system_category().message(static_cast<int>(code));
#else
    int error = 0;
    if (existing == Existing::Replace) {
        error = ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        error = 0;
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
        error = errno;
    } else if (::link(from.c_str(), to.c_str()) == 0) {
        // A file system that cannot refuse within a rename: a new link is
        // never made over a file either.
        ::unlink(from.c_str());
        error = 0;
    } else if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
        error = errno;
    } else {
        // Neither (FAT through some drivers): the nearest such a file system
        // allows, a look just before the rename.
        struct stat info {};
        error = ::lstat(to.c_str(), &info) == 0 ? EEXIST : ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    outcome.done = error == 0;
    outcome.targetExists = existing == Existing::Keep && error == EEXIST;
    outcome.cause = causeOf(error);
#endif
    return outcome;
}

} // namespace

// ---- Writing ---------------------------------------------------------------------------

// A buffered writer that remembers the cause of the first failed write.
class ReplacementFile::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : m_fd(fd) { setp(m_bytes.data(), m_bytes.data() + m_bytes.size()); }
    // Closes without writing what is still buffered; finish() sets m_fd to -1, so the descriptor
    // is not closed twice.
    ~Buffer() override
    {
        if (m_fd >= 0)
            systemClose(m_fd);
    }

    int error() const { return m_error; }

    // Writes what is buffered and closes; false with error() set on failure.
    bool finish()
    {
        // The descriptor is closed even when the flush failed. An error of the close is kept only
        // if no write failed before it, so error() names the first cause.
        const bool flushed = sync() == 0;
        const int fd = m_fd;
        m_fd = -1;
        if (systemClose(fd) != 0 && m_error == 0)
            m_error = errno != 0 ? errno : EIO;
        return flushed && m_error == 0;
    }

protected:
    // Called when the buffer is full. Once drained it has room for c; an end-of-file value as c
    // asks for the drain alone, and not_eof turns it into a result that means success.
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* from, std::streamsize count) override
    {
        // A piece that fits is copied. Otherwise the buffer is drained first, to keep the bytes in
        // order, and the piece is written directly: with 16000 bytes buffered, 384 are free, so a
        // piece of 500 causes two writes, 16000 and then 500.
        if (count < static_cast<std::streamsize>(m_bytes.size()) && epptr() - pptr() >= count) {
            std::memcpy(pptr(), from, static_cast<size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        if (!drain() || !writeAll(from, static_cast<size_t>(count)))
            return 0;
        return count;
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        // The buffer is emptied even when the write failed. Nothing is tried twice, because
        // m_error makes all later writes fail as well.
        const size_t pending = static_cast<size_t>(pptr() - pbase());
        const bool written = m_error == 0 && m_fd >= 0 && writeAll(pbase(), pending);
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        return written;
    }

    bool writeAll(const char* from, size_t count)
    {
        if (m_error != 0 || m_fd < 0)
            return false;
        while (count > 0) {
            // The system may accept only part of the bytes, so the loop goes on with the rest. A
            // write that accepts none counts as a full disk; without that the loop could run
            // forever.
            const long long n = systemWrite(m_fd, from, count);
            if (n <= 0) {
                m_error = n < 0 && errno != 0 ? errno : ENOSPC;
                return false;
            }
            from += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }

    int m_fd;
    int m_error = 0;
    std::array<char, 16 * 1024> m_bytes{};
};

// The entry of a temporary file in the list the signal handling walks.
struct ReplacementFile::Registration {
    TemporaryEntry entry;
};

ReplacementFile::ReplacementFile(const fs::path& target)
    : m_target(target)
    , m_destination(finalTarget(target))
    , m_registration(std::make_unique<Registration>())
{
    int fd = -1;
    int error = 0;
    TemporaryList& list = temporaries();
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = temporaryNameFor(m_destination, nextRandom());
        std::error_code ec;
        const fs::path absolute = fs::absolute(m_temporary, ec);
        m_registration->entry.name = ec ? m_temporary : absolute;
        // Made and entered in one step, so that the signal handling finds
        // every file there is.
        const std::lock_guard guard(list.lock);
        fd = createExclusively(m_temporary, error);
        if (fd >= 0)
            list.add(m_registration->entry);
        else if (error != EEXIST)
            break;
    }
    if (fd < 0)
        throw FileError(causeOf(error));
    keepPermissionsOf(m_destination, fd);
    try {
        m_buffer = std::make_unique<Buffer>(fd);
        m_stream = std::make_unique<std::ostream>(m_buffer.get());
    } catch (...) {
        // No memory left for the buffers: the file goes, as on every path
        // that does not end in a commit, and leaves the list with it.
        if (!m_buffer)
            systemClose(fd);
        m_buffer.reset();
        const std::lock_guard guard(list.lock);
        std::error_code ec;
        fs::remove(m_temporary, ec);
        list.remove(m_registration->entry);
        throw;
    }
}

ReplacementFile::~ReplacementFile()
{
    // After a successful commit m_done is set, and the renamed file is left alone.
    if (!m_done)
        discard();
}

std::ostream& ReplacementFile::stream() { return *m_stream; }

void ReplacementFile::close()
{
    if (m_closed)
        return;
    // Set before the work, so that discard() below does not finish the buffer a second time and a
    // repeated close() returns at once.
    m_closed = true;
    m_stream->flush();
    if (!m_buffer->finish()) {
        const int error = m_buffer->error();
        discard();
        throw FileError(causeOf(error));
    }
}

void ReplacementFile::commit(Existing existing)
{
    close();
    if (m_done)
        throw FileError("the file was discarded");
    RenameOutcome outcome;
    {
        TemporaryList& list = temporaries();
        const std::lock_guard guard(list.lock);
        outcome = renameOnto(m_temporary, m_destination, existing);
        if (outcome.done) {
            list.remove(m_registration->entry);
            m_done = true;
        }
    }
    if (!outcome.done) {
        discard();
        if (outcome.targetExists)
            throw TargetExistsError();
        throw FileError(outcome.cause);
    }
}

void ReplacementFile::discard() noexcept
{
    if (m_done)
        return;
    m_done = true;
    if (!m_closed) {
        m_closed = true;
        m_buffer->finish();
    }
    TemporaryList& list = temporaries();
    const std::lock_guard guard(list.lock);
    std::error_code ec;
    fs::remove(m_temporary, ec);
    list.remove(m_registration->entry);
}

void replaceFile(const fs::path& target, std::span<const uint8_t> bytes)
{
    ReplacementFile file(target);
    // A failed write is not checked here: the buffer remembers its cause and commit() throws it.
    // The destructor then finds the temporary file already discarded.
    file.stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.commit();
}

namespace {

extern "C" void endOnSignal(int signal) { removeTemporariesAndEnd(signal); }

#if !defined(_WIN32)
// The thread that takes the signals; set before SIGPIPE is sent on to it.
pthread_t g_signalThread;

// SIGPIPE comes to the thread whose write found the pipe closed, where it
// cannot be held back without hiding it: it is sent on to the signal thread.
extern "C" void sendOnToSignalThread(int signal) { pthread_kill(g_signalThread, signal); }

bool ignoredAtStart(int signal)
{
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}
#endif

} // namespace

void installTemporaryFileCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(_WIN32)
        // The runtime calls these from a thread of their own, outside the
        // program's threads, where the list's lock can be taken.
        for (const int signal : {SIGINT, SIGTERM, SIGBREAK})
            std::signal(signal, endOnSignal);
#else
        // nohup's SIGHUP, or a SIGINT a shell ignores for a job in the
        // background, stays ignored.
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            if (!ignoredAtStart(signal))
                sigaddset(&held, signal);
        const bool pipe = !ignoredAtStart(SIGPIPE);
        sigset_t taken = held;
        if (pipe)
            sigaddset(&taken, SIGPIPE);
        // The signal thread starts with all it takes held back; every other
        // thread, this one included, holds back all but SIGPIPE.
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &taken, &before);
        try {
            std::thread thread([taken] {
                for (;;) {
                    int signal = 0;
                    if (sigwait(&taken, &signal) == 0)
                        removeTemporariesAndEnd(signal);
                }
            });
            g_signalThread = thread.native_handle();
            thread.detach();
        } catch (const std::system_error&) {
            // No thread can start: the signals act as they did before the
            // program began, and a temporary file may stay behind them.
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            return;
        }
        if (pipe) {
            struct sigaction sendOn {};
            sendOn.sa_handler = sendOnToSignalThread;
            sigemptyset(&sendOn.sa_mask);
            ::sigaction(SIGPIPE, &sendOn, nullptr);
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);
        }
#endif
    });
}

// ---- Reading -----------------------------------------------------------------------------

std::vector<fs::path> linkChain(const fs::path& path)
{
    std::vector<fs::path> names{path};
    std::error_code ec;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(names.back(), ec)); ++hop) {
        const fs::path target = fs::read_symlink(names.back(), ec);
        if (ec)
            break;
        names.push_back(target.is_absolute() ? target : names.back().parent_path() / target);
    }
    return names;
}

std::optional<NameKind> nameKind(const fs::path& path)
{
    // With an error code, status() does not throw. A name that cannot be examined gives nullopt,
    // just as a missing one does, so nullopt alone does not prove that nothing is there.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::none: return std::nullopt;
    case fs::file_type::regular: return NameKind::RegularFile;
    case fs::file_type::directory: return NameKind::Folder;
    default: return ec ? std::nullopt : std::optional<NameKind>(NameKind::Other);
    }
}

std::unique_ptr<std::istream> openRegularFile(const fs::path& path)
{
#if defined(_WIN32)
    // A named pipe is no regular file; refuse it before any open.
    if (const auto kind = nameKind(path); kind == NameKind::Folder)
        throw FileError(FolderCause);
    else if (kind == NameKind::Other)
        throw FileError(NotRegularCause);
    int fd = -1;
    // A missing name passes the check above and fails here, with the system's own cause.
    if (const errno_t error = _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, 0); error != 0)
        throw FileError(causeOf(error));
    struct _stat64 info {};
    // Looks at the file that was really opened, since the name may lead elsewhere by now.
    const bool statted = _fstat64(fd, &info) == 0;
    const int mode = statted ? (info.st_mode & _S_IFMT) : 0;
    if (!statted || mode != _S_IFREG) {
        // Saved first, because closing may change errno.
        const int error = errno;
        _close(fd);
        throw FileError(!statted ? causeOf(error) : mode == _S_IFDIR ? FolderCause : NotRegularCause);
    }
#else
    // Non-blocking, so that opening a FIFO returns at once and can be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError(causeOf(errno));
    // Asks the descriptor, not the name, so the answer is about the very file that will be read.
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw FileError(!statted ? causeOf(error) : S_ISDIR(info.st_mode) ? FolderCause : NotRegularCause);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    // From here the stream owns the descriptor and closes it when destroyed.
    return std::make_unique<RegularFileStream>(fd);
}

FileStart readFileStart(const fs::path& path, size_t limit)
{
    const auto in = openRegularFile(path);
    FileStart start;
    start.bytes.resize(limit);
    in->read(start.bytes.data(), static_cast<std::streamsize>(limit));
    // A file shorter than `limit` sets the end and fail bits, which is no error here; only a
    // failed system read sets the bad bit.
    if (in->bad())
        throw FileError("the file cannot be read");
    start.bytes.resize(static_cast<size_t>(in->gcount()));
    // Fewer bytes than `limit` mean that the file ended. At exactly `limit` one more byte is
    // looked for: with a limit of 4096, a file of 4096 bytes is whole and one of 4097 is not.
    if (start.bytes.size() == limit) {
        in->clear();
        start.whole = in->peek() == std::char_traits<char>::eof();
        if (in->bad())
            throw FileError("the file cannot be read");
    }
    return start;
}

} // namespace rutmire::platform
