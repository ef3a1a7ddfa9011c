// The libFuzzer target: every input is one whole run (fuzz_run_input.h), in
// memory, on a workspace kept from input to input as the window keeps it.
// A run that breaks a rule aborts, so libFuzzer saves the input as a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz_run_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static rutmire::fuzz::FuzzHarness harness;
    const std::string problem = harness.check(rutmire::fuzz::decodeFuzzInput(data, size));
    if (!problem.empty()) {
        std::fprintf(stderr, "rutmire run check failed: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
