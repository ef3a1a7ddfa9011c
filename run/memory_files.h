// Files held in memory behind the run's file access, so that a run can be
// made without touching the disk: the window's preview runs so, and the
// fuzzer drives whole runs through them. They behave as local files do
// where the run can tell: a new file exists under a temporary name while it is
// written, a commit replaces its target, and one dropped uncommitted is gone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "file_access.h"

namespace rutmire::run {

using Bytes = std::vector<uint8_t>;

// Reads bytes held elsewhere through a seekable stream, as an opened map file
// is read; the bytes must outlive it.
class SpanReadBuffer : public std::streambuf {
public:
    explicit SpanReadBuffer(std::span<const uint8_t> bytes)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if ((which & std::ios_base::in) == 0)
            return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? static_cast<off_type>(gptr() - eback())
                                                          : static_cast<off_type>(egptr() - eback());
        return seekpos(pos_type(base + offset), which);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        const off_type at = position;
        if ((which & std::ios_base::in) == 0 || at < 0 || at > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return position;
    }
};

class SpanInput : public std::istream {
public:
    explicit SpanInput(std::span<const uint8_t> bytes) : std::istream(nullptr), m_buffer(bytes) { rdbuf(&m_buffer); }

private:
    SpanReadBuffer m_buffer;
};

// The same over a byte vector it shares.
class BytesReadBuffer : public SpanReadBuffer {
public:
    explicit BytesReadBuffer(std::shared_ptr<const Bytes> bytes) : SpanReadBuffer(*bytes), m_bytes(std::move(bytes)) {}

private:
    std::shared_ptr<const Bytes> m_bytes;
};

class BytesInput : public std::istream {
public:
    explicit BytesInput(std::shared_ptr<const Bytes> bytes) : std::istream(nullptr), m_buffer(std::move(bytes))
    {
        rdbuf(&m_buffer);
    }

private:
    BytesReadBuffer m_buffer;
};

// Appends every byte written to a vector that the file table shares.
class BytesWriteBuffer : public std::streambuf {
public:
    explicit BytesWriteBuffer(std::shared_ptr<Bytes> bytes) : m_bytes(std::move(bytes)) {}

protected:
    int overflow(int c) override
    {
        if (c != traits_type::eof())
            m_bytes->push_back(static_cast<uint8_t>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        m_bytes->insert(m_bytes->end(), reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + n);
        return n;
    }

private:
    std::shared_ptr<Bytes> m_bytes;
};

class MemoryFiles;

// A new file under a temporary name in the table until it is committed over
// its target; dropped uncommitted, it is removed.
class BytesOutputFile : public OutputFile {
public:
    BytesOutputFile(MemoryFiles& files, std::string temporary, std::string target, std::shared_ptr<Bytes> bytes)
        : m_files(files)
        , m_temporary(std::move(temporary))
        , m_target(std::move(target))
        , m_buffer(std::move(bytes))
        , m_stream(&m_buffer)
    {}
    ~BytesOutputFile() override;
    std::ostream& stream() override { return m_stream; }
    void close() override
    {
        if (!m_stream)
            throw FileAccessError("write error");
    }
    void commit(platform::Existing existing) override;

private:
    MemoryFiles& m_files;
    std::string m_temporary;
    std::string m_target;
    BytesWriteBuffer m_buffer;
    std::ostream m_stream;
    bool m_committed = false;
};

class MemoryFiles : public FileAccess {
public:
    void put(const std::string& name, Bytes bytes) { m_files[name] = std::make_shared<const Bytes>(std::move(bytes)); }
    // The same without a copy: the bytes are shared, never written.
    void put(const std::string& name, std::shared_ptr<const Bytes> bytes) { m_files[name] = std::move(bytes); }
    // The file's bytes, or nullptr when there is no such file.
    const Bytes* find(const std::string& name) const
    {
        const auto it = m_files.find(name);
        return it == m_files.end() ? nullptr : it->second.get();
    }
    // The same, shared: they stay whatever becomes of the table.
    std::shared_ptr<const Bytes> share(const std::string& name) const
    {
        const auto it = m_files.find(name);
        return it == m_files.end() ? nullptr : it->second;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (const auto& entry : m_files)
            list.push_back(entry.first);
        return list;
    }

    std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) override
    {
        const auto it = m_files.find(path.string());
        if (it == m_files.end())
            throw FileAccessError("No such file or directory");
        return std::make_unique<BytesInput>(it->second);
    }
    std::unique_ptr<OutputFile> createBeside(const std::filesystem::path& target) override
    {
        auto bytes = std::make_shared<Bytes>();
        const std::string temporary = target.string() + "." + std::to_string(++m_created) + ".tmp";
        m_files[temporary] = bytes;
        return std::make_unique<BytesOutputFile>(*this, temporary, target.string(), std::move(bytes));
    }
    void rename(const std::string& from, const std::string& to)
    {
        auto bytes = m_files.at(from);
        m_files.erase(from);
        m_files[to] = std::move(bytes);
    }
    void remove(const std::string& name) noexcept { m_files.erase(name); }
    bool exists(const std::filesystem::path& path) override { return m_files.count(path.string()) != 0; }

private:
    std::map<std::string, std::shared_ptr<const Bytes>> m_files;
    int m_created = 0;
};

inline BytesOutputFile::~BytesOutputFile()
{
    if (!m_committed)
        m_files.remove(m_temporary);
}

inline void BytesOutputFile::commit(platform::Existing existing)
{
    close();
    if (existing == platform::Existing::Keep && m_files.exists(m_target))
        throw OutputExistsError(platform::TargetExistsError::TargetExistsCause);
    m_files.rename(m_temporary, m_target);
    m_committed = true;
}

} // namespace rutmire::run
