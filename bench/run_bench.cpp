// Whole runs of each task over the sample map, as the command line makes
// them: name check, masks, survey, rewrite, title file and the rename into
// place, reading and writing real files in a scratch folder. BM_CopySampleMap
// is the same file copied with nothing in between, for scale.
#include "changes/edited_map.h"
#include "changes/map_comparison.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/task_options.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace rutmire;
using tasks::TaskKind;

// A scratch folder holding a copy of the sample map (or a map generated with
// its options when the sample is not there), one per process.
class RunScratch {
public:
    RunScratch() : m_path(fs::temp_directory_path() / ("rutmire_run_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
        const fs::path sample = fs::path(RUTMIRE_SOURCE_DIR) / "samples" / "pzmap001.dat";
        std::error_code ec;
        fs::copy_file(sample, input(), fs::copy_options::overwrite_existing, ec);
        if (ec)
            mapgen::writeFileSafely(input(), mapgen::GenerateMap(mapgen::SampleMapOptions()));
    }
    ~RunScratch()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    fs::path input() const { return m_path / "pzmap001.dat"; }
    fs::path output() const { return m_path / "pzmap999.dat"; }

private:
    fs::path m_path;
};

const RunScratch& scratch()
{
    static const RunScratch folder;
    return folder;
}

void BM_WholeRun(benchmark::State& state)
{
    const auto task = static_cast<TaskKind>(state.range(0));
    auto workspace = std::make_unique<run::Workspace>();
    run::RunRequest request;
    request.inputName = scratch().input().string();
    request.outputName = scratch().output().string();
    request.title = std::string(mapgen::SampleMapTitle);
    request.task = task;
    request.options = run::defaultTaskOptions(task);
    request.seed = 1;
    run::RunCallbacks callbacks;
    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };

    for (auto _ : state) {
        const run::RunResult result = run::ProcessRun(*workspace, request, callbacks);
        if (result.status != run::RunStatus::Done) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.sections.data());
    }
    state.SetLabel(std::string(tasks::taskName(task)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(scratch().input())));
}
BENCHMARK(BM_WholeRun)->DenseRange(0, tasks::TaskKindCount - 1)->Unit(benchmark::kMicrosecond);

// What the command line adds to a run for its summary, once the run has
// shown it each per-hex section as read and as written: keeping the sections
// (the map as written and the entries it replaced) and comparing them hex by
// hex. Cragheaver changes every hex.
void BM_RunSummary(benchmark::State& state)
{
    const auto task = static_cast<TaskKind>(state.range(0));
    auto workspace = std::make_unique<run::Workspace>();
    run::RunRequest request;
    request.inputName = scratch().input().string();
    request.outputName = (scratch().input().parent_path() / "summary.dat").string();
    request.task = task;
    request.options = run::defaultTaskOptions(task);
    request.seed = 1;
    run::RunCallbacks callbacks;
    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    const run::RunResult result = run::ProcessRun(*workspace, request, callbacks);
    if (result.status != run::RunStatus::Done) {
        state.SkipWithError(result.message.c_str());
        return;
    }
    const changes::MapLayers read = changes::ReadMapLayers(scratch().input());
    const changes::MapLayers written = changes::ReadMapLayers(fs::path(request.outputName.text()));
    changes::EditedMap edited;
    int changed = 0;
    for (auto _ : state) {
        edited.clear();
        for (const int32_t type : changes::PerHexSectionTypes) {
            if (!read.hasSection(type))
                continue;
            edited.sectionRead(type, read.layer(type));
            edited.sectionWritten(type, written.layer(type));
        }
        changed = changes::compareMaps(edited).changedHexes;
        benchmark::DoNotOptimize(changed);
    }
    state.SetLabel(std::string(tasks::taskName(task)) + ", " + std::to_string(changed) + " hexes changed");
}
BENCHMARK(BM_RunSummary)->DenseRange(0, tasks::TaskKindCount - 1)->Unit(benchmark::kMicrosecond);

void BM_CopySampleMap(benchmark::State& state)
{
    for (auto _ : state)
        fs::copy_file(scratch().input(), scratch().output(), fs::copy_options::overwrite_existing);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(scratch().input())));
}
BENCHMARK(BM_CopySampleMap)->Unit(benchmark::kMicrosecond);

} // namespace
