// `rutmire-cli run TASK INPUT OUTPUT [options]`: one processing run, with the
// task's defaults for every option not given, and with --picture a picture of
// what the run changed. `rutmire-cli run TASK --output-dir DIR INPUT...`: a
// batch, each input written into DIR under its own name, every map with its
// own seed drawn from the one given, so a batch repeats exactly and any map
// of it can be run again alone. The command line neither reads nor writes the
// settings file. The seeds used are always printed.
//
// Here the verb is registered and what it was given checked; the task
// options, the one run, the batch and the report each have a file of their
// own.
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "batch_run.h"
#include "cli.h"
#include "command.h"
#include "decimal_option.h"
#include "named_files.h"
#include "printable.h"
#include "run_arguments.h"
#include "single_run.h"
#include "hexgrid/random_source.h"
#include "platform/ascii_case.h"
#include "run/task_descriptions.h"
#include "run/task_options.h"
#ifdef RUTMIRE_HAVE_RENDER
#include "render/picture.h"
#endif

namespace rutmire::cli {

namespace {

using tasks::TaskKind;

std::string taskList()
{
    std::string list;
    for (const TaskKind kind : tasks::AllTaskKinds)
        list += (list.empty() ? "" : ", ") + platform::asciiLowered(tasks::taskName(kind));
    return list;
}

int execute(const RunArguments& args, std::ostream& out, std::ostream& err)
{
    const std::optional<TaskKind> kind = tasks::taskFromName(args.task);
    if (!kind) {
        err << "run: unknown task '" << printable(args.task) << "'; choose one of " << taskList() << "\n";
        return ExitUsage;
    }
    const bool batch = args.outputDirOption->count() > 0;
    if (!batch && args.maps.size() != 2) {
        err << "run: " << (args.maps.size() < 2 ? "an output map is needed" : "too many maps")
            << ": give INPUT OUTPUT, or --output-dir DIR and any number of inputs\n";
        return ExitUsage;
    }
    if (!batch && args.pictureOption && args.pictureOption->count() > 0 && !isPngName(args.picture)) {
        err << "run: the picture " << printable(args.picture) << " must be named *.png\n";
        return ExitUsage;
    }
    RunPlan plan{*kind, run::defaultTaskOptions(*kind)};
    if (const auto problem = args.taskOptions.applyTo(*kind, plan.options)) {
        err << "run: " << *problem << "\n";
        return ExitUsage;
    }
    plan.seed = args.seedOption->count() > 0 ? args.seed : hexgrid::seedFromClock();
    return batch ? runBatch(args, plan, out, err) : runOneMap(args, plan, out, err);
}

// The verb's help. `run --help` shows every task option with each task's
// default; `run TASK --help` the task's description and its own options
// only, with their defaults for it. The flags' negations show without
// CLI11's "--no-mud{false}", which reads as "off by default" for a check box
// that is on.
class RunHelp : public CLI::Formatter {
public:
    explicit RunHelp(std::shared_ptr<const RunArguments> args) : m_args(std::move(args)) {}

    std::string make_description(const CLI::App* app) const override
    {
        const std::optional<TaskKind> kind = chosenTask();
        if (!kind)
            return CLI::Formatter::make_description(app);
        std::string text = std::string(tasks::taskName(*kind)) + "\n\n";
        for (const std::string_view line : run::taskDescription(*kind))
            text += (line.empty() ? "" : "  " + std::string(line)) + "\n";
        return text + "\n";
    }

    std::string make_option(const CLI::Option* opt, bool isPositional) const override
    {
        const std::optional<TaskKind> kind = chosenTask();
        if (kind && m_args->taskOptions.owns(opt) && m_args->taskOptions.helpFor(opt, *kind).empty())
            return {};
        return CLI::Formatter::make_option(opt, isPositional);
    }

    std::string make_option_name(const CLI::Option* opt, bool isPositional) const override
    {
        std::string name = CLI::Formatter::make_option_name(opt, isPositional);
        for (size_t open = name.find('{'); open != std::string::npos; open = name.find('{', open))
            name.erase(open, name.find('}', open) + 1 - open);
        return name;
    }

    std::string make_option_desc(const CLI::Option* opt) const override
    {
        const std::optional<TaskKind> kind = chosenTask();
        if (kind && m_args->taskOptions.owns(opt))
            return m_args->taskOptions.helpFor(opt, *kind);
        return CLI::Formatter::make_option_desc(opt);
    }

    std::string make_footer(const CLI::App* app) const override
    {
        const std::string footer = CLI::Formatter::make_footer(app);
        if (chosenTask())
            return footer;
        return footer + "\nIn brackets: each task's default for the option. rutmire-cli run TASK --help shows "
                        "the task's description and its options alone.\n";
    }

private:
    // The task named before --help, if it is one.
    std::optional<TaskKind> chosenTask() const
    {
        if (!m_args->taskOption || m_args->taskOption->results().empty())
            return std::nullopt;
        return tasks::taskFromName(m_args->taskOption->results().front());
    }

    std::shared_ptr<const RunArguments> m_args;
};

} // namespace

Command addRunCommand(CLI::App& app)
{
    auto args = std::make_shared<RunArguments>();
    CLI::App* run = app.add_subcommand("run", "Run one terrain task over a map and write a new map");
    run->formatter(std::make_shared<RunHelp>(args));
    args->taskOption = run->add_option("task", args->task,
                                       "axlebreaker, cragheaver, daubster, flintscar, hazemaker, morassifier or "
                                       "sylvanwright (any letter case)")
                           ->required();
    run->add_option("maps", args->maps,
                    "INPUT OUTPUT: the map to read (never written) and the map to write, with its title file "
                    "beside it; with --output-dir, the maps to read")
        ->required();
    args->outputDirOption = run->add_option(
        "--output-dir", args->outputDir,
        "A batch: write each input into this folder under its own name, each with its own seed drawn from --seed");
#ifdef RUTMIRE_HAVE_RENDER
    args->pictureOption =
        run->add_option("--picture", args->picture, "Also draw what the run changed as a PNG picture (*.png)");
    args->scale = render::DefaultScale;
    run->add_option("--scale", args->scale,
                    "Pixels per hex column of the picture (" + std::to_string(render::MinScale) + ".." +
                        std::to_string(render::MaxScale) + ", default " + std::to_string(render::DefaultScale) + ")")
        ->transform(decimalIn(render::MinScale, render::MaxScale));
#endif
    args->titleOption = run->add_option("--title", args->title, "Title of the new map (default: the input's title)");
    args->seedOption =
        run->add_option("--seed", args->seed,
                        "Seed of the random source (default: from the clock); a batch draws each map's seed from it")
            ->transform(decimalIn(0, std::numeric_limits<uint64_t>::max()));
    run->add_option("--jobs", args->jobs,
                    "A batch: how many maps run at once (default: one per core); the maps, seeds and lines are "
                    "those of one at a time")
        ->transform(decimalIn(1, 1024));
    run->add_flag("--force", args->force, "Replace an existing output, its title file and the picture");
    run->add_flag("--json", args->json, "Print the summary as one JSON object (a batch: one line per map)");
    run->add_flag("--sections", args->sections, "Print the table of the sections written, besides the summary");
    args->taskOptions.addTo(*run);

    Command command;
    command.subcommand = run;
    command.run = [args](std::ostream& out, std::ostream& err) { return execute(*args, out, err); };
    return command;
}

} // namespace rutmire::cli
