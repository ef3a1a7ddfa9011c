// The maps of a batch run at once by a few jobs and handed back in input
// order, and what the jobs ask of the system (threads and workspaces), which
// the tests replace.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "run/workspace.h"

namespace rutmire::cli {

// What a batch asks of the system for its jobs: a thread for each (throws
// std::system_error where the system lets no more start) and a workspace
// for each (throws std::bad_alloc where memory runs out). A batch runs with
// the jobs it could start and the main thread runs the maps itself when it
// has none; the tests replace these to see that it does.
struct BatchSystem {
    std::function<std::thread(std::function<void()>)> startThread;
    std::function<std::unique_ptr<run::Workspace>()> makeWorkspace;
};

// What batches use now: the system's own, or the one a ScopedBatchSystem set.
BatchSystem& batchSystem();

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

// The jobs of a batch when --jobs does not say: one per core.
size_t defaultJobs();

// One job's own room (its workspace and what it keeps of a map's sections),
// made once per job: it runs the map it is given there. Making one throws
// std::bad_alloc where memory runs out.
using JobRoom = std::function<void(size_t map)>;

struct OrderedRun {
    size_t maps = 0;
    // The jobs asked for; at most one a map.
    size_t jobs = 1;
    // The earlier maps each map waits for.
    const std::vector<std::vector<size_t>>* waitsFor = nullptr;
    std::function<JobRoom()> makeRoom;
    // Called on the calling thread for each map once it and every map before
    // it have run, in input order.
    std::function<void(size_t map)> ended;
};

// How an ordered run ended: with every map handed back, or stopped at `at`.
struct OrderedRunEnd {
    enum class Stop {
        None,
        NoRoom, // no job was left and the calling thread had no memory for a room of its own
        NotRun, // no job was left and the map had not run
        Threw,  // the map's run threw `failure`
    };
    Stop stop = Stop::None;
    size_t at = 0;
    std::exception_ptr failure;
    // The jobs that had a room, the calling thread counted where it ran maps.
    size_t jobsRan = 0;
};

// Runs every map of `run` with as many jobs as batchSystem() lets start and
// gives rooms to, the calling thread running the maps itself where none is
// left. Each job takes the next map not yet taken once the maps it waits for
// have ended. Every thread started has been joined when it returns.
OrderedRunEnd runOrdered(const OrderedRun& run);

} // namespace rutmire::cli
