// A batch of the run verb: every input written into one folder under its
// own name, each map with its own seed drawn from the batch's, and no file
// written by two maps of it.
#pragma once

#include <ostream>

#include "run_arguments.h"

namespace rutmire::cli {

// Runs every map of args.maps into args.outputDir, one line each, and
// returns the exit code: failed when any map failed.
int runBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err);

} // namespace rutmire::cli
