// What the run verb's command line holds once parsed, and what it asks of
// every map it runs: shared by the one run, the batch and the verb that
// registers them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "task_option_flags.h"
#include "tasks/task_kind.h"

namespace rutmire::cli {

struct RunArguments {
    std::string task;
    // INPUT OUTPUT, or with --output-dir the inputs of a batch.
    std::vector<std::string> maps;
    std::string outputDir;
    std::string picture;
    int scale = 0;
    std::string title;
    uint64_t seed = 0;
    bool force = false;
    bool json = false;
    bool sections = false; // the table of sections written, besides the summary
    int jobs = 0;          // maps of a batch run at once; 0 for one per core
    TaskOptionFlags taskOptions;

    CLI::Option* taskOption = nullptr;
    CLI::Option* outputDirOption = nullptr;
    CLI::Option* pictureOption = nullptr; // null in a build without pictures
    CLI::Option* titleOption = nullptr;
    CLI::Option* seedOption = nullptr;
};

// What a run of the tool asks for, the same for every map of a batch.
struct RunPlan {
    tasks::TaskKind kind;
    tasks::TaskOptions options;
    uint64_t seed = 0;
};

} // namespace rutmire::cli
