// Reading and writing the sample map section by section with nothing changed,
// against a plain copy of the same bytes.
#include "mapfile/container.h"
#include "mapgen/map_generator.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace rutmire::mapfile;

// The shipped sample map, or a map generated with the same options when the
// sample is not there.
const std::string& sampleBytes()
{
    // The lambda runs on the first call only, and later calls return the same string. The
    // benchmarks make that first call before their timed loops, so neither loading nor generating
    // the map is measured.
    static const std::string bytes = [] {
        const fs::path sample = fs::path(RUTMIRE_SOURCE_DIR) / "samples" / "pzmap001.dat";
        std::ifstream in(sample, std::ios::binary);
        if (in)
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<uint8_t> generated = rutmire::mapgen::GenerateMap(rutmire::mapgen::SampleMapOptions());
        return std::string(generated.begin(), generated.end());
    }();
    return bytes;
}

// A scratch folder for the file benchmarks, one per process, removed at exit.
class ScratchDir {
public:
    // The process id in the name keeps two benchmark processes running at once out of each other's
    // folder.
    ScratchDir() : m_path(fs::temp_directory_path() / ("rutmire_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before a benchmark opens it.
        std::ofstream(m_path / "pzmap001.dat", std::ios::binary) << sampleBytes();
    }
    ~ScratchDir()
    {
        // The overload taking an error code reports a failed removal there instead of throwing a
        // filesystem error, which would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The folder is made on the first call, so a run filtered to the in-memory benchmarks never
// touches the disk.
const fs::path& scratchDir()
{
    static const ScratchDir dir;
    return dir.path();
}

// An output stream buffer over a fixed block of memory, so that the written
// bytes cost what the writes cost and no reallocation.
class MemoryOut : public std::streambuf {
public:
    // The block must outlive this buffer and keep its size, since the put area points straight
    // into it. There is no overflow(), so a write past the end fails and sets the stream's error
    // state instead of growing the block.
    explicit MemoryOut(std::string& block) { setp(block.data(), block.data() + block.size()); }
    size_t written() const { return static_cast<size_t>(pptr() - pbase()); }
};

// An input stream buffer over the bytes in memory.
class MemoryIn : public std::streambuf {
public:
    explicit MemoryIn(const std::string& bytes)
    {
        // setg() takes non-const pointers; nothing in this class writes through them, so the
        // shared sample stays unchanged.
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    // The base class version just fails, so without this tellg() and seekg() would not work on the
    // stream. With 100 bytes of which 40 are read, tellg() asks for offset 0 from the current
    // position and gets 40; seekg(-10, end) moves to 90.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        char* target = (dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr()) + off;
        // The end itself is a valid position, from which the next read reports end of file;
        // anything outside the block is refused and the read position stays put.
        if (target < eback() || target > egptr())
            return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

// One rewrite pass with no section changed; returns the sections copied.
int copySections(std::istream& in, std::ostream& out, SectionBuffers& buffers)
{
    MapReader reader(in);
    reader.readFileHeader(buffers.raw());
    out.write(reinterpret_cast<const char*>(buffers.raw()), FileHeaderSize);
    int sections = 0;
    while (MoreSections(reader)) {
        const SectionHeader header = reader.readSectionHeader();
        ReadSectionPayload(reader, header, buffers);
        // The buffers hold one section at a time, so each must be written before the next is read.
        // The false marks the section as unchanged.
        WriteSection(out, header, false, buffers);
        ++sections;
    }
    return sections;
}

void BM_ReadWriteSampleMapInMemory(benchmark::State& state)
{
    const std::string& bytes = sampleBytes();
    SectionBuffers buffers;
    // An unchanged copy is as long as its input, so the block is sized once, outside the timed
    // loop.
    std::string block(bytes.size(), '\0');
    for (auto _ : state) {
        // New stream buffers start each iteration again at the first byte of both blocks.
        MemoryIn inBuffer(bytes);
        std::istream in(&inBuffer);
        MemoryOut outBuffer(block);
        std::ostream out(&outBuffer);
        benchmark::DoNotOptimize(copySections(in, out, buffers));
        if (outBuffer.written() != bytes.size())
            state.SkipWithError("the copy differs in size from the sample");
        // Makes the compiler treat the block as read, so the writes into it cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadWriteSampleMapInMemory)->Unit(benchmark::kMicrosecond);

void BM_PlainCopySampleMapInMemory(benchmark::State& state)
{
    const std::string& bytes = sampleBytes();
    std::string block(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(block.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainCopySampleMapInMemory)->Unit(benchmark::kMicrosecond);

void BM_ReadWriteSampleMapFile(benchmark::State& state)
{
    const fs::path input = scratchDir() / "pzmap001.dat";
    const fs::path output = scratchDir() / "pzmap999.dat";
    SectionBuffers buffers;
    for (auto _ : state) {
        std::ifstream in(input, std::ios::binary);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        benchmark::DoNotOptimize(copySections(in, out, buffers));
        // Closing inside the loop counts the final flush in the time and lets the check below see
        // its failure.
        out.close();
        if (!out)
            state.SkipWithError("writing the output failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sampleBytes().size()));
}
BENCHMARK(BM_ReadWriteSampleMapFile)->Unit(benchmark::kMicrosecond);

void BM_PlainCopySampleMapFile(benchmark::State& state)
{
    const fs::path input = scratchDir() / "pzmap001.dat";
    const fs::path output = scratchDir() / "pzmap998.dat";
    // Overwriting must be allowed, because from the second iteration on the output already exists.
    for (auto _ : state)
        fs::copy_file(input, output, fs::copy_options::overwrite_existing);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sampleBytes().size()));
}
BENCHMARK(BM_PlainCopySampleMapFile)->Unit(benchmark::kMicrosecond);

void BM_StreamCopySampleMapFile(benchmark::State& state)
{
    // The same file copied through the same kind of streams in one read and
    // one write: what the section-by-section pass costs beyond the bytes.
    const fs::path input = scratchDir() / "pzmap001.dat";
    const fs::path output = scratchDir() / "pzmap997.dat";
    std::string block(sampleBytes().size(), '\0');
    for (auto _ : state) {
        std::ifstream in(input, std::ios::binary);
        // The block has the size of the whole sample, so one read takes it all; gcount() then
        // limits the write to the bytes that really arrived.
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(block.data(), in.gcount());
        out.close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sampleBytes().size()));
}
BENCHMARK(BM_StreamCopySampleMapFile)->Unit(benchmark::kMicrosecond);

} // namespace
