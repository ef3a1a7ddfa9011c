// A batch of the run verb: every input written into one folder under its
// own name, each map with its own seed drawn from the batch's, no file
// written by two maps of it, and no input of it written at all.
#pragma once

#include <ostream>

// What the jobs of a batch ask of the system, which the tests replace.
#include "ordered_runner.h"
#include "run_arguments.h"

namespace rutmire::cli {

// Runs every map of args.maps into args.outputDir, one line each, and
// returns the exit code: failed when any map failed.
int runBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err);

} // namespace rutmire::cli
