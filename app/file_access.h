// The run's access to files, behind an interface so that tests can make any
// open, read, write, close or rename fail.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace rutmire::app {

// A file could not be opened, created, written, closed or renamed; the
// message says why ("No such file or directory", "No space left on device").
class FileAccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual std::ostream& stream() = 0;
    // Flushes and closes; throws FileAccessError when any write failed.
    virtual void close() = 0;
};

class FileAccess {
public:
    virtual ~FileAccess() = default;

    // Throws FileAccessError.
    virtual std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) = 0;
    // Creates (or truncates) a file. Throws FileAccessError.
    virtual std::unique_ptr<OutputFile> create(const std::filesystem::path& path) = 0;
    // Renames `from` over `to`, replacing it. Throws FileAccessError.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual void remove(const std::filesystem::path& path) noexcept = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
};

// The real file system.
FileAccess& localFiles();

// A free name beside `target` for writing it safely: "<name>.<n>.tmp".
std::filesystem::path temporaryNameBeside(FileAccess& files, const std::filesystem::path& target);

} // namespace rutmire::app
