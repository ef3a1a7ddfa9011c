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
