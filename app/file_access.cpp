/*
 * Opens, creates, renames and removes files through the standard library, and turns a failed open,
 * write, close or rename into a FileAccessError. The file streams give no reason for a failure, so
 * errno is cleared just before they are used and lastCause() reads it right after. The rename and
 * the queries use error codes instead.
 */
#include "file_access.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace rutmire::app {

namespace {

std::string lastCause()
{
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

class LocalOutputFile : public OutputFile {
public:
    explicit LocalOutputFile(const std::filesystem::path& path)
    {
        errno = 0;
        m_stream.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!m_stream)
            throw FileAccessError(lastCause());
    }
    std::ostream& stream() override { return m_stream; }
    void close() override
    {
        errno = 0;
        m_stream.flush();
        // Stream errors stick, so a write that failed long before this call still shows here.
        const bool flushed = static_cast<bool>(m_stream);
        m_stream.close();
        if (!flushed || !m_stream)
            throw FileAccessError(lastCause());
    }

private:
    std::ofstream m_stream;
};

class LocalFiles : public FileAccess {
public:
    std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) override
    {
        std::error_code ec;
        // On POSIX systems a folder can open like a file and fail only when read, so it is refused
        // first.
        if (std::filesystem::is_directory(path, ec))
            throw FileAccessError("it is a folder, not a file");
        errno = 0;
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*in)
            throw FileAccessError(lastCause());
        return in;
    }
    std::unique_ptr<OutputFile> create(const std::filesystem::path& path) override
    {
        return std::make_unique<LocalOutputFile>(path);
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (ec)
            throw FileAccessError(ec.message());
    }
    void remove(const std::filesystem::path& path) noexcept override
    {
        // This function is noexcept, so a failure is dropped; a missing file is no error.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    bool exists(const std::filesystem::path& path) override
    {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    }
};

} // namespace

FileAccess& localFiles()
{
    static LocalFiles files;
    return files;
}

// Tries n = 0, 1, 2 and so on: with "a.dat.0.tmp" taken, "a.dat" gives "a.dat.1.tmp". Appending to
// the name keeps the file in the target's folder, so the later rename stays within it.
std::filesystem::path temporaryNameBeside(FileAccess& files, const std::filesystem::path& target)
{
    for (int n = 0;; ++n) {
        std::filesystem::path candidate = target;
        candidate += "." + std::to_string(n) + ".tmp";
        if (!files.exists(candidate))
            return candidate;
    }
}

} // namespace rutmire::app
