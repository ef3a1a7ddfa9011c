// A run made in memory: the input map's bytes as read once by the caller,
// the new map's bytes kept, nothing read from or written to the disk. It is
// the processing run itself (ProcessRun) over files held in memory, so that
// what it makes is byte for byte what a run to a file writes with the same
// request and seed.
#pragma once

#include <memory>

#include "memory_files.h"
#include "run.h"

namespace rutmire::run {

struct MemoryRunOutcome {
    RunResult result;
    // The new map's bytes when result.status is Done, else null.
    std::shared_ptr<const Bytes> map;
};

// Runs `request` on `input` (shared, not copied) as if it were the file
// request.inputName. The
// output name only names the new map in messages; no existing output is
// ever asked about, and the title file goes nowhere. The callbacks' watcher
// is shown the sections as a run to a file shows them.
MemoryRunOutcome ProcessRunInMemory(Workspace& workspace, const RunRequest& request, std::shared_ptr<const Bytes> input,
                                    const RunCallbacks& callbacks = {});

} // namespace rutmire::run
