#include "ordered_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace rutmire::cli {

BatchSystem& batchSystem()
{
    static BatchSystem system{
        [](std::function<void()> job) { return std::thread(std::move(job)); },
        [] { return std::make_unique<run::Workspace>(); },
    };
    return system;
}

ScopedBatchSystem::ScopedBatchSystem(BatchSystem system) : m_previous(std::move(batchSystem()))
{
    batchSystem() = std::move(system);
}

ScopedBatchSystem::~ScopedBatchSystem() { batchSystem() = std::move(m_previous); }

size_t defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

OrderedRunEnd runOrdered(const OrderedRun& run)
{
    const BatchSystem& system = batchSystem();
    const size_t total = run.maps;
    const size_t jobs = std::min(run.jobs, total);
    // Set once a map has run: nullptr where it ran to its end, what it threw
    // where it did not.
    std::vector<std::optional<std::exception_ptr>> ran(total);
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<size_t> next{0};
    size_t jobsLeft = 0;   // jobs started and not yet ended
    size_t jobsAtWork = 0; // jobs that had a room
    // The next map not yet taken, run once the maps it waits for have ended;
    // false when none is left. What a map cannot handle (no memory left)
    // ends the batch at that map, as it does one map at a time: it is passed
    // on when the map's turn comes.
    const auto runNext = [&](const JobRoom& room) {
        const size_t i = next++;
        if (i >= total)
            return false;
        {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] {
                return std::all_of((*run.waitsFor)[i].begin(), (*run.waitsFor)[i].end(),
                                   [&](size_t earlier) { return ran[earlier].has_value(); });
            });
        }
        std::exception_ptr failure;
        try {
            room(i);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            ran[i] = failure;
        }
        ended.notify_all();
        return true;
    };
    const auto job = [&] {
        try {
            JobRoom room;
            try {
                room = run.makeRoom();
            } catch (const std::bad_alloc&) {
                // A job without memory for its room runs no map; the others,
                // or the calling thread, run them.
            }
            if (room) {
                {
                    const std::lock_guard lock(mutex);
                    ++jobsAtWork;
                }
                while (runNext(room)) {
                }
            }
        } catch (...) {
            // Nothing else is thrown here; whatever it were, it must not end
            // the process.
        }
        {
            const std::lock_guard lock(mutex);
            --jobsLeft;
        }
        ended.notify_all();
    };

    std::vector<std::thread> threads;
    // Whatever way the run ends, no job takes another map and every thread
    // is joined: a joinable thread destroyed would end the process.
    struct JoinedAtEnd {
        std::vector<std::thread>& threads;
        std::atomic<size_t>& next;
        size_t total;
        void now()
        {
            next = total;
            for (std::thread& thread : threads)
                if (thread.joinable())
                    thread.join();
        }
        ~JoinedAtEnd() { now(); }
    } joined{threads, next, total};
    if (jobs > 1) {
        try {
            // No room to hold the threads: none is started.
            threads.reserve(jobs);
            for (size_t j = 0; j < jobs; ++j) {
                {
                    const std::lock_guard lock(mutex);
                    ++jobsLeft;
                }
                try {
                    threads.push_back(system.startThread(job));
                } catch (...) {
                    // The system lets no more threads start (its limit on
                    // threads or on memory): the run goes on with those it has.
                    const std::lock_guard lock(mutex);
                    --jobsLeft;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
        }
    }

    OrderedRunEnd end;
    const auto stopped = [&](OrderedRunEnd::Stop stop, size_t at) {
        joined.now();
        end.stop = stop;
        end.at = at;
        return end;
    };
    JobRoom ownRoom;
    bool ranItself = false;
    for (size_t i = 0; i < total; ++i) {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return ran[i].has_value() || jobsLeft == 0; });
        if (!ran[i]) {
            // No job is left to run it, and every map before it has ended.
            lock.unlock();
            if (!ownRoom) {
                try {
                    ownRoom = run.makeRoom();
                } catch (const std::bad_alloc&) {
                    return stopped(OrderedRunEnd::Stop::NoRoom, i);
                }
            }
            ranItself = true;
            runNext(ownRoom);
            lock.lock();
            // Only if a job lost the map it took, which nothing here throws for.
            if (!ran[i]) {
                lock.unlock();
                return stopped(OrderedRunEnd::Stop::NotRun, i);
            }
        }
        const std::exception_ptr failure = *ran[i];
        lock.unlock();
        if (failure) {
            end.failure = failure;
            return stopped(OrderedRunEnd::Stop::Threw, i);
        }
        run.ended(i);
    }
    joined.now();
    end.jobsRan = jobsAtWork + (ranItself ? 1 : 0);
    return end;
}

} // namespace rutmire::cli
