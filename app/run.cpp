// The run, in order: the name check and the replace prompt; the preset of the
// per-run state; the six masks; the survey pass for the tasks that look at
// the map first; the decision between the passes; the rewrite pass, which
// copies the map section by section while the task changes the payloads it
// owns; the title file. The new map and its title file are written under
// temporary names and renamed over the targets only once complete, so a
// failed run leaves an existing output as it was and no partial file behind.
#include "run.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>

#include "mapfile/section_types.h"
#include "mapfile/title_file.h"
#include "platform/paths.h"
#include "task_settings.h"

namespace rutmire::app {

namespace fs = std::filesystem;
using mapfile::SectionType::AttributeRecords;
using mapfile::SectionType::BaseLayer;
using mapfile::SectionType::HexCodes;
using mapfile::SectionType::ImageLists;
using mapfile::SectionType::Layer3;
using mapfile::SectionType::Layer4;
using mapfile::SectionType::Layer5;
using mapfile::SectionType::Scenario;
using mapfile::SectionType::SmokeLayer;
using mapfile::SectionType::TreeLayer;
using tasks::TaskKind;

namespace {

// Which section types each task gathers facts from in the survey pass, and
// which it may change in the rewrite pass; every other type is copied as
// stored. Rows in task list order.
struct Dispatch {
    std::initializer_list<int32_t> survey;
    std::initializer_list<int32_t> rewrite;
};
const std::array<Dispatch, tasks::TaskKindCount> DispatchTable{{
    /* Axlebreaker  */ {{}, {AttributeRecords}},
    /* Cragheaver   */ {{BaseLayer, Layer3, Layer5, TreeLayer, AttributeRecords, ImageLists},
                        {BaseLayer, Layer3, Layer5, TreeLayer, AttributeRecords, HexCodes}},
    /* Daubster     */ {{}, {AttributeRecords}},
    /* Flintscar    */ {{BaseLayer, Layer3, Layer4, Layer5, AttributeRecords}, {TreeLayer, AttributeRecords}},
    /* Hazemaker    */ {{}, {SmokeLayer, AttributeRecords, Scenario}},
    /* Morassifier  */ {{BaseLayer}, {TreeLayer, AttributeRecords}},
    /* Sylvanwright */ {{BaseLayer, AttributeRecords}, {TreeLayer, AttributeRecords}},
}};

bool listed(std::initializer_list<int32_t> types, int32_t type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

const Dispatch& dispatchFor(TaskKind kind) { return DispatchTable[static_cast<int>(kind)]; }

void notify(const RunCallbacks& callbacks)
{
    if (callbacks.processMessages)
        callbacks.processMessages();
}

// Removes a temporary file unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(FileAccess& files, fs::path path) : m_files(files), m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            m_files.remove(m_path);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& path() const { return m_path; }
    void moveTo(const fs::path& target)
    {
        m_files.rename(m_path, target);
        m_kept = true;
    }

private:
    FileAccess& m_files;
    fs::path m_path;
    bool m_kept = false;
};

// Why a stage failed, for the designer: which file, and what went wrong.
struct StageError {
    std::string message;
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::unique_ptr<std::istream> openInput(FileAccess& files, const std::string& name)
{
    try {
        return files.openForReading(platform::pathFromUtf8(name));
    } catch (const FileAccessError& e) {
        throw StageError{"Cannot open the input map " + quoted(name) + ": " + e.what()};
    }
}

void surveyPass(Workspace& ws, tasks::TaskContext& context, const RunRequest& request, const RunCallbacks& callbacks,
                FileAccess& files, RunResult& result)
{
    const auto input = openInput(files, request.inputName);
    const Dispatch& dispatch = dispatchFor(request.task);
    tasks::TerrainTask& task = ws.task(request.task);
    mapfile::MapReader reader(*input);
    reader.readFileHeader(ws.buffers.raw());
    while (mapfile::MoreSections(reader)) {
        notify(callbacks);
        const mapfile::SectionHeader header = reader.readSectionHeader();
        mapfile::ReadSectionPayload(reader, header, ws.buffers);
        if (!listed(dispatch.survey, header.sectionType))
            continue;
        const tasks::Payload payload{ws.buffers.payload(), ws.buffers.payloadLength};
        if (!task.survey(context, header.sectionType, payload))
            result.notes.push_back("section " + std::to_string(reader.sectionNumber()) + " (type " +
                                   std::to_string(header.sectionType) + ", " + std::to_string(payload.length) +
                                   " bytes) is shorter than its layout: not surveyed");
    }
}

void rewritePass(Workspace& ws, tasks::TaskContext& context, const RunRequest& request, const RunCallbacks& callbacks,
                 FileAccess& files, const fs::path& outputPath, RunResult& result)
{
    const auto input = openInput(files, request.inputName);
    std::unique_ptr<OutputFile> output;
    try {
        output = files.create(outputPath);
    } catch (const FileAccessError& e) {
        throw StageError{"Cannot create the output map " + quoted(request.outputName) + ": " + e.what()};
    }

    const Dispatch& dispatch = dispatchFor(request.task);
    tasks::TerrainTask& task = ws.task(request.task);
    mapfile::MapReader reader(*input);
    std::ostream& out = output->stream();
    try {
        reader.readFileHeader(ws.buffers.raw());
        out.write(reinterpret_cast<const char*>(ws.buffers.raw()), mapfile::FileHeaderSize);
        while (mapfile::MoreSections(reader)) {
            notify(callbacks);
            bool changed = false;
            const mapfile::SectionHeader header = reader.readSectionHeader();
            mapfile::ReadSectionPayload(reader, header, ws.buffers);
            SectionReport report{reader.sectionNumber(), header.sectionType, header.storedLength, false, false};
            if (listed(dispatch.rewrite, header.sectionType)) {
                tasks::Payload payload{ws.buffers.payload(), ws.buffers.payloadLength};
                const tasks::SectionOutcome outcome = task.rewrite(context, header.sectionType, payload);
                changed = outcome == tasks::SectionOutcome::Changed;
                report.tooShort = outcome == tasks::SectionOutcome::TooShort;
            }
            report.changed = changed;
            mapfile::WriteSection(out, header, changed, ws.buffers);
            result.sections.push_back(report);
            if (report.tooShort)
                result.notes.push_back("section " + std::to_string(report.number) + " (type " +
                                       std::to_string(header.sectionType) + ", " +
                                       std::to_string(ws.buffers.payloadLength) +
                                       " bytes) is shorter than its layout: passed through as stored");
        }
    } catch (const std::ios_base::failure&) {
        if (!out)
            throw StageError{"Cannot write the output map " + quoted(request.outputName)};
        throw StageError{"Cannot read the input map " + quoted(request.inputName)};
    }
    try {
        output->close();
    } catch (const FileAccessError& e) {
        throw StageError{"Cannot write the output map " + quoted(request.outputName) + ": " + e.what()};
    }
}

void writeTitle(FileAccess& files, const fs::path& path, const mapfile::TitleBuffer& title)
{
    auto file = files.create(path);
    file->stream().write(reinterpret_cast<const char*>(title.data()), static_cast<std::streamsize>(title.size()));
    file->close();
}

// The Strict pass runs only where the task shows its Strict box.
bool showsStrict(TaskKind kind) { return taskHasOption(kind, TaskOption::Strict); }

} // namespace

bool namesSameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const fs::path pa = platform::pathFromUtf8(a);
    const fs::path pb = platform::pathFromUtf8(b);
    if (fs::exists(pa, ec) && fs::exists(pb, ec) && fs::equivalent(pa, pb, ec))
        return true;
    auto normal = [](const fs::path& p) {
        std::error_code e;
        fs::path full = fs::weakly_canonical(fs::absolute(p, e), e);
        return e ? fs::absolute(p, e).lexically_normal() : full;
    };
    return platform::sameNameOnFileSystem(normal(pa), normal(pb));
}

RunResult ProcessRun(Workspace& ws, const RunRequest& request, const RunCallbacks& callbacks, FileAccess& files)
{
    RunResult result;
    const std::string outputTitleName = mapfile::TitleFileName(request.outputName);

    // 1. The input is never written: neither as the output nor as its title file.
    if (namesSameFile(request.outputName, request.inputName) || namesSameFile(outputTitleName, request.inputName)) {
        result.status = RunStatus::Refused;
        result.message = SameFileMessage;
        return result;
    }
    if (namesSameFile(outputTitleName, request.outputName)) {
        result.status = RunStatus::Refused;
        result.message = "The output file cannot be a title file (.cmt): its title would overwrite the map. "
                         "Please specify a different output file.";
        return result;
    }

    // 2. An existing output is replaced only with the designer's consent, and
    //    only once the new map has been written whole.
    if (files.exists(platform::pathFromUtf8(request.outputName))) {
        if (!callbacks.confirmReplace || !callbacks.confirmReplace(request.outputName)) {
            result.status = RunStatus::Cancelled;
            return result;
        }
    }

    // 3. Preset the per-run state.
    tasks::SharedSurvey& shared = ws.shared;
    shared.theatre.counts.fill(0);
    shared.theatre.detectedThisRun = false;
    shared.baseCodesValid = false;
    tasks::TaskContext context{ws.masks, ws.random, request.options, shared};
    tasks::TerrainTask& task = ws.task(request.task);
    task.reset(context);
    const mapfile::TitleBuffer title = mapfile::makeTitleBuffer(mapfile::utf8ToTitleCodePage(request.title));

    // 4. The masks, for every task (Cragheaver uses none, but draws them all
    //    the same, so a seed means one thing whatever the task).
    if (request.seed)
        ws.random.reseed(*request.seed);
    const bool strict = request.options.strict && showsStrict(request.task);
    hexgrid::BuildMaskSet(ws.masks, std::clamp(request.options.chance, 0, 100), strict, ws.random,
                          callbacks.processMessages);

    const fs::path outputPath = platform::pathFromUtf8(request.outputName);
    const fs::path titlePath = platform::pathFromUtf8(outputTitleName);
    try {
        // 5. Survey, then the decision between the passes.
        if (tasks::taskSurveysFirst(request.task)) {
            surveyPass(ws, context, request, callbacks, files, result);
            result.surveyed = true;
        }
        task.decide(context);
        if (shared.theatre.detectedThisRun)
            result.theatre = shared.theatre.theatre;

        // 6. The new map beside the old one, then its title file.
        TemporaryFile mapTemp(files, temporaryNameBeside(files, outputPath));
        rewritePass(ws, context, request, callbacks, files, mapTemp.path(), result);

        std::optional<TemporaryFile> titleTemp;
        try {
            titleTemp.emplace(files, temporaryNameBeside(files, titlePath));
            writeTitle(files, titleTemp->path(), title);
        } catch (const std::exception& e) {
            titleTemp.reset();
            result.notes.push_back("The title file " + quoted(outputTitleName) + " was not written: " + e.what());
        }

        try {
            mapTemp.moveTo(outputPath);
        } catch (const FileAccessError& e) {
            throw StageError{"Cannot replace the output map " + quoted(request.outputName) + ": " + e.what()};
        }
        if (titleTemp) {
            try {
                titleTemp->moveTo(titlePath);
                result.titleWritten = true;
            } catch (const FileAccessError& e) {
                result.notes.push_back("The title file " + quoted(outputTitleName) + " was not written: " + e.what());
            }
        }
    } catch (const StageError& e) {
        result.status = RunStatus::Failed;
        result.message = e.message;
        return result;
    } catch (const std::ios_base::failure&) {
        result.status = RunStatus::Failed;
        result.message = "Cannot read the input map " + quoted(request.inputName);
        return result;
    } catch (const mapfile::MapFileError& e) {
        result.status = RunStatus::Failed;
        result.message = "The input map " + quoted(request.inputName) + " is damaged: " + e.what();
        return result;
    } catch (const std::exception& e) {
        result.status = RunStatus::Failed;
        result.message = "The run failed on " + quoted(request.inputName) + ": " + e.what();
        return result;
    }
    result.status = RunStatus::Done;
    return result;
}

} // namespace rutmire::app
