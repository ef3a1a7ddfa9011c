/*
 * Turns a string of bytes into one run, carries it out on files held in memory, and judges the
 * result against a separate read of the same map. The judging functions return the first problem
 * found as text, and an empty string means none. A check may first make two runs that fill the
 * workspace with leftovers, then makes the run itself, and may repeat it on a fresh workspace to
 * compare the files. The harness's workspace lives on from one input to the next, so a run can
 * start from whatever earlier ones left there.
 */
#include "fuzz_run_input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>

#include "mapfile/section_types.h"
#include "mapfile/title_file.h"
#include "run/memory_files.h"
#include "run/run.h"

namespace rutmire::fuzz {

namespace {

using run::Bytes;
using run::BytesInput;
using run::MemoryFiles;
using tasks::TaskKind;
using tasks::TaskOptions;

// The lists of names expected in checkOutcome put the title file before the output, so a change to
// these names must keep to the order in which MemoryFiles gives them.
const std::string InputName = "/fuzz/in.dat";
const std::string OutputName = "/fuzz/out.dat";
const std::string OutputTitleName = "/fuzz/out.cmt";

// The check boxes in the order of their bits in bytes 6 and 7.
constexpr std::array<bool TaskOptions::*, 14> CheckBoxes{
    &TaskOptions::mudroadMud, &TaskOptions::mudroadTrail, &TaskOptions::mudroadRough, &TaskOptions::mountWater,
    &TaskOptions::mudAdd,     &TaskOptions::mudRemove,    &TaskOptions::hazardous,    &TaskOptions::impassable,
    &TaskOptions::smokeAdd,   &TaskOptions::smokeExtra,   &TaskOptions::smokeRemove,  &TaskOptions::treeAdd,
    &TaskOptions::treeRemove, &TaskOptions::treeDensity,
};

// One section of the input as the container reads it.
struct ScannedSection {
    int32_t sectionType = 0;
    int64_t offset = 0; // of its header
    int32_t storedLength = 0;
    // Once unpacked; a section the run changes must be written at this length, whatever its stored
    // length was.
    int32_t unpackedLength = 0;
};

// The input read as the run reads it, section by section; nullopt when the
// container rejects it.
std::optional<std::vector<ScannedSection>> scanMap(const std::vector<uint8_t>& map, mapfile::SectionBuffers& buffers)
{
    BytesInput in(std::make_shared<const Bytes>(map));
    std::vector<ScannedSection> sections;
    try {
        mapfile::MapReader reader(in);
        reader.readFileHeader(buffers.raw());
        while (mapfile::MoreSections(reader)) {
            const mapfile::SectionHeader header = reader.readSectionHeader();
            mapfile::ReadSectionPayload(reader, header, buffers);
            // The buffers are used again for the next section, so the unpacked length has to be
            // taken here, straight after the payload was read.
            sections.push_back(
                {header.sectionType, reader.sectionOffset(), header.storedLength, buffers.payloadLength});
        }
    } catch (const mapfile::MapFileError&) {
        // The sections gathered so far are dropped: damage in the last section rejects the whole
        // map. Exceptions of other types are not caught here and leave the check.
        return std::nullopt;
    }
    return sections;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What is wrong with a completed run's output, or an empty string.
std::string checkOutput(const std::vector<uint8_t>& input, const std::vector<ScannedSection>& scanned,
                        const run::RunResult& result, const std::vector<uint8_t>& output)
{
    // The count covers every section, but the reports stop at MaxSectionReports, so the two are
    // compared with different numbers.
    if (result.sectionCount != static_cast<int64_t>(scanned.size()) ||
        result.sections.size() != std::min(scanned.size(), run::MaxSectionReports))
        return "the run reports " + std::to_string(result.sectionCount) + " sections, the container reads " +
               std::to_string(scanned.size());
    // The length is tested first, which keeps the comparison inside the output.
    if (output.size() < mapfile::FileHeaderSize ||
        !std::equal(input.begin(), input.begin() + mapfile::FileHeaderSize, output.begin()))
        return "the file header was not copied";
    // Where the next section's header should begin in the output. It never passes the end, because
    // each step forward is checked against the bytes left first; the unsigned subtractions below
    // rely on that and would wrap otherwise.
    size_t at = mapfile::FileHeaderSize;
    for (size_t i = 0; i < result.sections.size(); ++i) {
        const ScannedSection& in = scanned[i];
        const run::SectionReport& report = result.sections[i];
        const std::string which = "section " + std::to_string(i + 1) + ": ";
        if (report.sectionType != in.sectionType || report.storedLength != in.storedLength)
            return which + "reported with another type or length";
        if (report.tooShort && report.changed)
            return which + "reported both too short and changed";
        if (output.size() - at < static_cast<size_t>(mapfile::SectionHeaderSize))
            return which + "missing from the output";
        const uint8_t* header = output.data() + at;
        // The header holds the type at byte 0, the stored length at byte 4 and the packing word at
        // byte 8.
        const int32_t length = mapfile::readInt32(header + 4);
        if (mapfile::readInt32(header) != in.sectionType)
            return which + "written with another type";
        // Header and stored payload are compared in one go, so a packed section the run left alone
        // must come out with the same packed bytes; unpacking it or packing it anew counts as a
        // fault.
        if (!report.changed) {
            const size_t whole = static_cast<size_t>(mapfile::SectionHeaderSize) + static_cast<size_t>(in.storedLength);
            if (output.size() - at < whole || std::memcmp(header, input.data() + in.offset, whole) != 0)
                return which + "unchanged, but not written as stored";
            at += whole;
            continue;
        }
        // A changed section is written plain: packing word zero, and the length in the header is
        // that of the payload itself. The scan's unpacked length is the measure, since the stored
        // one may be the packed size.
        if (length != in.unpackedLength || mapfile::readInt32(header + 8) != 0)
            return which + "changed, but not written unpacked at its unpacked length";
        if (output.size() - at - mapfile::SectionHeaderSize < static_cast<size_t>(length))
            return which + "cut short in the output";
        at += static_cast<size_t>(mapfile::SectionHeaderSize) + static_cast<size_t>(length);
    }
    // The end is known only when every section had a report; past MaxSectionReports the rest goes
    // unwalked. Bytes that trail the last section of the input must not appear in the output.
    if (result.sections.size() == scanned.size() && at != output.size())
        return "the output holds " + std::to_string(output.size() - at) + " bytes after its last section";
    return {};
}

// Contents put in place before a run when an old output is wanted; a failed run must leave both
// files byte for byte like this.
const Bytes OldOutput{'o', 'l', 'd'};
const Bytes OldTitle(mapfile::TitleFileSize, 'T');

// The section types each task may change, in task list order.
const std::array<std::vector<int32_t>, tasks::TaskKindCount> OwnedTypes{{
    /* Axlebreaker  */ {8},
    /* Cragheaver   */ {2, 3, 5, 6, 8, 29},
    /* Daubster     */ {8},
    /* Flintscar    */ {6, 8},
    /* Hazemaker    */ {7, 8, 37},
    /* Morassifier  */ {6, 8},
    /* Sylvanwright */ {6, 8},
}};

// A map of every section a task reads, each payload one byte throughout and
// stored packed: every hex holding an image (code 257) with every attribute
// bit set, or every hex empty. A run on it leaves behind as much as a run
// can, or as little.
Bytes uniformMap(bool full)
{
    Bytes map(mapfile::FileHeaderSize, 0);
    auto add = [&](int32_t type, int32_t length, uint8_t value) {
        Bytes stored;
        auto repeat = [&](int32_t n) {
            // A repeat is stored as two bytes, a count and the value. The count is 128 plus the
            // number of copies, and 128 alone means 256 copies: a length of 600 gives the counts
            // 128, 128 and 216, the last for the 88 bytes left over.
            stored.push_back(static_cast<uint8_t>(n == 256 ? 128 : 128 + n));
            stored.push_back(value);
        };
        int32_t left = length;
        for (; left >= 256; left -= 256)
            repeat(256);
        if (left > 127) {
            repeat(127);
            left -= 127;
        }
        if (left > 0)
            repeat(left);
        uint8_t header[mapfile::SectionHeaderSize];
        mapfile::writeInt32(header, type);
        // The header gives the packed size, and the 1 in the packing word after it marks the
        // payload as packed.
        mapfile::writeInt32(header + 4, static_cast<int32_t>(stored.size()));
        mapfile::writeInt32(header + 8, 1);
        map.insert(map.end(), header, header + mapfile::SectionHeaderSize);
        map.insert(map.end(), stored.begin(), stored.end());
    };
    using namespace mapfile;
    // Counts through the type numbers, so the layers from BaseLayer to SmokeLayer must stay
    // consecutive. A code is two bytes: 1 and 1 make 0x0101, which is 257, while 255 twice leaves
    // the hex empty.
    for (int32_t type = SectionType::BaseLayer; type <= SectionType::SmokeLayer; ++type)
        add(type, ImageLayerBytes, full ? 1 : 255);
    add(SectionType::AttributeRecords, AttributeLayerBytes, full ? 0xFF : 0);
    add(SectionType::ImageLists, ImageListLayerBytes, full ? 1 : 0);
    add(SectionType::HexCodes, HexCodeLayerBytes, full ? 0xFF : 0);
    add(SectionType::Scenario, ScenarioMinBytes, full ? 5 : 0);
    return map;
}

// Judges one finished run. The container's own verdict on the map decides which rules hold: a
// rejected map must fail and leave the files alone, a readable one must complete with the right
// output.
std::string checkOutcome(const FuzzRun& run, const run::RunResult& result, const std::string& escaped,
                         const MemoryFiles& files, mapfile::SectionBuffers& scanBuffers)
{
    // Comes first because after an exception the result was never filled in, and the tests below
    // would report a misleading problem.
    if (!escaped.empty())
        return "an exception left the run: " + escaped;
    const Bytes* input = files.find(InputName);
    if (!input || *input != run.map)
        return "the input was changed";

    const auto scanned = scanMap(run.map, scanBuffers);
    if (!scanned) {
        if (result.status != run::RunStatus::Failed)
            return "a map the container rejects did not fail the run";
        if (!contains(result.message, InputName) || !contains(result.message, "damaged"))
            return "the failure does not say that the input is damaged: " + result.message;
        const std::vector<std::string> expected = run.outputExists
                                                      ? std::vector<std::string>{InputName, OutputTitleName, OutputName}
                                                      : std::vector<std::string>{InputName};
        // With no old output only the input may remain, so a half-written output or a leftover
        // temporary file shows up here. The test also makes sure that the files looked up next
        // exist.
        if (files.names() != expected)
            return "a failed run left another set of files behind";
        if (run.outputExists && (*files.find(OutputName) != OldOutput || *files.find(OutputTitleName) != OldTitle))
            return "a failed run changed the old output";
        return {};
    }

    if (result.status != run::RunStatus::Done)
        return "a map the container reads whole did not complete: " + result.message;
    // Must come before the checks below, which use the output and the title file without testing
    // that they were found.
    if (files.names() != std::vector<std::string>{InputName, OutputTitleName, OutputName})
        return "a completed run left another set of files than the input, the output and its title file";
    if (std::string problem = checkOutput(run.map, *scanned, result, *files.find(OutputName)); !problem.empty())
        return problem;
    // Looking at the changed flags is enough, as checkOutput has already compared each reported
    // section's bytes with its flag.
    const std::vector<int32_t>& owned = OwnedTypes[static_cast<size_t>(run.task)];
    for (const run::SectionReport& report : result.sections)
        if (report.changed && std::find(owned.begin(), owned.end(), report.sectionType) == owned.end())
            return "section " + std::to_string(report.number) + " of type " + std::to_string(report.sectionType) +
                   " was changed by a task that does not own it";
    // The title comes from raw input bytes and need not be valid UTF-8, so the expected file is
    // made with the conversion functions instead of from the text as it stands.
    const mapfile::TitleBuffer title = mapfile::makeTitleBuffer(mapfile::utf8ToTitleCodePage(run.title));
    const Bytes* titleFile = files.find(OutputTitleName);
    if (!result.titleWritten || !std::equal(title.begin(), title.end(), titleFile->begin(), titleFile->end()))
        return "the title file does not hold the title";
    return {};
}

} // namespace

FuzzRun decodeFuzzInput(const uint8_t* data, size_t size)
{
    // Reads past the end give zero, so the option bytes can be decoded however short the input is.
    auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    FuzzRun run;
    run.task = static_cast<TaskKind>(byte(0) % tasks::TaskKindCount);
    // Half the inputs take Chance 0 or 100, which draw no masks: the masks
    // depend on the seed and Chance alone, and drawing them takes most of
    // the time of a run on a small map.
    run.options.chance = (byte(1) & 0x80) != 0 ? ((byte(1) & 1) != 0 ? 100 : 0) : byte(1) % 101;
    // Two bits give a Grouping of 1 to 4.
    run.options.grouping = 1 + (byte(2) & 3);
    run.options.strict = (byte(2) & 4) != 0;
    run.outputExists = (byte(2) & 8) != 0;
    // A quarter of the inputs: the check makes three runs of one.
    run.checkAgainstFresh = (byte(2) & 0x30) == 0x30;
    run.options.density = byte(3) % 101;
    // Gives -1 to 5: byte 0 becomes -1, byte 10 becomes 2.
    run.options.wind = byte(4) % 7 - 1;
    run.options.prefer = byte(5) % 4 - 1;
    // Fourteen boxes use the low fourteen bits; the top two bits of byte 7 are ignored.
    const unsigned boxes = byte(6) | (byte(7) << 8);
    for (size_t i = 0; i < CheckBoxes.size(); ++i)
        run.options.*CheckBoxes[i] = ((boxes >> i) & 1u) != 0;
    run.seed = byte(8);
    // An input shorter than the option block leaves this at its end, so both title and map come
    // out empty.
    size_t at = std::min(size, OptionBytes);
    // Held to 0..32 and then to the bytes there are: a byte of 40 asks for 7, and with only 3
    // bytes left the title gets 3 and the map none.
    const size_t titleLength = std::min<size_t>(byte(9) % (TitleMaxLength + 1), size - at);
    run.title.assign(reinterpret_cast<const char*>(data) + at, titleLength);
    at += titleLength;
    run.map.assign(data + at, data + size);
    return run;
}

std::vector<uint8_t> encodeFuzzInput(const FuzzRun& run)
{
    std::vector<uint8_t> bytes(OptionBytes);
    bytes[0] = static_cast<uint8_t>(run.task);
    // 0x81 has bit 7 and bit 0 set, which decodes to 100. Any other Chance in range is below 101
    // and survives the remainder in decodeFuzzInput unchanged.
    bytes[1] = static_cast<uint8_t>(run.options.chance == 100 ? 0x81 : run.options.chance);
    // Grouping 3 with Strict and an old output gives 2 + 4 + 8 = 14; the check against a fresh
    // workspace adds 0x30, making 62.
    bytes[2] = static_cast<uint8_t>((run.options.grouping - 1) | (run.options.strict ? 4 : 0) |
                                    (run.outputExists ? 8 : 0) | (run.checkAgainstFresh ? 0x30 : 0));
    bytes[3] = static_cast<uint8_t>(run.options.density);
    // Wind and Prefer start at -1, so one is added here and taken off again when decoding.
    bytes[4] = static_cast<uint8_t>(run.options.wind + 1);
    bytes[5] = static_cast<uint8_t>(run.options.prefer + 1);
    unsigned boxes = 0;
    for (size_t i = 0; i < CheckBoxes.size(); ++i)
        boxes |= (run.options.*CheckBoxes[i] ? 1u : 0u) << i;
    bytes[6] = static_cast<uint8_t>(boxes);
    bytes[7] = static_cast<uint8_t>(boxes >> 8);
    bytes[8] = run.seed;
    // The length byte and the bytes appended must agree, or decoding would start the map at the
    // wrong place; a longer title is cut to 32 bytes in both.
    const size_t titleLength = std::min(run.title.size(), TitleMaxLength);
    bytes[9] = static_cast<uint8_t>(titleLength);
    for (size_t i = 0; i < titleLength; ++i)
        bytes.push_back(static_cast<uint8_t>(run.title[i]));
    bytes.insert(bytes.end(), run.map.begin(), run.map.end());
    return bytes;
}

FuzzHarness::FuzzHarness() : m_workspace(std::make_unique<run::Workspace>()) {}

// What one run left behind. When `escaped` is set, `result` still has its initial values, because
// the assignment from the run never took place.
struct FuzzHarness::Outcome {
    run::RunResult result;
    MemoryFiles files;
    std::string escaped; // what an exception that left the run said
};

// Builds the files anew for every call, so only the workspace can carry anything from one run to
// another.
FuzzHarness::Outcome FuzzHarness::runIn(run::Workspace& workspace, const FuzzRun& run)
{
    Outcome outcome;
    outcome.files.put(InputName, run.map);
    if (run.outputExists) {
        outcome.files.put(OutputName, OldOutput);
        outcome.files.put(OutputTitleName, OldTitle);
    }
    run::RunRequest request;
    request.inputName = InputName;
    request.outputName = OutputName;
    request.title = run.title;
    request.task = run.task;
    request.options = run.options;
    request.seed = run.seed;
    run::RunCallbacks callbacks;
    // Always agrees, so that an old output does not stop the run.
    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    try {
        outcome.result = run::ProcessRun(workspace, request, callbacks, outcome.files);
    } catch (const std::exception& e) {
        // An exception with an empty message needs some text, as checkOutcome takes an empty
        // string to mean that nothing escaped.
        outcome.escaped = e.what()[0] != 0 ? e.what() : "(no message)";
    } catch (...) {
        outcome.escaped = "(not a standard exception)";
    }
    return outcome;
}

std::string FuzzHarness::check(const FuzzRun& run)
{
    if (run.checkAgainstFresh) {
        // Built once and kept, since neither map depends on the input.
        static const Bytes fullMap = uniformMap(true);
        static const Bytes emptyMap = uniformMap(false);
        // Whatever a run sets in one direction is then set everywhere.
        FuzzRun before = run;
        // These two runs keep the task, seed and other options of the real one. Their outcomes are
        // not looked at; they serve only for what they leave in the workspace, the full map first
        // and the empty one after it.
        before.options.chance = 100;
        before.outputExists = false;
        for (const Bytes* map : {&fullMap, &emptyMap}) {
            before.map = *map;
            runIn(*m_workspace, before);
        }
    }
    // Copied after the preparing runs and before the real one, which may change it. The fresh
    // workspace must start from the same climate, or a difference in the files would not point to
    // a leak.
    const tasks::TheatreState theatreBefore = m_workspace->shared.theatre;
    const Outcome outcome = runIn(*m_workspace, run);
    // Scans with the harness's own buffers, leaving those of the workspace as the run left them.
    if (std::string problem = checkOutcome(run, outcome.result, outcome.escaped, outcome.files, m_scanBuffers);
        !problem.empty())
        return problem;
    if (!run.checkAgainstFresh)
        return {};

    // A workspace that has made no run at all, but for the climate.
    const auto fresh = std::make_unique<run::Workspace>();
    fresh->shared.theatre = theatreBefore;
    const Outcome again = runIn(*fresh, run);
    // Equal name lists are needed before the loop, which looks up each name in both sets without
    // testing that it was found.
    if (again.result.status != outcome.result.status || again.files.names() != outcome.files.names())
        return "on a fresh workspace the same run ended otherwise: " + again.result.message;
    for (const std::string& name : outcome.files.names())
        if (*again.files.find(name) != *outcome.files.find(name))
            return "on a fresh workspace the same run wrote another " + name +
                   ": something of an earlier map leaked into this run";
    return {};
}

} // namespace rutmire::fuzz
