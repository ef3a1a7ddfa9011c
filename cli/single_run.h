// One run of the run verb: INPUT to OUTPUT with the plan's task, options and
// seed, with --picture a picture of what it changed; and the request for one
// map that a batch makes the same way.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "run_arguments.h"
#include "run/run.h"

namespace rutmire::cli {

// A run's request, and the notes gathered while it was made.
struct PreparedRun {
    run::RunRequest request;
    std::vector<std::string> notes;
};

// The request to run `input` into `output` with `seed`: the title given, or
// else the input's own.
PreparedRun prepareRun(const RunArguments& args, const RunPlan& plan, const std::string& input,
                       const std::string& output, uint64_t seed);

// Runs args.maps[0] into args.maps[1] and reports it; returns the exit code.
int runOneMap(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err);

} // namespace rutmire::cli
