// What the run verb reports of one run: the summary a designer reads, the
// JSON object a script reads, and the notes and reasons of failure both
// share.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "changes/change_summary.h"
#include "changes/edited_map.h"
#include "changes/map_comparison.h"
#include "changes/map_layers.h"
#include "run/run.h"
#include "tasks/task_kind.h"

namespace rutmire::cli {

// The picture of a run's changes and what it counted, or why it could not
// be made.
struct PictureReport {
    std::string file;
    bool written = false;
    int changedHexes = 0;
    std::vector<std::pair<std::string, int>> changes; // hexes with each kind of change found
    std::string description;                          // the counts as lines of text
    std::string error;
};

// The notes of a run: those gathered before it (the input's title file
// unread), then the run's own.
std::vector<std::string> allNotes(const std::vector<std::string>& before, const run::RunResult& result);

// Why a run did not end in Done, as the command line words it: a replace
// the designer did not allow names --force.
std::string failureMessage(const run::RunRequest& request, const run::RunResult& result);

// Both maps of a run as it read and wrote them, section by section: what
// its summary and picture are made of, without reading either map again.
// The map read is kept as the entries the run replaced of the map written.
// One serves the runs of a batch one after the other, cleared before each.
//
// For the summary alone only the sections the task may change are kept, and
// the tree layer and attribute records, which tell woods: a section the task
// leaves as stored is the same in both maps, so no hex differs in it, and it
// is left out of both (and not unpacked). A picture shows every section of
// the map written, so for one every per-hex section is kept.
class RunLayers : public run::SectionWatcher {
public:
    enum class Keep { ForSummary, ForPicture };
    RunLayers(tasks::TaskKind task, Keep keep) : m_task(task), m_keep(keep) {}

    bool watches(int32_t sectionType) const override;
    void read(int32_t sectionType, std::span<const uint8_t> payload) override;
    void written(int32_t sectionType, std::span<const uint8_t> payload) override;
    // As before the first run.
    void clear();

    changes::EditedMap maps;

private:
    tasks::TaskKind m_task;
    Keep m_keep;
};

// What a Done run changed, and what a picture of the changes is drawn from.
struct ComparedRun {
    changes::MapLayers after;
    changes::MapComparison comparison;
    changes::ChangeSummary summary;
};

// Both maps of a Done run compared once, from what `layers` saw of it; the
// map as written moves into the result.
ComparedRun compareRun(const run::RunRequest& request, RunLayers&& layers);

// What a Done run changed, as compareRun finds it.
changes::ChangeSummary summarizeRun(const run::RunRequest& request, const RunLayers& layers);

void printJson(std::ostream& out, tasks::TaskKind kind, const run::RunRequest& request, const run::RunResult& result,
               const std::vector<std::string>& notes, const PictureReport* picture = nullptr,
               const changes::ChangeSummary* summary = nullptr);

// The report on `out`, where scripts read it: the names, the seed and what
// changed, the table of sections only when asked for; the notes on `err`,
// with the refusals and failures a designer reads there.
void printSummary(std::ostream& out, std::ostream& err, tasks::TaskKind kind, const run::RunRequest& request,
                  const run::RunResult& result, const std::vector<std::string>& notes, const PictureReport* picture,
                  const changes::ChangeSummary* summary, bool sections);

} // namespace rutmire::cli
