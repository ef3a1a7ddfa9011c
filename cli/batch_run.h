// A batch of the run verb: every input written into one folder under its
// own name, each map with its own seed drawn from the batch's, no file
// written by two maps of it, and no input of it written at all.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include "run/workspace.h"
#include "run_arguments.h"

namespace rutmire::cli {

// Runs every map of args.maps into args.outputDir, one line each, and
// returns the exit code: failed when any map failed.
int runBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err);

// What a batch asks of the system for its jobs: a thread for each (throws
// std::system_error where the system lets no more start) and a workspace
// for each (throws std::bad_alloc where memory runs out). A batch runs with
// the jobs it could start and the main thread runs the maps itself when it
// has none; the tests replace these to see that it does.
struct BatchSystem {
    std::function<std::thread(std::function<void()>)> startThread;
    std::function<std::unique_ptr<run::Workspace>()> makeWorkspace;
};

// While one lives, batches use `system` (for the tests).
class ScopedBatchSystem {
public:
    explicit ScopedBatchSystem(BatchSystem system);
    ~ScopedBatchSystem();
    ScopedBatchSystem(const ScopedBatchSystem&) = delete;
    ScopedBatchSystem& operator=(const ScopedBatchSystem&) = delete;

private:
    BatchSystem m_previous;
};

} // namespace rutmire::cli
