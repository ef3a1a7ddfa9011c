#include "batch_run.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "batch_order.h"
#include "batch_text.h"
#include "cli.h"
#include "ordered_runner.h"
#include "printable.h"
#include "run_report.h"
#include "single_run.h"
#include "hexgrid/random_source.h"
#include "platform/files.h"
#include "platform/name_case.h"
#include "platform/paths.h"
#include "run/run_changes.h"

namespace rutmire::cli {

namespace {

// What one map of a batch prints: its line (or JSON object) on the output,
// its notes and the reason it failed on the error stream.
struct MapOutcome {
    std::string line;
    std::string errors;
    std::string shownName;
    bool done = false;
};

// The output folder made where it is not there yet, or why it cannot be:
// a file where it or a folder above it should be is named, since the
// system says only "File exists" or "Not a directory".
std::optional<std::string> outputFolderProblem(const std::filesystem::path& folder, const std::string& given)
{
    for (std::filesystem::path above = folder; !above.empty(); above = above.parent_path()) {
        const std::optional<platform::NameKind> kind = platform::nameKind(above);
        if (kind == platform::NameKind::Folder)
            break;
        if (kind)
            return "cannot make the output folder " + given + ": " +
                   (above == folder ? std::string("it") : platform::utf8FromPath(above)) + " is a file, not a folder";
        if (!above.has_relative_path())
            break;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return "cannot make the output folder " + given + (error ? ": " + error.message() : std::string());
    return std::nullopt;
}

// What ended a batch early, for the designer.
std::string causeOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "there is not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "it failed";
    }
}

} // namespace

int runBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err)
{
    if (args.pictureOption && args.pictureOption->count() > 0) {
        err << "run: --picture names one picture and cannot be used with --output-dir; use the render verb on "
               "the maps of a batch\n";
        return ExitUsage;
    }
    const std::filesystem::path folder = platform::pathFromUtf8(args.outputDir);
    if (const std::optional<std::string> problem = outputFolderProblem(folder, args.outputDir)) {
        err << "run: " << printable(*problem) << "\n";
        return ExitFailed;
    }

    // Before any map runs: whether the output folder heeds letter case (it
    // is about to be written into, so the probe may leave a file of its own
    // there for a moment), which maps wait for which, and which would write
    // an input of the batch.
    platform::FolderCase folderCase;
    std::error_code error;
    const std::filesystem::path resolvedFolder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    BatchNames names(folderCase.ignoresCase(error ? folder : resolvedFolder, platform::CaseProbe::MayCreate));
    const BatchOrder order = batchOrder(args.maps, folder, folderCase);
    const std::vector<std::optional<std::string>> writesAnInput = inputsWritten(args.maps, folder, folderCase);

    const size_t total = args.maps.size();
    const size_t width = lineWidth(out);
    if (!args.json) {
        const std::string head = std::string(tasks::taskName(plan.kind)) + ": " + std::to_string(total) +
                                 (total == 1 ? " map" : " maps") + " into ";
        const std::string tail = ", seed " + std::to_string(plan.seed);
        const size_t fixed = columnsOf(head) + columnsOf(tail);
        out << head
            << elidedInTheMiddle(printable(args.outputDir), std::max<size_t>(16, width > fixed ? width - fixed : 0))
            << tail << "\n";
    }
    ProgressBar bar(out, isTerminal(out), total);
    bar.draw(0);

    const int numberWidth = static_cast<int>(std::to_string(total).size());
    std::mutex namesMutex;
    // One map: its run in the job's workspace, then its line and its notes
    // as they will be printed.
    const auto runMap = [&](size_t i, run::Workspace& workspace, run::RunChanges& layers) {
        MapOutcome outcome;
        const std::string& input = args.maps[i];
        const std::filesystem::path name = platform::pathFromUtf8(input).filename();
        const PreparedRun prepared =
            prepareRun(args, plan, input, platform::utf8FromPath(folder / name), hexgrid::batchSeed(plan.seed, i));
        const run::RunRequest& request = prepared.request;
        run::RunResult result;
        std::optional<std::string> refusal;
        {
            const std::lock_guard lock(namesMutex);
            refusal = batchRefusal(request, name, names, writesAnInput[i]);
        }
        if (refusal) {
            result.status = run::RunStatus::Refused;
            result.message = *refusal;
        } else {
            run::RunCallbacks callbacks;
            callbacks.confirmReplace = [&](const std::vector<std::string>&) { return args.force; };
            callbacks.sections = &layers;
            // Each map forgets what the maps before it left in the workspace
            // (the climate of a map without a base layer), so that it comes
            // out as it does alone.
            workspace.forgetEarlierMaps();
            layers.clear();
            result = run::ProcessRun(workspace, request, callbacks);
            // A map whose names were refused writes nothing, and takes no
            // name from the maps after it.
            if (result.status != run::RunStatus::Refused) {
                const std::lock_guard lock(namesMutex);
                names.claim(request.outputName.text(), {i + 1, true});
                names.claim(request.outputName.titleText(), {i + 1, false});
            }
        }
        std::vector<std::string> notes = allNotes(prepared.notes, result);
        // A name without a file name ("maps/") shows as given; a line break
        // or an escape in it, written out.
        outcome.shownName = printable(name.empty() ? input : platform::utf8FromPath(name));
        outcome.done = result.status == run::RunStatus::Done;
        std::optional<changes::ChangeSummary> summary;
        if (outcome.done)
            summary = layers.summary(request);
        std::ostringstream line;
        if (args.json) {
            run::RunResult reported = result;
            reported.message = outcome.done ? "" : failureMessage(request, result);
            printJson(line, plan.kind, request, reported, notes, nullptr, summary ? &*summary : nullptr);
        } else {
            // The file's name: the folder it came from is the designer's
            // own, and the output's is named above.
            char number[32];
            std::snprintf(number, sizeof number, "[%*zu/%zu] ", numberWidth, i + 1, total);
            line << batchLine(std::string(number) + (outcome.done ? "done    " : "failed  "), outcome.shownName,
                              "  seed " + std::to_string(*request.seed),
                              outcome.done ? (summary ? summary->shortForm() : "not compared") : "", width)
                 << "\n";
        }
        outcome.line = line.str();
        for (const std::string& note : notes)
            outcome.errors += "note: " + printable(input) + ": " + printable(note) + "\n";
        // Why a map failed, once and in full, with its name as given; its
        // line says only that it did, and fits the width.
        if (!outcome.done)
            outcome.errors += "run: " + printable(input) + ": " + printable(failureMessage(request, result)) + "\n";
        return outcome;
    };

    std::vector<std::string> failedNames;
    const auto print = [&](const MapOutcome& outcome, size_t i) {
        bar.clear();
        out << outcome.line;
        err << outcome.errors;
        if (!outcome.done)
            failedNames.push_back(outcome.shownName);
        bar.draw(i + 1);
    };

    // Each job takes the next map not yet taken, in input order, in a
    // workspace of its own; a map that reads or writes a file that an
    // earlier map writes (or reads what it writes) waits for that map first,
    // so every file is as it would be one map at a time. The lines are
    // printed in input order as the maps end. The jobs are as many as the
    // system lets start and gives memory to; where none is left (or one job
    // was asked for), the main thread runs the maps itself.
    const size_t jobs = std::min(args.jobs > 0 ? static_cast<size_t>(args.jobs) : defaultJobs(), total);
    // Each written by the job that ran its map, read once the runner hands
    // the map back.
    std::vector<MapOutcome> outcomes(total);
    OrderedRun ordered;
    ordered.maps = total;
    ordered.jobs = jobs;
    ordered.waitsFor = &order.waitsFor;
    ordered.makeRoom = [&]() -> JobRoom {
        std::shared_ptr<run::Workspace> workspace = batchSystem().makeWorkspace();
        auto layers = std::make_shared<run::RunChanges>(plan.kind, run::RunChanges::Keep::ForSummary);
        return [&, workspace, layers](size_t i) { outcomes[i] = runMap(i, *workspace, *layers); };
    };
    ordered.ended = [&](size_t i) { print(outcomes[i], i); };
    const OrderedRunEnd end = runOrdered(ordered);
    if (end.stop != OrderedRunEnd::Stop::None) {
        bar.clear();
        const std::string& input = args.maps[end.at];
        switch (end.stop) {
        case OrderedRunEnd::Stop::NoRoom:
            err << "run: " << printable(input) << ": there is not enough memory to run a map; the batch stops here\n";
            break;
        case OrderedRunEnd::Stop::NotRun:
            err << "run: " << printable(input) << ": the map was not run; the batch stops here\n";
            break;
        case OrderedRunEnd::Stop::Threw:
        case OrderedRunEnd::Stop::None:
            err << "run: " << printable(input) << ": " << printable(causeOf(end.failure)) << "; the batch stops here\n";
            break;
        }
        return ExitFailed;
    }
    bar.clear();
    // Fewer jobs than asked for: the system's limits on threads or memory.
    const size_t ran = end.jobsRan;
    if (jobs > 1 && ran < jobs)
        err << "note: " << jobs << " jobs were asked for and " << ran << (ran == 1 ? " job" : " jobs")
            << " could start (the system's limits on threads or memory); the maps ran in "
            << (ran == 1 ? "it" : "those") << "\n";
    if (!args.json)
        out << closingLine(total - failedNames.size(), failedNames, width) << "\n";
    return failedNames.empty() ? ExitDone : ExitFailed;
}

} // namespace rutmire::cli
