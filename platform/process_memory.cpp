#include "process_memory.h"

// <cstdlib> first: it says whether the C library is glibc.
#include <cstdint>
#include <cstdlib>

// Under AddressSanitizer blocks come from the sanitizer's own allocator,
// not from the C library's heap.
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define RUTMIRE_HEAP_IN_LARGE_PAGES 1
#endif

#ifdef RUTMIRE_HEAP_IN_LARGE_PAGES
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace rutmire::platform {

#ifdef RUTMIRE_HEAP_IN_LARGE_PAGES

namespace {
void* volatile keptSpacer = nullptr;
}

void keepHeapInLargePages()
{
    constexpr size_t MiB = size_t{1} << 20;
    constexpr size_t LargePage = 2 * MiB;
    // Blocks up to 16 MiB come from the heap rather than from mappings of
    // their own (the section buffers are 640 KiB each), the heap grows by at
    // least 4 MiB at a time, and is not given back while the process lives.
    if (mallopt(M_MMAP_THRESHOLD, 16 * MiB) == 0 || mallopt(M_TOP_PAD, 4 * MiB) == 0 ||
        mallopt(M_TRIM_THRESHOLD, 64 * MiB) == 0)
        return;
    // An 8 MiB block, taken from the top of the heap, which grows for it;
    // freed, it is where the next blocks come from. Of it only the first
    // bytes and those just past its end are written (the C library's notes),
    // far from where a run's few megabytes will lie, so no page is there yet
    // when the system is asked to back the span with large pages.
    void* volatile block = std::malloc(8 * MiB);
    if (block == nullptr)
        return;
    const auto from = reinterpret_cast<uintptr_t>(block);
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(block);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (from + page - 1) & ~(page - 1);
    // The block lies on the heap, below its end, unless the C library gave
    // it a mapping of its own after all; then nothing is asked.
    if (end <= first || end - first > 64 * MiB ||
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0)
        return;
    // A large page is used only for a whole aligned span of its size in
    // which no small page has been made: a spacer, kept and never written,
    // makes the next blocks start at the first such boundary.
    constexpr uintptr_t ChunkNotes = 2 * sizeof(size_t);
    const uintptr_t boundary = (from + 4 * ChunkNotes + LargePage - 1) & ~(LargePage - 1);
    keptSpacer = std::malloc(boundary - from - 2 * ChunkNotes);
}

#else

void keepHeapInLargePages() {}

#endif

} // namespace rutmire::platform
