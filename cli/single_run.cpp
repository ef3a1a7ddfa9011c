#include "single_run.h"

#include <memory>
#include <optional>

#include "cli.h"
#include "named_files.h"
#include "printable.h"
#include "run_report.h"
#include "mapfile/title_file.h"
#include "platform/paths.h"
#include "render/picture_code.h"
#include "run/run_changes.h"

namespace rutmire::cli {

namespace {

// The picture code, loaded before the run writes anything: a module that is
// missing or of another version fails the command with nothing written.
// Null, with the reason in `why`, when there is none.
const render::PictureCode* pictureCode(std::string& why)
{
#ifdef RUTMIRE_HAVE_RENDER
    const render::PictureCode* code = render::loadPictureCode(why);
    if (!code)
        why = "pictures cannot be drawn: " + why;
    return code;
#else
    why = "this build draws no pictures";
    return nullptr;
#endif
}

// Draws what the run changed with the picture code, from the comparison the
// summary was made of.
PictureReport drawRunPicture(const render::PictureCode& code, const RunArguments& args, const RunPlan& plan,
                             const run::RunRequest& request, const changes::ComparedRun& compared)
{
    PictureReport picture;
    picture.file = args.picture;
    render::PictureOptions options;
    options.replaceExisting = args.force;
    options.scale = args.scale;
    options.title = std::string(tasks::taskName(plan.kind)) + ", seed " + std::to_string(plan.seed) + ": " +
                    platform::utf8FromPath(request.inputName.path().filename()) + " -> " +
                    platform::utf8FromPath(request.outputName.path().filename());
    try {
        const render::MapComparison& comparison = compared.comparison;
        render::saveComparisonPictureWith(code, compared.after, comparison, options,
                                          platform::pathFromUtf8(args.picture));
        picture.written = true;
        picture.changedHexes = comparison.changedHexes;
        for (int k = 0; k < render::ChangeKinds; ++k)
            if (const int count = comparison.changeCounts[static_cast<size_t>(k)]; count > 0)
                picture.changes.emplace_back(render::changeName(render::Change(k)), count);
        picture.description = render::describeComparison(comparison);
    } catch (const std::exception& e) {
        picture.error = std::string("the map was written, but not the picture: ") + e.what();
    }
    return picture;
}

} // namespace

PreparedRun prepareRun(const RunArguments& args, const RunPlan& plan, const std::string& input,
                       const std::string& output, uint64_t seed)
{
    PreparedRun run;
    run::RunRequest& request = run.request;
    request.task = plan.kind;
    request.inputName = input;
    request.outputName = output;
    request.options = plan.options;
    // The count tells whether --title was given; the input's title file is read only when it was
    // not.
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
    // Taken from the parameter, not from plan.seed, since each map of a batch has a seed of its
    // own.
    request.seed = seed;
    return run;
}

int runOneMap(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err)
{
    const PreparedRun prepared = prepareRun(args, plan, args.maps[0], args.maps[1], plan.seed);
    const run::RunRequest& request = prepared.request;
    const bool drawing = args.pictureOption && args.pictureOption->count() > 0;
    // The picture never replaces a map or a title file of the run, and an
    // existing picture only with --force: refused before the run writes
    // anything.
    if (drawing) {
        const std::vector<NamedFile> files{{"input map", request.inputName.text()},
                                           {"title file of the input", request.inputName.titleText()},
                                           {"output map", request.outputName.text()},
                                           {"title file of the output", request.outputName.titleText()}};
        if (const auto refusal = pictureRefusal(args.picture, files, args.force)) {
            err << "run: " << printable(*refusal) << "\n";
            return ExitFailed;
        }
    }
    std::string noPictures;
    const render::PictureCode* code = drawing ? pictureCode(noPictures) : nullptr;
    if (drawing && !code) {
        err << "run: " << noPictures << "\n";
        return ExitFailed;
    }
    run::RunCallbacks callbacks;
    callbacks.confirmReplace = [&](const std::vector<std::string>&) { return args.force; };
    auto workspace = std::make_unique<run::Workspace>();
    // Both maps as the run reads and writes them, for the summary and the
    // picture alike.
    auto runChanges = std::make_unique<run::RunChanges>(plan.kind, drawing ? run::RunChanges::Keep::ForPicture
                                                                           : run::RunChanges::Keep::ForSummary);
    callbacks.sections = runChanges.get();
    const run::RunResult result = run::ProcessRun(*workspace, request, callbacks);
    std::vector<std::string> notes = allNotes(prepared.notes, result);
    std::optional<changes::ComparedRun> compared;
    if (result.status == run::RunStatus::Done)
        compared = runChanges->compare(request);
    const changes::ChangeSummary* summary = compared ? &compared->summary : nullptr;

    std::optional<PictureReport> picture;
    if (drawing && result.status == run::RunStatus::Done)
        picture = drawRunPicture(*code, args, plan, request, *compared);
    if (args.json) {
        run::RunResult reported = result;
        reported.message = result.status == run::RunStatus::Done ? "" : failureMessage(request, result);
        printJson(out, plan.kind, request, reported, notes, picture ? &*picture : nullptr, summary);
        for (const std::string& note : notes)
            err << "note: " << printable(note) << "\n";
    } else {
        printSummary(out, err, plan.kind, request, result, notes, picture ? &*picture : nullptr, summary,
                     args.sections);
    }
    if (result.status != run::RunStatus::Done) {
        err << "run: " << printable(failureMessage(request, result)) << "\n";
        return ExitFailed;
    }
    if (picture && !picture->written) {
        err << "run: " << printable(picture->error) << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

} // namespace rutmire::cli
