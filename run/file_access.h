// The run's access to files, behind an interface so that tests can make any
// open, read, write, close or rename fail.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/files.h"

namespace rutmire::run {

// A file could not be opened, created, written, closed or renamed; the
// message says why ("No such file or directory", "No space left on device").
class FileAccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A commit that was not to replace anything found a file at its target (one
// that appeared after the run looked); that file stays as it is.
class OutputExistsError : public FileAccessError {
public:
    using FileAccessError::FileAccessError;
};

// A new file being written beside its target under a temporary name of its
// own. Destroyed before commit(), it removes the temporary file.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual std::ostream& stream() = 0;
    // Flushes and closes; throws FileAccessError with the cause of the first
    // failed write (the temporary file is then gone).
    virtual void close() = 0;
    // Renames the closed file over its target. Throws FileAccessError; the
    // target then stays as it was. With Existing::Keep a file at the target
    // is never replaced: OutputExistsError.
    virtual void commit(platform::Existing existing) = 0;
};

class FileAccess {
public:
    virtual ~FileAccess() = default;

    // Opens a regular file; a folder, a pipe or a device is refused at once.
    // Throws FileAccessError.
    virtual std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) = 0;
    // Starts writing a new file that will replace `target` once committed.
    // Throws FileAccessError.
    virtual std::unique_ptr<OutputFile> createBeside(const std::filesystem::path& target) = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
};

// The real file system.
FileAccess& localFiles();

} // namespace rutmire::run
