// What a run holds in memory: the workspace's fixed buffers and per-hex
// arrays, and nothing that grows from run to run or from section to section.
// Allocations are counted through this test program's own operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>

#include "test_files.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/task_options.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};
std::atomic<size_t> g_allocatedBytes{0};
std::atomic<size_t> g_largestAllocation{0};

void* allocate(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
        size_t largest = g_largestAllocation.load(std::memory_order_relaxed);
        while (size > largest && !g_largestAllocation.compare_exchange_weak(largest, size))
            ;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// The array forms and the nothrow forms of the standard library forward here.
void* operator new(std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace rutmire::run {
namespace {

using rutmire::testing::TempFolder;
using rutmire::testing::writeBytes;
using tasks::TaskKind;

// Whether AddressSanitizer is in the program, which keeps freed memory in
// quarantine so that its peak grows with every allocation whatever the
// program holds. Asked at run time: in the fuzz build only the libraries are
// compiled with the sanitizer, this file is not.
#if defined(__linux__)
extern "C" void __asan_init() __attribute__((weak));
bool underAddressSanitizer() { return &__asan_init != nullptr; }
#else
bool underAddressSanitizer() { return false; }
#endif

// The process's peak resident memory in KiB ("VmHWM" of /proc/self/status),
// or -1 where the system does not say.
long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct AllocationCount {
    size_t allocations = 0;
    size_t bytes = 0;
    size_t largest = 0;
};

template <typename Call>
AllocationCount countAllocations(Call&& call)
{
    g_allocations = 0;
    g_allocatedBytes = 0;
    g_largestAllocation = 0;
    g_counting = true;
    call();
    g_counting = false;
    return {g_allocations.load(), g_allocatedBytes.load(), g_largestAllocation.load()};
}

RunRequest requestFor(const std::string& input, const std::string& output, TaskKind task, int run)
{
    RunRequest request;
    request.inputName = input;
    request.outputName = output;
    request.title = "Memory map " + std::to_string(run);
    request.task = task;
    request.options = defaultTaskOptions(task);
    request.options.chance = (run * 37) % 101;
    request.options.grouping = 1 + run % 4;
    request.options.strict = run % 3 == 0;
    request.seed = static_cast<uint64_t>(run);
    return request;
}

TEST(RunMemory, AThousandRunsInOneProcessKeepThePeakMemoryFlat)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's quarantine grows the peak on its own";
    if (peakResidentKiB() < 0)
        GTEST_SKIP() << "no VmHWM in /proc/self/status on this system";

    TempFolder folder;
    const mapgen::Climate climates[] = {mapgen::Climate::Summer, mapgen::Climate::Winter, mapgen::Climate::Desert,
                                        mapgen::Climate::Jungle, mapgen::Climate::Rough};
    std::vector<std::string> inputs;
    for (const mapgen::Climate climate : climates) {
        mapgen::MapGenOptions options;
        options.seed = 500 + inputs.size();
        options.climate = climate;
        inputs.push_back(folder.file(std::string(mapgen::climateName(climate)) + ".dat"));
        writeBytes(inputs.back(), mapgen::GenerateMap(options));
    }
    const std::string output = folder.file("out.dat");

    auto workspace = std::make_unique<Workspace>();
    RunCallbacks callbacks;
    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    long after50 = 0;
    for (int run = 1; run <= 1000; ++run) {
        const TaskKind task = tasks::AllTaskKinds[static_cast<size_t>(run % tasks::TaskKindCount)];
        const RunResult result =
            ProcessRun(*workspace, requestFor(inputs[run % inputs.size()], output, task, run), callbacks);
        ASSERT_EQ(result.status, RunStatus::Done) << "run " << run << ": " << result.message;
        if (run == 50)
            after50 = peakResidentKiB();
    }
    const long after1000 = peakResidentKiB();
    std::cout << "peak resident memory: " << after50 << " KiB after 50 runs, " << after1000
              << " KiB after 1000 runs (growth " << after1000 - after50 << " KiB)\n";
    RecordProperty("PeakKiBAfter50Runs", static_cast<int>(after50));
    RecordProperty("PeakKiBAfter1000Runs", static_cast<int>(after1000));
    // A few pages of allocator slack; a run that kept one section buffer, a
    // mask or one map's worth of reports would add hundreds of KiB.
    EXPECT_LE(after1000 - after50, 64);
}

// A map of the sections a Daubster run reads and changes, with `extra`
// further sections of assorted types after them.
std::vector<uint8_t> mapWithExtraSections(int extra)
{
    mapgen::MapBuilder builder;
    builder.addSection(2, mapgen::blankImageLayer(mapfile::makeImageCode(0, 3)), 1);
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    for (int i = 0; i < extra; ++i) {
        const int32_t type = i % 3 == 0 ? 8 : i % 3 == 1 ? 6 : 40 + i;
        if (type == 8)
            builder.addSection(type, mapgen::blankAttributeLayer(), 1);
        else if (type == 6)
            builder.addSection(type, mapgen::blankImageLayer(), 0);
        else
            builder.addSection(type, std::vector<uint8_t>(20000, static_cast<uint8_t>(i)), 1);
    }
    return builder.bytes();
}

TEST(RunMemory, ARunAllocatesNothingPerSectionBeyondItsReport)
{
    TempFolder folder;
    // Names of one length: on Windows a path is a wide string whose short
    // form holds seven characters, so "many.dat" would allocate in the name
    // check where "few.dat" does not, and count as per-section growth.
    const std::string few = folder.file("few.dat");
    const std::string many = folder.file("lot.dat");
    constexpr int ExtraSections = 90;
    writeBytes(few, mapWithExtraSections(0));
    writeBytes(many, mapWithExtraSections(ExtraSections));

    auto workspace = std::make_unique<Workspace>();
    RunCallbacks callbacks;
    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    for (const TaskKind task : tasks::AllTaskKinds) {
        SCOPED_TRACE(std::string(tasks::taskName(task)));
        auto runOn = [&](const std::string& input) {
            RunResult result;
            const AllocationCount count = countAllocations([&] {
                result = ProcessRun(*workspace, requestFor(input, folder.file("out.dat"), task, 5), callbacks);
            });
            EXPECT_EQ(result.status, RunStatus::Done) << result.message;
            return count;
        };
        runOn(few); // the first run of a task may set up what it keeps
        const AllocationCount small = runOn(few);
        const AllocationCount large = runOn(many);
        const double perSection = static_cast<double>(large.bytes - small.bytes) / ExtraSections;
        std::cout << tasks::taskName(task) << ": " << small.allocations << " allocations (" << small.bytes
                  << " bytes) for 2 sections, " << large.allocations << " (" << large.bytes << " bytes) for "
                  << 2 + ExtraSections << "; " << perSection << " bytes per section, largest allocation "
                  << large.largest << " bytes\n";
        // The section reports grow a vector: a few dozen bytes per section
        // in all, in a handful of allocations.
        EXPECT_LE(perSection, 64.0);
        EXPECT_LE(large.allocations - small.allocations, 16u);
        // No payload is ever copied: a section of these maps holds 20,000 to
        // 480,000 bytes, and nothing of that size is allocated during a run
        // (the largest are the file streams' buffers).
        EXPECT_LT(large.largest, 20000u);
    }
}

} // namespace
} // namespace rutmire::run
