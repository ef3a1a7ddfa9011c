/*
 * Carries the run's file access out on the local disk by handing each call to the platform layer
 * and rethrowing its errors as the run's own types with the same message. ProcessRun writes to an
 * output's stream, closes it, then commits it.
 */
#include "file_access.h"

#include <optional>

#include "platform/files.h"

namespace rutmire::run {

namespace {

class LocalOutputFile : public OutputFile {
public:
    // The try block covers the initialiser list, where m_file is constructed; a try inside the
    // body would start too late.
    explicit LocalOutputFile(const std::filesystem::path& target)
    try : m_file(target) {
    } catch (const platform::FileError& e) {
        throw FileAccessError(e.what());
    }
    std::ostream& stream() override { return m_file.stream(); }
    void close() override
    {
        try {
            m_file.close();
        } catch (const platform::FileError& e) {
            throw FileAccessError(e.what());
        }
    }
    void commit(platform::Existing existing) override
    {
        try {
            // A taken target is caught first, so it keeps a type that ProcessRun can tell from
            // other failures.
            m_file.commit(existing);
        } catch (const platform::TargetExistsError& e) {
            throw OutputExistsError(e.what());
        } catch (const platform::FileError& e) {
            throw FileAccessError(e.what());
        }
    }

private:
    platform::ReplacementFile m_file;
};

class LocalFiles : public FileAccess {
public:
    std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) override
    {
        try {
            return platform::openRegularFile(path);
        } catch (const platform::FileError& e) {
            throw FileAccessError(e.what());
        }
    }
    std::unique_ptr<OutputFile> createBeside(const std::filesystem::path& target) override
    {
        return std::make_unique<LocalOutputFile>(target);
    }
    bool exists(const std::filesystem::path& path) override
    {
        // With an error code the lookup does not throw: a path that cannot be examined counts as
        // absent.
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

} // namespace rutmire::run
