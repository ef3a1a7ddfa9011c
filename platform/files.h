// How the program opens and writes files, the same way for every file it
// touches: only regular files are read, and no open can block (a FIFO, a
// device or a folder is refused at once); every file is written beside its
// target under a temporary name of its own, created exclusively, and renamed
// over the target only once it is complete, so a file appears whole or not
// at all, and two writers of one file never share a temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rutmire::platform {

// A file could not be opened, read, created, written or renamed. The message
// is the cause as the system words it ("No such file or directory", "No
// space left on device") or one of ours ("it is a folder, not a file").
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A commit that was not to replace anything found a file at the target: one
// that appeared after the caller looked. That file is left as it is.
class TargetExistsError : public FileError {
public:
    TargetExistsError() : FileError(TargetExistsCause) {}
    static constexpr const char* TargetExistsCause = "it already exists";
};

// Whether a commit may replace a file it finds at the target.
enum class Existing { Replace, Keep };

// The causes given for names that are not regular files.
inline constexpr const char* FolderCause = "it is a folder, not a file";
inline constexpr const char* NotRegularCause = "it is not a regular file (a pipe, a device or a socket)";

// Opens a regular file for reading; on Windows others may not write it while
// it is open. The stream can seek and report its size. Throws FileError.
std::unique_ptr<std::istream> openRegularFile(const std::filesystem::path& path);

// The first `limit` bytes of a regular file (all of it when shorter).
// Throws FileError.
struct FileStart {
    std::string bytes;
    bool whole = true; // false when the file holds more than `limit` bytes
};
FileStart readFileStart(const std::filesystem::path& path, size_t limit);

// A file being written beside `target`. The temporary file is removed on
// every path that does not end in commit(): a failed write, a failed rename,
// an exception, and (once installTemporaryFileCleanup has run) the signals
// that end a process.
//
// A target that is a symbolic link stays one: the file it finally leads to
// is replaced, from a temporary file beside that file, so a map or a settings
// file kept elsewhere through a link gets the new content. A replaced file's
// permissions are kept.
class ReplacementFile {
public:
    // Creates the temporary file. Throws FileError.
    explicit ReplacementFile(const std::filesystem::path& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temporaryPath() const { return m_temporary; }

    // Writes go here; the stream fails at the first write the system refuses.
    std::ostream& stream();
    // Flushes and closes the temporary file. Throws FileError with the cause
    // of the first failed write or of the close; the temporary file is then
    // removed.
    void close();
    // Closes (when not yet done) and renames the temporary file over the
    // target. Throws FileError; the target then stays as it was. With
    // Existing::Keep the rename itself refuses to replace a file (one that
    // appeared since the caller looked): TargetExistsError, and that file
    // stays.
    void commit(Existing existing = Existing::Replace);
    // Removes the temporary file now.
    void discard() noexcept;

private:
    class Buffer;

    struct Registration;

    std::filesystem::path m_target;
    std::filesystem::path m_destination; // the target, its links followed
    std::filesystem::path m_temporary;
    std::unique_ptr<Buffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
    std::unique_ptr<Registration> m_registration;
    bool m_closed = false;
    bool m_done = false;
};

// Writes `bytes` as the whole new content of `target`. Throws FileError.
void replaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// Removes the temporary files still being written when the process receives
// SIGINT, SIGTERM, SIGHUP or SIGPIPE (a console's Ctrl+C or Ctrl+Break on
// Windows), then ends the process as the signal would have. A signal ignored
// when the program started (SIGHUP under nohup) stays ignored.
//
// Called by a program's main before it starts any thread: on Linux the
// signals are then held back from every thread the program starts and taken
// by one thread of their own, which first stops any new temporary file from
// being made and then removes every one there is.
void installTemporaryFileCleanup();

// The names a path leads through: the path itself, then each symbolic
// link's target in turn (a relative one read from the link's folder), as
// many links in a row as Linux follows. The last is no link, unless the
// links lead round in a loop or one cannot be read.
std::vector<std::filesystem::path> linkChain(const std::filesystem::path& path);

// The kind of thing a name leads to, links followed; nullopt when nothing is
// there.
enum class NameKind { RegularFile, Folder, Other };
std::optional<NameKind> nameKind(const std::filesystem::path& path);

} // namespace rutmire::platform
