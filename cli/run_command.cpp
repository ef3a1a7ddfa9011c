// `rutmire-cli run TASK INPUT OUTPUT [options]`: one processing run, with the
// task's defaults for every option not given. The command line neither reads
// nor writes the settings file. The seed used is always printed, so any run
// can be repeated exactly.
#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "app/run.h"
#include "app/task_settings.h"
#include "cli.h"
#include "command.h"
#include "mapfile/scenario.h"
#include "mapfile/title_file.h"

namespace rutmire::cli {

namespace {

using app::TaskOption;
using tasks::TaskKind;

// A check box of one task as a pair of flags, --NAME and --no-NAME.
struct TaskFlag {
    TaskKind task;
    const char* name;
    TaskOption option;
};
constexpr TaskFlag TaskFlags[] = {
    {TaskKind::Axlebreaker, "mud", TaskOption::MudroadMud},
    {TaskKind::Axlebreaker, "trail", TaskOption::MudroadTrail},
    {TaskKind::Axlebreaker, "rough", TaskOption::MudroadRough},
    {TaskKind::Cragheaver, "water", TaskOption::MountWater},
    {TaskKind::Daubster, "add", TaskOption::MudAdd},
    {TaskKind::Daubster, "remove", TaskOption::MudRemove},
    {TaskKind::Flintscar, "hazardous", TaskOption::Hazardous},
    {TaskKind::Flintscar, "impassable", TaskOption::Impassable},
    {TaskKind::Hazemaker, "add", TaskOption::SmokeAdd},
    {TaskKind::Hazemaker, "extra", TaskOption::SmokeExtra},
    {TaskKind::Hazemaker, "remove", TaskOption::SmokeRemove},
    {TaskKind::Sylvanwright, "add", TaskOption::TreeAdd},
    {TaskKind::Sylvanwright, "remove", TaskOption::TreeRemove},
    {TaskKind::Sylvanwright, "hazardous", TaskOption::Hazardous},
    {TaskKind::Sylvanwright, "impassable", TaskOption::Impassable},
    {TaskKind::Sylvanwright, "change-density", TaskOption::TreeDensity},
};

constexpr const char* PreferNames[] = {"coniferous", "deciduous", "dont-care"};

struct RunArguments {
    std::string task;
    std::string input;
    std::string output;
    std::string title;
    uint64_t seed = 0;
    bool force = false;
    bool json = false;
    int chance = 0;
    int grouping = 0;
    int density = 0;
    bool strict = false;
    std::string wind;
    std::string prefer;
    // One value per distinct flag name; which task owns it is checked later.
    std::map<std::string, bool> flags;

    CLI::Option* titleOption = nullptr;
    CLI::Option* seedOption = nullptr;
    CLI::Option* chanceOption = nullptr;
    CLI::Option* groupingOption = nullptr;
    CLI::Option* densityOption = nullptr;
    CLI::Option* strictOption = nullptr;
    CLI::Option* windOption = nullptr;
    CLI::Option* preferOption = nullptr;
    std::map<std::string, CLI::Option*> flagOptions;
};

uint64_t seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string taskList()
{
    std::string list;
    for (const TaskKind kind : tasks::AllTaskKinds)
        list += (list.empty() ? "" : ", ") + lowered(std::string(tasks::taskName(kind)));
    return list;
}

// The options given on the command line, over the task's defaults. Returns
// an error message for an option the task does not show.
std::optional<std::string> applyOptions(const RunArguments& args, TaskKind kind, tasks::TaskOptions& options)
{
    const std::string task = lowered(std::string(tasks::taskName(kind)));
    struct Given {
        CLI::Option* option;
        TaskOption taskOption;
        int value;
    };
    std::vector<Given> given{
        {args.chanceOption, TaskOption::Chance, args.chance},
        {args.groupingOption, TaskOption::Grouping, args.grouping},
        {args.densityOption, TaskOption::Density, args.density},
        {args.strictOption, TaskOption::Strict, args.strict ? 1 : 0},
    };
    if (args.windOption->count() > 0)
        given.push_back({args.windOption, TaskOption::Wind,
                         static_cast<int>(*mapfile::windDirectionFromName(args.wind))});
    if (args.preferOption->count() > 0) {
        int position = 0;
        while (lowered(args.prefer) != PreferNames[position])
            ++position;
        given.push_back({args.preferOption, TaskOption::Prefer, position});
    }
    for (const Given& g : given) {
        if (g.option->count() == 0)
            continue;
        if (!app::taskHasOption(kind, g.taskOption))
            return task + " has no option " + g.option->get_name();
        app::setOptionValue(options, g.taskOption, g.value);
    }
    for (const auto& [name, option] : args.flagOptions) {
        if (option->count() == 0)
            continue;
        const TaskFlag* flag = nullptr;
        for (const TaskFlag& f : TaskFlags)
            if (f.task == kind && name == f.name)
                flag = &f;
        if (!flag)
            return task + " has no option --" + name;
        app::setOptionValue(options, flag->option, args.flags.at(name) ? 1 : 0);
    }
    return std::nullopt;
}

const char* statusName(app::RunStatus status)
{
    switch (status) {
    case app::RunStatus::Done: return "done";
    case app::RunStatus::Refused: return "refused";
    case app::RunStatus::Cancelled: return "cancelled";
    case app::RunStatus::Failed: return "failed";
    }
    return "failed";
}

void printJson(std::ostream& out, TaskKind kind, const app::RunRequest& request, const app::RunResult& result)
{
    out << "{\"task\":";
    writeJsonString(out, lowered(std::string(tasks::taskName(kind))));
    out << ",\"input\":";
    writeJsonString(out, request.inputName);
    out << ",\"output\":";
    writeJsonString(out, request.outputName);
    out << ",\"seed\":" << *request.seed << ",\"status\":\"" << statusName(result.status) << "\"";
    if (!result.message.empty()) {
        out << ",\"message\":";
        writeJsonString(out, result.message);
    }
    out << ",\"theatre\":";
    if (result.theatre.empty())
        out << "null";
    else
        writeJsonString(out, result.theatre);
    out << ",\"titleWritten\":" << (result.titleWritten ? "true" : "false") << ",\"sections\":[";
    for (size_t i = 0; i < result.sections.size(); ++i) {
        const app::SectionReport& s = result.sections[i];
        out << (i ? "," : "") << "{\"number\":" << s.number << ",\"type\":" << s.sectionType
            << ",\"storedLength\":" << s.storedLength << ",\"changed\":" << (s.changed ? "true" : "false")
            << ",\"tooShort\":" << (s.tooShort ? "true" : "false") << "}";
    }
    out << "],\"notes\":[";
    for (size_t i = 0; i < result.notes.size(); ++i) {
        out << (i ? "," : "");
        writeJsonString(out, result.notes[i]);
    }
    out << "]}\n";
}

void printSummary(std::ostream& out, TaskKind kind, const app::RunRequest& request, const app::RunResult& result)
{
    out << tasks::taskName(kind) << ": " << request.inputName << " -> " << request.outputName << "\n";
    out << "seed: " << *request.seed << "\n";
    if (!result.theatre.empty())
        out << "theatre: " << result.theatre << "\n";
    if (!result.sections.empty()) {
        out << "section  type  stored bytes  result\n";
        for (const app::SectionReport& s : result.sections) {
            char line[96];
            std::snprintf(line, sizeof line, "%7d  %4d  %12d  %s\n", s.number, s.sectionType, s.storedLength,
                          s.changed ? "changed" : (s.tooShort ? "too short, copied" : "copied"));
            out << line;
        }
    }
    for (const std::string& note : result.notes)
        out << "note: " << note << "\n";
    if (result.status == app::RunStatus::Done)
        out << (result.titleWritten ? "title file written\n" : "") << "done\n";
}

int execute(const RunArguments& args, std::ostream& out, std::ostream& err)
{
    const std::optional<TaskKind> kind = tasks::taskFromName(args.task);
    if (!kind) {
        err << "run: unknown task '" << args.task << "'; choose one of " << taskList() << "\n";
        return ExitUsage;
    }
    app::RunRequest request;
    request.task = *kind;
    request.inputName = args.input;
    request.outputName = args.output;
    request.options = app::defaultTaskOptions(*kind);
    if (const auto problem = applyOptions(args, *kind, request.options)) {
        err << "run: " << *problem << "\n";
        return ExitUsage;
    }
    request.title = args.titleOption->count() > 0 ? args.title : mapfile::ReadTitleFile(args.input).value_or("");
    request.seed = args.seedOption->count() > 0 ? args.seed : seedFromClock();

    app::RunCallbacks callbacks;
    callbacks.confirmReplace = [&](const std::string&) { return args.force; };
    auto workspace = std::make_unique<app::Workspace>();
    const app::RunResult result = app::ProcessRun(*workspace, request, callbacks);

    if (args.json)
        printJson(out, *kind, request, result);
    else
        printSummary(out, *kind, request, result);
    switch (result.status) {
    case app::RunStatus::Done: return ExitDone;
    case app::RunStatus::Cancelled:
        err << "run: " << request.outputName << " already exists; use --force to replace it\n";
        return ExitFailed;
    case app::RunStatus::Refused:
    case app::RunStatus::Failed: err << "run: " << result.message << "\n"; return ExitFailed;
    }
    return ExitFailed;
}

} // namespace

Command addRunCommand(CLI::App& app)
{
    auto args = std::make_shared<RunArguments>();
    CLI::App* run = app.add_subcommand("run", "Run one terrain task over a map and write a new map");
    run->add_option("task", args->task, "axlebreaker, cragheaver, daubster, flintscar, hazemaker, morassifier or "
                                        "sylvanwright (any letter case)")
        ->required();
    run->add_option("input", args->input, "The map to read (never written)")->required();
    run->add_option("output", args->output, "The map to write, with its title file beside it")->required();
    args->titleOption = run->add_option("--title", args->title, "Title of the new map (default: the input's title)");
    args->seedOption = run->add_option("--seed", args->seed, "Seed of the random source (default: from the clock)");
    run->add_flag("--force", args->force, "Replace an existing output");
    run->add_flag("--json", args->json, "Print the summary as one JSON object");
    args->chanceOption =
        run->add_option("--chance", args->chance, "Per cent of the eligible hexes (0..100)")->check(CLI::Range(0, 100));
    args->groupingOption = run->add_option("--grouping", args->grouping, "1 many small patches .. 4 few large ones")
                               ->check(CLI::Range(1, 4));
    args->densityOption = run->add_option("--density", args->density, "Density (0..100)")->check(CLI::Range(0, 100));
    args->strictOption = run->add_flag("--strict,!--no-strict", args->strict, "Disallow single hex groups");
    args->windOption = run->add_option("--wind", args->wind, "Wind from: W, NW, NE, E, SE or SW")
                           ->check(CLI::IsMember({"W", "NW", "NE", "E", "SE", "SW"}));
    args->preferOption = run->add_option("--prefer", args->prefer, "coniferous, deciduous or dont-care")
                             ->check(CLI::IsMember({"coniferous", "deciduous", "dont-care"}, CLI::ignore_case));
    for (const TaskFlag& flag : TaskFlags) {
        const std::string name = flag.name;
        if (args->flagOptions.count(name))
            continue;
        std::string owners;
        for (const TaskFlag& f : TaskFlags)
            if (name == f.name)
                owners += (owners.empty() ? "" : ", ") + lowered(std::string(tasks::taskName(f.task)));
        args->flags[name] = false;
        args->flagOptions[name] =
            run->add_flag("--" + name + ",!--no-" + name, args->flags[name], "Check box of " + owners);
    }

    Command command;
    command.subcommand = run;
    command.run = [args](std::ostream& out, std::ostream& err) { return execute(*args, out, err); };
    return command;
}

} // namespace rutmire::cli
