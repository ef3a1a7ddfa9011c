#include "platform/process_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

// The mapping of this process that holds `address`, as /proc/self/smaps
// describes it: its name ("[heap]" for the heap) and its VmFlags ("hg" once
// large pages are asked for).
struct Mapping {
    std::string name;
    std::string flags;
};

Mapping mappingOf(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    Mapping found;
    while (std::getline(smaps, line)) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            if (inside)
                return found;
            inside = start <= at && at < end;
            if (inside) {
                std::string permissions, offset, device, inode;
                fields >> permissions >> offset >> device >> inode;
                std::getline(fields >> std::ws, found.name);
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            found.flags = line;
        }
    }
    return found;
}

bool largePagesOffered()
{
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(enabled, modes) && modes.find("[never]") == std::string::npos;
}

// In a child process of its own, as the heap's settings last as long as the
// process: section buffers allocated after the call lie on the heap, in the
// span given large pages, and the first of them (but for the C library's
// notes before it) at the start of a large page.
TEST(ProcessMemoryDeathTest, ARunsBuffersComeFromTheHeapKeptInLargePages)
{
    if (!largePagesOffered())
        GTEST_SKIP() << "this system offers no large pages";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rutmire::platform::keepHeapInLargePages();
            char* volatile raw = static_cast<char*>(std::malloc(640 * 1024));
            char* volatile payload = static_cast<char*>(std::malloc(640 * 1024));
            bool kept = true;
            for (const char* at : {raw + 4096, raw + 640 * 1024 - 1, payload, payload + 640 * 1024 - 1}) {
                const Mapping mapping = mappingOf(at);
                if (mapping.name != "[heap]" || mapping.flags.find(" hg") == std::string::npos) {
                    std::fprintf(stderr, "%p: mapping \"%s\", %s\n", static_cast<const void*>(at), mapping.name.c_str(),
                                 mapping.flags.c_str());
                    kept = false;
                }
            }
            const auto offset = reinterpret_cast<uintptr_t>(raw) % (2 * 1024 * 1024);
            if (offset > 64 && offset < 2 * 1024 * 1024 - 64) {
                std::fprintf(stderr, "the first buffer starts %ju bytes into a large page\n",
                             static_cast<uintmax_t>(offset));
                kept = false;
            }
            std::free(payload);
            std::free(raw);
            std::exit(kept ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Without the call the same block is a mapping of its own, as the C library
// gives blocks of that size: so the test above sees what the call changed.
TEST(ProcessMemoryDeathTest, WithoutTheCallSuchABlockIsAMappingOfItsOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* volatile buffer = std::malloc(640 * 1024);
            const bool onHeap = mappingOf(buffer).name == "[heap]";
            std::free(buffer);
            std::exit(onHeap ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

#endif

} // namespace
