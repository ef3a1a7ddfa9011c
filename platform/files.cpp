/*
 * Reads regular files through a seekable stream and writes files under a temporary name that is
 * renamed over the target at the end. Both directions use stream buffers over plain descriptors,
 * and each buffer closes the descriptor it was given. A replacement file is created exclusively,
 * entered in a table of live temporary names, written, closed and then renamed or removed. The
 * signal handler shares that table and reads it through atomics alone. Failures leave as
 * FileError, except that a stream being read or written only turns bad.
 */
#include "files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#include <system_error>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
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

// The temporary files being written, where a signal handler can find them
// without taking a lock or allocating: each slot is free (0), being filled
// (1) or holds the absolute name of a live temporary file (2).
constexpr int SlotCount = 64;
// Counts the closing zero, so the longest name kept has 4095 units.
constexpr size_t SlotNameLength = 4096;
struct TemporarySlot {
    std::atomic<int> state{0};
    fs::path::value_type name[SlotNameLength]{};
};
// Zeroed before the program starts, not by code at start-up, which would
// touch all of the 64 slots' pages in every run.
constinit TemporarySlot g_temporaries[SlotCount];
static_assert(std::atomic<int>::is_always_lock_free);

// Claims a free slot by changing 0 to 1 in one atomic step, so two threads cannot take the same
// one. The name is copied while the state is 1 and published with 2; the handler skips other
// states and so does not read a half-written name. Returns -1 when the name is too long or no slot
// is free.
int registerTemporary(const fs::path& path)
{
    std::error_code ec;
    // An absolute name still leads to the file if the working directory changes later.
    const fs::path absolute = fs::absolute(path, ec);
    const auto& native = (ec ? path : absolute).native();
    if (native.size() >= SlotNameLength)
        return -1;
    for (int i = 0; i < SlotCount; ++i) {
        int expected = 0;
        if (!g_temporaries[i].state.compare_exchange_strong(expected, 1))
            continue;
        std::copy(native.begin(), native.end(), g_temporaries[i].name);
        g_temporaries[i].name[native.size()] = 0;
        g_temporaries[i].state.store(2);
        return i;
    }
    return -1; // more files at once than slots: still removed on every other path
}

void unregisterTemporary(int slot)
{
    // A file that got no slot carries -1, and there is nothing to free.
    if (slot >= 0)
        g_temporaries[slot].state.store(0);
}

extern "C" void removeTemporariesAndEnd(int signal)
{
    for (TemporarySlot& slot : g_temporaries)
        if (slot.state.load() == 2) {
#if defined(_WIN32)
            _wunlink(slot.name);
#else
            ::unlink(slot.name);
#endif
        }
    // With the default action back in place, the raised signal ends the process instead of coming
    // back here.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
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

// Returns -1 with the errno value in `error` on failure. EEXIST has to arrive unchanged, since the
// constructor of ReplacementFile tries another name on that value only.
int createExclusively(const fs::path& path, int& error)
{
#if defined(_WIN32)
    int fd = -1;
    error = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                      _S_IREAD | _S_IWRITE);
    return error == 0 ? fd : -1;
#else
    // The process's umask narrows these permissions as for any new file, and a program started
    // meanwhile does not inherit the descriptor.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
#endif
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

ReplacementFile::ReplacementFile(const fs::path& target) : m_target(target)
{
    int fd = -1;
    int error = 0;
    // Only a name already taken is worth another try; any other error, such as a missing folder,
    // would come back for each name and ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = temporaryNameFor(target, nextRandom());
        fd = createExclusively(m_temporary, error);
        if (fd < 0 && error != EEXIST)
            break;
    }
    if (fd < 0)
        throw FileError(causeOf(error));
    m_slot = registerTemporary(m_temporary);
    m_buffer = std::make_unique<Buffer>(fd);
    m_stream = std::make_unique<std::ostream>(m_buffer.get());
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

void ReplacementFile::commit()
{
    close();
    // A discarded file also counts as closed, so close() returns quietly and this check prevents
    // the rename of a file that is gone.
    if (m_done)
        throw FileError("the file was discarded");
    std::error_code ec;
    // The file must be closed by now, since Windows does not rename one opened with sharing
    // denied. An existing target is replaced.
    fs::rename(m_temporary, m_target, ec);
    if (ec) {
        discard();
        throw FileError(ec.message());
    }
    // The slot is given back only after the rename, so a signal before that still finds the
    // temporary name.
    m_done = true;
    unregisterTemporary(m_slot);
    m_slot = -1;
}

void ReplacementFile::discard() noexcept
{
    if (m_done)
        return;
    // Marked first, so a second call, or the destructor after this one, does nothing. The file is
    // closed before it is removed because Windows does not delete it while this descriptor is
    // open. Errors of both steps are dropped, as the function may not throw.
    m_done = true;
    if (!m_closed) {
        m_closed = true;
        m_buffer->finish();
    }
    std::error_code ec;
    fs::remove(m_temporary, ec);
    unregisterTemporary(m_slot);
    m_slot = -1;
}

void replaceFile(const fs::path& target, std::span<const uint8_t> bytes)
{
    ReplacementFile file(target);
    // A failed write is not checked here: the buffer remembers its cause and commit() throws it.
    // The destructor then finds the temporary file already discarded.
    file.stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.commit();
}

void installTemporaryFileCleanup()
{
    std::signal(SIGINT, removeTemporariesAndEnd);
    std::signal(SIGTERM, removeTemporariesAndEnd);
#if !defined(_WIN32)
    // Sent when the terminal goes away.
    std::signal(SIGHUP, removeTemporariesAndEnd);
#else
    std::signal(SIGBREAK, removeTemporariesAndEnd);
#endif
}

// ---- Reading -----------------------------------------------------------------------------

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
