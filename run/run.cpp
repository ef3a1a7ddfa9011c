// The run, in order: the name check; the input, read once, whole, and held
// in memory, so that both passes read the same bytes whatever becomes of the
// file meanwhile; the replace prompt; the preset of the
// per-run state; the six masks; the survey pass for the tasks that look at
// the map first; the decision between the passes; the rewrite pass, which
// copies the map section by section while the task changes the payloads it
// owns (tasks/task_sections.h says which); the title file. The new map and
// its title file are written under temporary names of their own and renamed
// over the targets only once complete, so a failed run leaves an existing
// output as it was and no partial file behind.
#include "run.h"

#include <algorithm>
#include <exception>

#include "memory_files.h"
#include "task_options.h"
#include "mapfile/climate.h"
#include "mapfile/title_file.h"
#include "platform/files.h"
#include "platform/name_case.h"
#include "platform/paths.h"
#include "tasks/task_masks.h"
#include "tasks/task_sections.h"

namespace rutmire::run {

namespace fs = std::filesystem;
using tasks::TaskKind;

namespace {

void notify(const RunCallbacks& callbacks)
{
    if (callbacks.processMessages)
        callbacks.processMessages();
}

// Why a stage failed, for the designer: which file, and what went wrong.
struct StageError {
    std::string message;
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The input's bytes into the workspace, through `files` once. Throws
// StageError when it cannot be opened, and as ReadWholeMapFile throws.
void readInput(Workspace& ws, FileAccess& files, const platform::MapName& name)
{
    std::unique_ptr<std::istream> input;
    try {
        input = files.openForReading(name.path());
    } catch (const FileAccessError& e) {
        throw StageError{"Cannot open the input map " + name.quoted() + ": " + e.what()};
    }
    mapfile::ReadWholeMapFile(*input, ws.input);
}

// What a run that stopped on the exception being handled says, naming the file.
std::string failureMessage(const RunRequest& request)
{
    try {
        throw;
    } catch (const StageError& e) {
        return e.message;
    } catch (const std::ios_base::failure&) {
        return "Cannot read the input map " + request.inputName.quoted();
    } catch (const mapfile::MapFileTooLarge& e) {
        return "The input " + request.inputName.quoted() + " is too large to be a map: " + e.what();
    } catch (const mapfile::MapFileError& e) {
        return "The input map " + request.inputName.quoted() + " is damaged: " + e.what();
    } catch (const std::bad_alloc&) {
        // Many jobs of a batch at once, or a system short of memory.
        return "There is not enough memory for the run on " + request.inputName.quoted();
    } catch (const std::exception& e) {
        return "The run failed on " + request.inputName.quoted() + ": " + e.what();
    }
}

// The sections a task passed over for being shorter than its layout: all
// counted, the first few named, so a file of many tiny sections makes one note.
class ShortSections {
public:
    explicit ShortSections(std::string outcome) : m_outcome(std::move(outcome)) {}

    void add(int number, int32_t sectionType, int32_t length)
    {
        ++m_count;
        if (m_named.size() < NamedMost)
            m_named.push_back(std::to_string(number) + " (type " + std::to_string(sectionType) + ", " +
                              std::to_string(length) + " bytes)");
    }
    // "section 5 (type 8, 0 bytes) is shorter than its layout: passed
    // through as stored", or the same for several.
    void note(std::vector<std::string>& notes) const
    {
        if (m_count == 0)
            return;
        std::string list;
        for (const std::string& name : m_named)
            list += (list.empty() ? "" : ", ") + name;
        if (m_count > static_cast<int64_t>(m_named.size()))
            list += " and " + std::to_string(m_count - static_cast<int64_t>(m_named.size())) + " more";
        notes.push_back(m_count == 1 ? "section " + list + " is shorter than its layout: " + m_outcome
                                     : std::to_string(m_count) + " sections are shorter than their layouts (" + list +
                                           "): " + m_outcome);
    }

private:
    static constexpr size_t NamedMost = 5;
    std::string m_outcome;
    std::vector<std::string> m_named;
    int64_t m_count = 0;
};

void surveyPass(Workspace& ws, tasks::TaskContext& context, const RunRequest& request, const RunCallbacks& callbacks,
                ShortSections& shortSections)
{
    SpanInput input(ws.input.bytes());
    tasks::TerrainTask& task = ws.task(request.task);
    mapfile::MapReader reader(input);
    reader.readFileHeader(ws.buffers.raw());
    while (mapfile::MoreSections(reader)) {
        notify(callbacks);
        const mapfile::SectionHeader header = reader.readSectionHeader();
        // A section the task does not survey is only checked, not unpacked:
        // a damaged one fails the run as it would in the rewrite pass.
        if (!tasks::taskSurveysSection(request.task, header.sectionType)) {
            mapfile::ReadSectionStored(reader, header, ws.buffers);
            continue;
        }
        mapfile::ReadSectionPayload(reader, header, ws.buffers);
        const tasks::Payload payload{ws.buffers.payload(), ws.buffers.payloadLength};
        if (!task.survey(context, header.sectionType, payload))
            shortSections.add(reader.sectionNumber(), header.sectionType, payload.length);
    }
}

// Writes the new map into `output` (not yet committed). Throws StageError.
void rewritePass(Workspace& ws, tasks::TaskContext& context, const RunRequest& request, const RunCallbacks& callbacks,
                 OutputFile& output, RunResult& result, ShortSections& shortSections)
{
    SpanInput input(ws.input.bytes());
    tasks::TerrainTask& task = ws.task(request.task);
    mapfile::MapReader reader(input);
    std::ostream& out = output.stream();
    // The cause of a failed write is known once the file is closed.
    const auto writeFailure = [&] {
        try {
            output.close();
        } catch (const FileAccessError& e) {
            return StageError{"Cannot write the output map " + request.outputName.quoted() + ": " + e.what()};
        }
        return StageError{"Cannot write the output map " + request.outputName.quoted()};
    };
    try {
        reader.readFileHeader(ws.buffers.raw());
        out.write(reinterpret_cast<const char*>(ws.buffers.raw()), mapfile::FileHeaderSize);
        while (mapfile::MoreSections(reader)) {
            notify(callbacks);
            bool changed = false;
            const mapfile::SectionHeader header = reader.readSectionHeader();
            const bool rewrites = tasks::taskRewritesSection(request.task, header.sectionType);
            SectionWatcher* const watcher =
                callbacks.sections && callbacks.sections->watches(header.sectionType) ? callbacks.sections : nullptr;
            // A section that neither the task nor a watcher looks into is
            // copied as stored, its packing checked but not unpacked.
            if (!rewrites && !watcher)
                mapfile::ReadSectionStored(reader, header, ws.buffers);
            else
                mapfile::ReadSectionPayload(reader, header, ws.buffers);
            const auto payloadBytes = [&] {
                return std::span<const uint8_t>(ws.buffers.payload(), static_cast<size_t>(ws.buffers.payloadLength));
            };
            if (watcher)
                watcher->read(header.sectionType, payloadBytes());
            SectionReport report{reader.sectionNumber(), header.sectionType, header.storedLength, false, false};
            if (rewrites) {
                tasks::Payload payload{ws.buffers.payload(), ws.buffers.payloadLength};
                const tasks::SectionOutcome outcome = task.rewrite(context, header.sectionType, payload);
                changed = outcome == tasks::SectionOutcome::Changed;
                report.tooShort = outcome == tasks::SectionOutcome::TooShort;
            }
            report.changed = changed;
            mapfile::WriteSection(out, header, changed, ws.buffers);
            if (!out)
                throw writeFailure();
            if (watcher)
                watcher->written(header.sectionType, payloadBytes());
            ++result.sectionCount;
            result.changedSectionCount += changed ? 1 : 0;
            if (result.sections.size() < MaxSectionReports)
                result.sections.push_back(report);
            if (report.tooShort) {
                ++result.tooShortSectionCount;
                shortSections.add(report.number, header.sectionType, ws.buffers.payloadLength);
            }
        }
    } catch (const std::ios_base::failure&) {
        // The input is read from memory: only a write fails so.
        throw writeFailure();
    }
    try {
        output.close();
    } catch (const FileAccessError& e) {
        throw StageError{"Cannot write the output map " + request.outputName.quoted() + ": " + e.what()};
    }
}

std::unique_ptr<OutputFile> writeTitle(FileAccess& files, const fs::path& path, const mapfile::TitleBuffer& title)
{
    auto file = files.createBeside(path);
    file->stream().write(reinterpret_cast<const char*>(title.data()), static_cast<std::streamsize>(title.size()));
    file->close();
    return file;
}

// The Strict pass runs only where the task shows its Strict box.
bool showsStrict(TaskKind kind) { return taskHasOption(kind, TaskOption::Strict); }

} // namespace

namespace {

// Why the names cannot be used, or nullopt when they can.
std::optional<std::string> refusalOf(const RunRequest& request)
{
    const platform::MapName& input = request.inputName;
    const platform::MapName& output = request.outputName;
    if (input.empty())
        return std::string(NoInputMessage);
    if (output.empty())
        return std::string(NoOutputMessage);
    // The input and its title file are never written: neither as the output
    // nor as the output's title file ("a.dat" into "a.v2" would write a.cmt).
    if (platform::namesSameFile(output.path(), input.path()) ||
        platform::namesSameFile(output.titlePath(), input.path()) ||
        platform::namesSameFile(output.path(), input.titlePath()) ||
        platform::namesSameFile(output.titlePath(), input.titlePath()))
        return std::string(SameFileMessage);
    if (platform::namesSameFile(output.titlePath(), output.path()))
        return std::string("The output file cannot be a title file (.cmt): its title would overwrite the map. "
                           "Please specify a different output file.");
    if (platform::nameKind(output.path()) == platform::NameKind::Folder)
        return "The output " + output.quoted() + " is a folder, not a file. Please specify a different output file.";
    if (platform::nameKind(output.titlePath()) == platform::NameKind::Folder)
        return "The output " + quoted(output.titleText()) +
               " is a folder, not a file. Please specify a different output file.";
    return std::nullopt;
}

} // namespace

RunResult ProcessRun(Workspace& ws, const RunRequest& request, const RunCallbacks& callbacks, FileAccess& files)
{
    RunResult result;
    const platform::MapName& output = request.outputName;

    // 1. The names.
    if (const auto refusal = refusalOf(request)) {
        result.status = RunStatus::Refused;
        result.message = *refusal;
        return result;
    }
    // The input, read once before anything is asked or written; a caller
    // that showed the designer a run of other bytes learns so with nothing
    // touched.
    try {
        readInput(ws, files, request.inputName);
    } catch (...) {
        result.message = failureMessage(request);
        return result;
    }
    if (request.expectedInput && digestOf(ws.input.bytes()) != *request.expectedInput) {
        result.status = RunStatus::InputChanged;
        result.message = "The input map " + request.inputName.quoted() + " has changed since the run was asked for";
        return result;
    }

    // 2. An existing output or title file is replaced only with the
    //    designer's consent, and only once the new one has been written whole.
    //    What did not exist is committed by a rename that itself refuses to
    //    replace, so a file that appears meanwhile is never replaced unasked.
    const bool mapExists = files.exists(output.path());
    const bool titleExists = files.exists(output.titlePath());
    if (mapExists)
        result.existingNames.push_back(output.text());
    if (titleExists)
        result.existingNames.push_back(output.titleText());
    if (!result.existingNames.empty()) {
        if (!callbacks.confirmReplace || !callbacks.confirmReplace(result.existingNames)) {
            result.status = RunStatus::Cancelled;
            return result;
        }
        result.existingNames.clear();
    }

    // 3. Preset the per-run state.
    // The options as the tasks rely on them. The settings load and the
    // command line let no value outside its range through; a request that
    // other code makes up is brought into range here, the one place below
    // them that does so.
    const tasks::TaskOptions options = withinRanges(request.options);
    tasks::TaskContext context{ws.masks, ws.random, options, ws.shared};
    tasks::TerrainTask& task = ws.task(request.task);
    tasks::startRun(task, context);
    const mapfile::TitleBuffer title = mapfile::makeTitleBuffer(mapfile::utf8ToTitleCodePage(request.title));

    // 4. The masks, as far as the task consults them (Cragheaver none); those
    //    drawn are the same whatever the task, so a seed means one thing.
    if (request.seed)
        ws.random.reseed(*request.seed);
    const bool strict = options.strict && showsStrict(request.task);
    hexgrid::BuildMaskSet(ws.masks, options.chance, strict, ws.random, callbacks.processMessages,
                          tasks::masksToDraw(request.task, options));

    ShortSections notSurveyed("not surveyed");
    ShortSections passedThrough("passed through as stored");
    try {
        // 5. Survey, then the decision between the passes.
        if (tasks::taskSurveysFirst(request.task)) {
            surveyPass(ws, context, request, callbacks, notSurveyed);
            result.surveyed = true;
        }
        task.decide(context);
        if (ws.shared.theatre.detectedThisRun && ws.shared.theatre.theatre)
            result.theatre = std::string(mapfile::climateName(*ws.shared.theatre.theatre));

        // 6. The new map beside the old one, then its title file.
        std::unique_ptr<OutputFile> map;
        try {
            map = files.createBeside(output.path());
        } catch (const FileAccessError& e) {
            throw StageError{"Cannot create the output map " + request.outputName.quoted() + ": " + e.what()};
        }
        rewritePass(ws, context, request, callbacks, *map, result, passedThrough);

        std::unique_ptr<OutputFile> titleFile;
        try {
            titleFile = writeTitle(files, output.titlePath(), title);
        } catch (const std::exception& e) {
            result.notes.push_back("The title file " + quoted(output.titleText()) + " was not written: " + e.what());
        }

        // The map first: a title file is never new beside an old map.
        try {
            map->commit(mapExists ? platform::Existing::Replace : platform::Existing::Keep);
        } catch (const OutputExistsError&) {
            result.existingNames = {output.text()};
            throw StageError{request.outputName.quoted() +
                             " already exists: it appeared while the run wrote the new map, and was left as it is"};
        } catch (const FileAccessError& e) {
            throw StageError{"Cannot replace the output map " + request.outputName.quoted() + ": " + e.what()};
        }
        if (titleFile) {
            try {
                titleFile->commit(titleExists ? platform::Existing::Replace : platform::Existing::Keep);
                result.titleWritten = true;
            } catch (const FileAccessError& e) {
                result.notes.push_back("The title file " + quoted(output.titleText()) +
                                       " was not written: " + e.what());
            }
        }
        result.status = RunStatus::Done;
    } catch (...) {
        result.message = failureMessage(request);
    }
    notSurveyed.note(result.notes);
    passedThrough.note(result.notes);
    return result;
}

} // namespace rutmire::run
