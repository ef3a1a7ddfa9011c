// `rutmire-cli run TASK INPUT OUTPUT [options]`: one processing run, with the
// task's defaults for every option not given, and with --picture a picture of
// what the run changed. `rutmire-cli run TASK --output-dir DIR INPUT...`: a
// batch, each input written into DIR under its own name, every map with its
// own seed drawn from the one given, so a batch repeats exactly and any map
// of it can be run again alone. The command line neither reads nor writes the
// settings file. The seeds used are always printed.
#include <iostream>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "run/run.h"
#include "run/task_options.h"
#include "task_option_flags.h"
#include "cli.h"
#include "command.h"
#include "mapfile/scenario.h"
#include "mapfile/title_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "hexgrid/random_source.h"
#ifdef RUTMIRE_HAVE_RENDER
#include "render/picture.h"
#endif

namespace rutmire::cli {

namespace {

using tasks::TaskKind;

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
    TaskOptionFlags taskOptions;

    CLI::Option* outputDirOption = nullptr;
    CLI::Option* pictureOption = nullptr;
    CLI::Option* titleOption = nullptr;
    CLI::Option* seedOption = nullptr;
};

std::string taskList()
{
    std::string list;
    for (const TaskKind kind : tasks::AllTaskKinds)
        list += (list.empty() ? "" : ", ") + lowered(tasks::taskName(kind));
    return list;
}

const char* statusName(run::RunStatus status)
{
    switch (status) {
    case run::RunStatus::Done: return "done";
    case run::RunStatus::Refused: return "refused";
    case run::RunStatus::Cancelled: return "cancelled";
    case run::RunStatus::Failed: return "failed";
    }
    return "failed";
}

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

// How many of the sections a run wrote its report leaves out, and how many
// of those it changed and passed through for being too short.
struct UnlistedSections {
    int64_t count = 0;
    int64_t changed = 0;
    int64_t tooShort = 0;
};

UnlistedSections unlistedSections(const run::RunResult& result)
{
    UnlistedSections rest;
    rest.count = result.sectionCount - static_cast<int64_t>(result.sections.size());
    rest.changed = result.changedSectionCount;
    rest.tooShort = result.tooShortSectionCount;
    for (const run::SectionReport& s : result.sections) {
        rest.changed -= s.changed ? 1 : 0;
        rest.tooShort -= s.tooShort ? 1 : 0;
    }
    return rest;
}

// The notes of a run: those gathered before it (the input's title file
// unread), then the run's own.
std::vector<std::string> allNotes(const std::vector<std::string>& before, const run::RunResult& result)
{
    std::vector<std::string> notes = before;
    notes.insert(notes.end(), result.notes.begin(), result.notes.end());
    return notes;
}

void printJson(std::ostream& out, TaskKind kind, const run::RunRequest& request, const run::RunResult& result,
               const std::vector<std::string>& notes, const PictureReport* picture = nullptr)
{
    Json json{{"task", lowered(tasks::taskName(kind))},
              {"input", request.inputName},
              {"output", request.outputName},
              {"seed", *request.seed},
              // Seeds above 2^53 lose digits as JavaScript numbers.
              {"seedText", std::to_string(*request.seed)},
              {"status", statusName(result.status)}};
    if (!result.message.empty())
        json["message"] = result.message;
    json["theatre"] = result.theatre.empty() ? Json(nullptr) : Json(result.theatre);
    json["titleWritten"] = result.titleWritten;
    Json sections = Json::array();
    for (const run::SectionReport& s : result.sections)
        sections.push_back(Json{{"number", s.number},
                                {"type", s.sectionType},
                                {"storedLength", s.storedLength},
                                {"changed", s.changed},
                                {"tooShort", s.tooShort}});
    json["sections"] = std::move(sections);
    // "sections" lists the first run::MaxSectionReports of them.
    json["sectionCount"] = result.sectionCount;
    json["changedSectionCount"] = result.changedSectionCount;
    json["tooShortSectionCount"] = result.tooShortSectionCount;
    Json noteList = Json::array();
    for (const auto& [what, name] : {std::pair<const char*, const std::string*>{"input", &request.inputName},
                                     {"output", &request.outputName},
                                     {"picture", picture ? &picture->file : nullptr}})
        if (name && !isUtf8(*name))
            noteList.push_back(notUtf8Note(what));
    for (const std::string& note : notes)
        noteList.push_back(note);
    json["notes"] = std::move(noteList);
    if (picture) {
        Json report{{"file", picture->file}};
        if (picture->written) {
            report["hexesChanged"] = picture->changedHexes;
            Json changes = Json::object();
            for (const auto& [change, count] : picture->changes)
                changes[change] = count;
            report["changes"] = std::move(changes);
        } else {
            report["error"] = picture->error;
        }
        json["picture"] = std::move(report);
    }
    out << jsonText(json) << "\n";
}

// The summary on `out`, where scripts read it; the notes on `err`, with the
// refusals and failures a designer reads there.
void printSummary(std::ostream& out, std::ostream& err, TaskKind kind, const run::RunRequest& request,
                  const run::RunResult& result, const std::vector<std::string>& notes, const PictureReport* picture)
{
    out << tasks::taskName(kind) << ": " << request.inputName << " -> " << request.outputName << "\n";
    out << "seed: " << *request.seed << "\n";
    if (!result.theatre.empty())
        out << "theatre: " << result.theatre << "\n";
    if (!result.sections.empty()) {
        out << "section  type  stored bytes  result\n";
        for (const run::SectionReport& s : result.sections) {
            char line[96];
            std::snprintf(line, sizeof line, "%7d  %4d  %12d  %s\n", s.number, s.sectionType, s.storedLength,
                          s.changed ? "changed" : (s.tooShort ? "too short, copied" : "copied"));
            out << line;
        }
        if (const UnlistedSections rest = unlistedSections(result); rest.count > 0)
            out << "... and " << rest.count << " more sections: " << rest.changed << " changed, " << rest.tooShort
                << " too short and copied, " << rest.count - rest.changed - rest.tooShort << " copied\n";
    }
    for (const std::string& note : notes)
        err << "note: " << note << "\n";
    if (result.status == run::RunStatus::Done)
        out << (result.titleWritten ? "title file written\n" : "") << "done\n";
    if (picture && picture->written)
        out << "picture: " << picture->file << "\n" << picture->description;
}

// What a run of the tool asks for, the same for every map of a batch.
struct RunPlan {
    TaskKind kind;
    tasks::TaskOptions options;
    uint64_t seed = 0;
};

// A run's request, and the notes gathered while it was made.
struct PreparedRun {
    run::RunRequest request;
    std::vector<std::string> notes;
};

PreparedRun prepareRun(const RunArguments& args, const RunPlan& plan, const std::string& input,
                       const std::string& output, uint64_t seed)
{
    PreparedRun run;
    run::RunRequest& request = run.request;
    request.task = plan.kind;
    request.inputName = input;
    request.outputName = output;
    request.options = plan.options;
    if (args.titleOption->count() > 0) {
        request.title = args.title;
    } else {
        // A title file that is there but unread (a pipe, a folder) leaves the
        // title empty, and the designer should know why.
        std::string note;
        request.title = mapfile::ReadTitleFile(platform::pathFromUtf8(input), &note).value_or("");
        if (!note.empty())
            run.notes.push_back(note);
    }
    request.seed = seed;
    return run;
}

std::string failureMessage(const run::RunRequest& request, const run::RunResult& result)
{
    if (result.status != run::RunStatus::Cancelled)
        return result.message;
    const std::vector<std::string>& names = result.existingNames;
    if (names.size() >= 2)
        return names[0] + " and " + names[1] + " already exist; use --force to replace them";
    return (names.empty() ? request.outputName : names[0]) + " already exists; use --force to replace it";
}

// Draws what the run changed: its output compared with its input.
PictureReport drawRunPicture(const RunArguments& args, const RunPlan& plan, const run::RunRequest& request)
{
    PictureReport picture;
    picture.file = args.picture;
#ifdef RUTMIRE_HAVE_RENDER
    render::PictureOptions options;
    options.scale = args.scale;
    options.title = std::string(tasks::taskName(plan.kind)) + ", seed " + std::to_string(plan.seed) + ": " +
                    platform::utf8FromPath(platform::pathFromUtf8(request.inputName).filename()) + " -> " +
                    platform::utf8FromPath(platform::pathFromUtf8(request.outputName).filename());
    try {
        const render::MapComparison comparison =
            render::SaveComparisonPicture(platform::pathFromUtf8(request.inputName),
                                          platform::pathFromUtf8(request.outputName),
                                          platform::pathFromUtf8(args.picture), options);
        picture.written = true;
        picture.changedHexes = comparison.changedHexes;
        for (int k = 0; k < render::ChangeKinds; ++k)
            if (const int count = comparison.changeCounts[static_cast<size_t>(k)]; count > 0)
                picture.changes.emplace_back(render::changeName(render::Change(k)), count);
        picture.description = render::describeComparison(comparison);
    } catch (const std::exception& e) {
        picture.error = std::string("the map was written, but not the picture: ") + e.what();
    }
#else
    (void)plan;
    (void)request;
    picture.error = "this build draws no pictures";
#endif
    return picture;
}

int executeOne(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err)
{
    const PreparedRun prepared = prepareRun(args, plan, args.maps[0], args.maps[1], plan.seed);
    const run::RunRequest& request = prepared.request;
    const bool drawing = args.pictureOption && args.pictureOption->count() > 0;
    // The picture never replaces a map or a title file of the run, and an
    // existing picture only with --force: refused before the run writes
    // anything.
    if (drawing) {
        const std::vector<NamedFile> files{{"input map", request.inputName},
                                           {"title file of the input", mapfile::TitleFileName(request.inputName)},
                                           {"output map", request.outputName},
                                           {"title file of the output", mapfile::TitleFileName(request.outputName)}};
        if (const auto refusal = pictureRefusal(args.picture, files, args.force)) {
            err << "run: " << *refusal << "\n";
            return ExitFailed;
        }
    }
    run::RunCallbacks callbacks;
    callbacks.confirmReplace = [&](const std::vector<std::string>&) { return args.force; };
    auto workspace = std::make_unique<run::Workspace>();
    const run::RunResult result = run::ProcessRun(*workspace, request, callbacks);
    const std::vector<std::string> notes = allNotes(prepared.notes, result);

    std::optional<PictureReport> picture;
    if (drawing && result.status == run::RunStatus::Done)
        picture = drawRunPicture(args, plan, request);
    if (args.json) {
        run::RunResult reported = result;
        reported.message = result.status == run::RunStatus::Done ? "" : failureMessage(request, result);
        printJson(out, plan.kind, request, reported, notes, picture ? &*picture : nullptr);
        for (const std::string& note : notes)
            err << "note: " << note << "\n";
    } else {
        printSummary(out, err, plan.kind, request, result, notes, picture ? &*picture : nullptr);
    }
    if (result.status != run::RunStatus::Done) {
        err << "run: " << failureMessage(request, result) << "\n";
        return ExitFailed;
    }
    if (picture && !picture->written) {
        err << "run: " << picture->error << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

// ---- batches -------------------------------------------------------------------

// The bar only where a designer watches: on the process's own output, when
// that is a terminal.
bool isTerminal(const std::ostream& out) { return &out == &std::cout && platform::standardOutputIsTerminal(); }

// A bar of `width` cells, "[#####.....]  17/200", redrawn in place.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool shown, size_t total)
        : m_out(out)
        , m_shown(shown)
        , m_total(total)
    {
    }
    void draw(size_t done)
    {
        if (!m_shown)
            return;
        constexpr size_t Width = 30;
        const size_t filled = m_total == 0 ? Width : done * Width / m_total;
        m_out << "\r[" << std::string(filled, '#') << std::string(Width - filled, '.') << "] " << done << "/"
              << m_total << std::flush;
    }
    // Clears the bar's line before a line of text is printed.
    void clear()
    {
        if (m_shown)
            m_out << "\r\033[K";
    }

private:
    std::ostream& m_out;
    bool m_shown;
    size_t m_total;
};

std::string changedSections(const run::RunResult& result)
{
    std::string list;
    for (const run::SectionReport& s : result.sections)
        if (s.changed)
            list += (list.empty() ? "" : ", ") + std::to_string(s.number) + " (type " + std::to_string(s.sectionType) + ")";
    if (const int64_t more = unlistedSections(result).changed; more > 0)
        list += " and " + std::to_string(more) + " more";
    return list.empty() ? "none" : list;
}

// The files the maps of a batch write, so that no two maps write one file:
// two inputs of one name from different folders, or "a.dat" and "a.v2",
// which both have the title file a.cmt.
class BatchNames {
public:
    struct Writer {
        size_t map = 0;       // 1 for the first map of the batch; 0 for none
        bool asMap = false;   // the name is that map's output, not its title file
    };
    Writer writer(const std::string& name) const
    {
        const auto at = m_writers.find(key(name));
        return at == m_writers.end() ? Writer{} : at->second;
    }
    void claim(const std::string& name, Writer writer) { m_writers.emplace(key(name), writer); }

private:
    // Where letter case does not tell files apart, "A.DAT" and "a.dat" are one.
    static std::string key(const std::string& name) { return platform::FileSystemIgnoresCase ? lowered(name) : name; }

    std::map<std::string, Writer> m_writers;
};

// Why a map of a batch is not run at all, or nullopt.
std::optional<std::string> batchRefusal(const run::RunRequest& request, const std::filesystem::path& name,
                                        const BatchNames& names)
{
    const std::string& input = request.inputName;
    if (platform::nameKind(platform::pathFromUtf8(input)) == platform::NameKind::Folder)
        return input + " is a folder, not a map file";
    if (name.empty())
        return input + " names no file";
    const BatchNames::Writer map = names.writer(request.outputName);
    if (map.map != 0 && map.asMap)
        return "map " + std::to_string(map.map) + " of the batch has the same name; " + request.outputName +
               " is written once only";
    for (const std::string& written : {request.outputName, mapfile::TitleFileName(request.outputName)})
        if (const BatchNames::Writer earlier = names.writer(written); earlier.map != 0)
            return "map " + std::to_string(earlier.map) + " of the batch writes " + written +
                   " too; it is written once only";
    return std::nullopt;
}

int executeBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err)
{
    if (args.pictureOption && args.pictureOption->count() > 0) {
        err << "run: --picture names one picture and cannot be used with --output-dir; use the render verb on "
               "the maps of a batch\n";
        return ExitUsage;
    }
    const std::filesystem::path folder = platform::pathFromUtf8(args.outputDir);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        err << "run: cannot make the output folder " << args.outputDir
            << (error ? ": " + error.message() : std::string()) << "\n";
        return ExitFailed;
    }

    const size_t total = args.maps.size();
    if (!args.json)
        out << tasks::taskName(plan.kind) << ": " << total << (total == 1 ? " map" : " maps") << " into "
            << args.outputDir << ", seed " << plan.seed << "\n";
    ProgressBar bar(out, isTerminal(out), total);
    bar.draw(0);
    run::RunCallbacks callbacks;
    callbacks.confirmReplace = [&](const std::vector<std::string>&) { return args.force; };
    // One workspace for the whole batch, as the window keeps one for all its
    // runs; each map forgets what the maps before it left there (the climate
    // of a map without a base layer), so that it comes out as it does alone.
    auto workspace = std::make_unique<run::Workspace>();
    BatchNames names;
    const int numberWidth = static_cast<int>(std::to_string(total).size());
    size_t failed = 0;
    for (size_t i = 0; i < total; ++i) {
        const std::string& input = args.maps[i];
        const std::filesystem::path name = platform::pathFromUtf8(input).filename();
        const PreparedRun prepared =
            prepareRun(args, plan, input, platform::utf8FromPath(folder / name), hexgrid::batchSeed(plan.seed, i));
        const run::RunRequest& request = prepared.request;
        run::RunResult result;
        if (const auto refusal = batchRefusal(request, name, names)) {
            result.status = run::RunStatus::Refused;
            result.message = *refusal;
        } else {
            workspace->forgetEarlierMaps();
            result = run::ProcessRun(*workspace, request, callbacks);
            // A map whose names were refused writes nothing, and takes no
            // name from the maps after it.
            if (result.status != run::RunStatus::Refused) {
                names.claim(request.outputName, {i + 1, true});
                names.claim(mapfile::TitleFileName(request.outputName), {i + 1, false});
            }
        }
        const std::vector<std::string> notes = allNotes(prepared.notes, result);
        const bool done = result.status == run::RunStatus::Done;
        bar.clear();
        if (args.json) {
            run::RunResult reported = result;
            reported.message = done ? "" : failureMessage(request, result);
            printJson(out, plan.kind, request, reported, notes);
        } else {
            char number[32];
            std::snprintf(number, sizeof number, "[%*zu/%zu] ", numberWidth, i + 1, total);
            out << number << (done ? "done    " : "failed  ") << input;
            if (done)
                out << " -> " << request.outputName;
            out << "  seed " << *request.seed << "  ";
            if (done)
                out << "changed sections: " << changedSections(result) << "\n";
            else
                out << failureMessage(request, result) << "\n";
        }
        for (const std::string& note : notes)
            err << "note: " << input << ": " << note << "\n";
        if (!done) {
            ++failed;
            err << "run: " << input << ": " << failureMessage(request, result) << "\n";
        }
        bar.draw(i + 1);
    }
    bar.clear();
    if (!args.json)
        out << total - failed << " done, " << failed << " failed\n";
    return failed == 0 ? ExitDone : ExitFailed;
}

int execute(const RunArguments& args, std::ostream& out, std::ostream& err)
{
    const std::optional<TaskKind> kind = tasks::taskFromName(args.task);
    if (!kind) {
        err << "run: unknown task '" << args.task << "'; choose one of " << taskList() << "\n";
        return ExitUsage;
    }
    const bool batch = args.outputDirOption->count() > 0;
    if (!batch && args.maps.size() != 2) {
        err << "run: " << (args.maps.size() < 2 ? "an output map is needed" : "too many maps")
            << ": give INPUT OUTPUT, or --output-dir DIR and any number of inputs\n";
        return ExitUsage;
    }
    if (!batch && args.pictureOption && args.pictureOption->count() > 0 && !isPngName(args.picture)) {
        err << "run: the picture " << args.picture << " must be named *.png\n";
        return ExitUsage;
    }
    RunPlan plan{*kind, run::defaultTaskOptions(*kind)};
    if (const auto problem = args.taskOptions.applyTo(*kind, plan.options)) {
        err << "run: " << *problem << "\n";
        return ExitUsage;
    }
    plan.seed = args.seedOption->count() > 0 ? args.seed : hexgrid::seedFromClock();
    return batch ? executeBatch(args, plan, out, err) : executeOne(args, plan, out, err);
}

} // namespace

Command addRunCommand(CLI::App& app)
{
    auto args = std::make_shared<RunArguments>();
    CLI::App* run = app.add_subcommand("run", "Run one terrain task over a map and write a new map");
    run->add_option("task", args->task, "axlebreaker, cragheaver, daubster, flintscar, hazemaker, morassifier or "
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
    args->pictureOption = run->add_option("--picture", args->picture,
                                          "Also draw what the run changed as a PNG picture (*.png)");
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
    run->add_flag("--force", args->force, "Replace an existing output, its title file and the picture");
    run->add_flag("--json", args->json, "Print the summary as one JSON object (a batch: one line per map)");
    args->taskOptions.addTo(*run);

    Command command;
    command.subcommand = run;
    command.run = [args](std::ostream& out, std::ostream& err) { return execute(*args, out, err); };
    return command;
}

} // namespace rutmire::cli
