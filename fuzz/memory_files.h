// Files held in memory behind the run's file access, so that the fuzzer can
// drive whole runs without touching the disk. They behave as local files do
// where the run can tell: a created file exists (empty) at once, a file left
// unclosed keeps what was written, a rename replaces its target.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "app/file_access.h"

namespace rutmire::fuzz {

using Bytes = std::vector<uint8_t>;

// Reads a byte vector through a seekable stream, as an opened map file is read.
class BytesReadBuffer : public std::streambuf {
public:
    explicit BytesReadBuffer(std::shared_ptr<const Bytes> bytes) : m_bytes(std::move(bytes))
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(m_bytes->data()));
        setg(begin, begin, begin + m_bytes->size());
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

class BytesOutputFile : public app::OutputFile {
public:
    explicit BytesOutputFile(std::shared_ptr<Bytes> bytes) : m_buffer(std::move(bytes)), m_stream(&m_buffer) {}
    std::ostream& stream() override { return m_stream; }
    void close() override
    {
        if (!m_stream)
            throw app::FileAccessError("write error");
    }

private:
    BytesWriteBuffer m_buffer;
    std::ostream m_stream;
};

class MemoryFiles : public app::FileAccess {
public:
    void put(const std::string& name, Bytes bytes) { m_files[name] = std::make_shared<Bytes>(std::move(bytes)); }
    // The file's bytes, or nullptr when there is no such file.
    const Bytes* find(const std::string& name) const
    {
        const auto it = m_files.find(name);
        return it == m_files.end() ? nullptr : it->second.get();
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
            throw app::FileAccessError("No such file or directory");
        return std::make_unique<BytesInput>(it->second);
    }
    std::unique_ptr<app::OutputFile> create(const std::filesystem::path& path) override
    {
        auto bytes = std::make_shared<Bytes>();
        m_files[path.string()] = bytes;
        return std::make_unique<BytesOutputFile>(std::move(bytes));
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        const auto it = m_files.find(from.string());
        if (it == m_files.end())
            throw app::FileAccessError("No such file or directory");
        auto bytes = it->second;
        m_files.erase(it);
        m_files[to.string()] = std::move(bytes);
    }
    void remove(const std::filesystem::path& path) noexcept override { m_files.erase(path.string()); }
    bool exists(const std::filesystem::path& path) override { return m_files.count(path.string()) != 0; }

private:
    std::map<std::string, std::shared_ptr<Bytes>> m_files;
};

} // namespace rutmire::fuzz
