// The run's file access over the real file system, with any step made to
// fail on purpose: opening the input, reading it past a given byte, creating,
// writing past a given byte or renaming the map or its title file.
#pragma once

#include <algorithm>
#include <climits>
#include <filesystem>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "run/file_access.h"

namespace rutmire::testing {

class FaultyFiles : public run::FileAccess {
public:
    int readsOpened = 0;
    bool failOpenRead = false;
    bool failCreate = false;       // of the map (not the title file)
    bool noMemoryToCreate = false; // the map's create finds no memory left
    bool failTitleCreate = false;
    bool failRename = false; // of the map
    bool failTitleRename = false;
    long failWriteAfter = -1; // bytes into the map
    long failTitleWriteAfter = -1;
    long failReadAfter = -1; // bytes into the input

    std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) override
    {
        ++readsOpened;
        if (failOpenRead)
            throw run::FileAccessError("injected open failure");
        auto real = run::localFiles().openForReading(path);
        if (failReadAfter < 0)
            return real;
        return std::make_unique<FailingInput>(*real, failReadAfter);
    }
    std::unique_ptr<run::OutputFile> createBeside(const std::filesystem::path& target) override
    {
        const bool title = isTitle(target);
        if ((title && failTitleCreate) || (!title && failCreate))
            throw run::FileAccessError("injected create failure");
        if (!title && noMemoryToCreate)
            throw std::bad_alloc();
        return std::make_unique<FaultyOutput>(run::localFiles().createBeside(target),
                                              title ? failTitleWriteAfter : failWriteAfter,
                                              title ? failTitleRename : failRename);
    }
    bool exists(const std::filesystem::path& path) override { return run::localFiles().exists(path); }

private:
    static bool isTitle(const std::filesystem::path& target) { return target.extension() == ".cmt"; }

    // Delivers the file's first `budget` bytes; a read of any byte after them
    // fails as a device error does (the stream goes bad). Seeking is free, so
    // the reader still learns the file's size.
    class FailingReadBuffer : public std::streambuf {
    public:
        FailingReadBuffer(std::istream& real, long budget)
            : m_bytes(std::istreambuf_iterator<char>(real), std::istreambuf_iterator<char>())
            , m_budget(std::min<size_t>(static_cast<size_t>(budget), m_bytes.size()))
        {
            place(0);
        }

    protected:
        int_type underflow() override
        {
            if (m_budget < m_bytes.size())
                throw std::ios_base::failure("injected read failure");
            return traits_type::eof();
        }
        pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
        {
            const off_type base = dir == std::ios_base::beg   ? 0
                                  : dir == std::ios_base::cur ? static_cast<off_type>(gptr() - m_bytes.data())
                                                              : static_cast<off_type>(m_bytes.size());
            return seekpos(pos_type(base + offset), std::ios_base::in);
        }
        pos_type seekpos(pos_type position, std::ios_base::openmode) override
        {
            const off_type at = position;
            if (at < 0 || static_cast<size_t>(at) > m_bytes.size())
                return pos_type(off_type(-1));
            place(static_cast<size_t>(at));
            return position;
        }

    private:
        // Past the budget the get area is empty, so the next read underflows.
        void place(size_t at)
        {
            char* begin = m_bytes.data();
            setg(begin, begin + at, begin + std::max(at, m_budget));
        }

        std::vector<char> m_bytes;
        size_t m_budget;
    };
    class FailingInput : public std::istream {
    public:
        FailingInput(std::istream& real, long budget) : std::istream(nullptr), m_buffer(real, budget)
        {
            rdbuf(&m_buffer);
        }

    private:
        FailingReadBuffer m_buffer;
    };

    // Writes through to a real file until the budget is spent, then fails.
    class FailingWriteBuffer : public std::streambuf {
    public:
        FailingWriteBuffer(std::ostream& target, long budget) : m_target(target), m_budget(budget) {}

    protected:
        int overflow(int c) override
        {
            if (c == traits_type::eof())
                return 0;
            char ch = static_cast<char>(c);
            return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            const std::streamsize allowed = std::min<std::streamsize>(n, m_budget);
            m_target.write(s, allowed);
            m_budget -= allowed;
            return allowed;
        }

    private:
        std::ostream& m_target;
        long m_budget;
    };
    // The real file beside its target, with writes that fail after a budget
    // of bytes (a negative budget never fails) and a rename that may fail.
    class FaultyOutput : public run::OutputFile {
    public:
        FaultyOutput(std::unique_ptr<run::OutputFile> real, long budget, bool failRename)
            : m_real(std::move(real))
            , m_buffer(m_real->stream(), budget < 0 ? LONG_MAX : budget)
            , m_stream(&m_buffer)
            , m_failRename(failRename)
        {}
        std::ostream& stream() override { return m_stream; }
        void close() override
        {
            m_real->close();
            if (!m_stream)
                throw run::FileAccessError("No space left on device");
        }
        void commit(platform::Existing existing) override
        {
            if (m_failRename)
                throw run::FileAccessError("injected rename failure");
            m_real->commit(existing);
        }

    private:
        std::unique_ptr<run::OutputFile> m_real;
        FailingWriteBuffer m_buffer;
        std::ostream m_stream;
        bool m_failRename;
    };
};

} // namespace rutmire::testing
