/*
 * Puts whole maps on disk through ProcessRun and checks what comes back: the status and message,
 * the bytes of the output map and its title file, and what the workspace holds afterwards. The
 * fixture gives each test a fresh folder, workspace and request, with a small twelve-section map
 * as input. Many tests swap one of the workspace's tasks for a recorder that notes the calls it
 * gets and changes next to nothing, so that what they see is the doing of the run itself; others
 * leave the real tasks in place. A recorder has to be installed before the run it is to watch, and
 * failures are injected through the FaultyFiles object passed as the last argument.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "faulty_files.h"
#include "test_files.h"
#include "mapfile/attribute_record.h"
#include "mapfile/climate.h"
#include "mapfile/title_file.h"
#include "mapgen/map_generator.h"
#include "platform/paths.h"
#include "run/run.h"
#include "run/task_options.h"

namespace rutmire::run {
namespace {

using rutmire::testing::FaultyFiles;
using rutmire::testing::readBytes;
using rutmire::testing::TempFolder;
using rutmire::testing::writeBytes;
using tasks::TaskKind;

// Runs and fails the test with the run's message when the run did not end as expected.
#define EXPECT_RUN(call, expected)                                                                                     \
    do {                                                                                                               \
        const RunResult run_result_ = (call);                                                                          \
        EXPECT_EQ(run_result_.status, expected) << run_result_.message;                                                \
    } while (false)

// Records which section types each pass hands it; optionally sets the Mud bit
// of hex 0 in section 8 so the section counts as changed.
class RecordingTask : public tasks::TerrainTask {
public:
    // With changeAttributes false the recorder leaves every section untouched, so an output map
    // that differs from its input differs through the run and not through the task.
    RecordingTask(TaskKind kind, bool changeAttributes) : TerrainTask(kind), m_changeAttributes(changeAttributes) {}

    // Notes the call and keeps the options, but does not empty the lists below: a recorder used
    // for two runs would hold both, so a test that compares the lists needs a fresh one for each
    // run.
    void reset(tasks::TaskContext& context) override
    {
        events.push_back("reset");
        options = context.options;
    }
    void decide(tasks::TaskContext&) override { events.push_back("decide"); }

    std::vector<std::string> events;
    tasks::TaskOptions options; // as the run handed them
    std::vector<int32_t> surveyed;
    std::vector<int32_t> rewritten;

private:
    void surveyStep(tasks::TaskContext&, int32_t type, const tasks::Payload&) override { surveyed.push_back(type); }
    tasks::SectionOutcome rewriteStep(tasks::TaskContext&, int32_t type, tasks::Payload& payload) override
    {
        rewritten.push_back(type);
        if (m_changeAttributes && type == 8) {
            // Byte 1 belongs to the record of hex 0, the first in the payload. The bit is set in
            // place in the run's own buffer, and only the returned Changed tells the run to write
            // that buffer instead of the stored bytes.
            payload.bytes[1] |= mapfile::Attr::Mud;
            return tasks::SectionOutcome::Changed;
        }
        // Untouched makes the run copy the section as it is stored, packing included.
        return tasks::SectionOutcome::Untouched;
    }

    bool m_changeAttributes;
};

// Sections of every type a task is handed, and two it never is.
std::vector<uint8_t> everySectionMap()
{
    // The types stand in ascending order, so the lists a recorder fills can be compared with plain
    // ascending lists, and type 40 is section 12 in messages. The two types handed to no task are
    // 1 and 40.
    mapgen::MapBuilder builder;
    // Type 3 alone of these seven is packed, which lets a test tell a section copied as stored
    // from one that was unpacked on the way.
    for (const int32_t type : {1, 2, 3, 4, 5, 6, 7})
        builder.addSection(type, mapgen::blankImageLayer(mapfile::makeImageCode(0, 3)), type == 3 ? 1u : 0u);
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    builder.addSection(28, mapgen::blankImageListLayer());
    // Flag 2 differs from the 0 and 1 used above, so a run that normalised the flag while copying
    // would be noticed.
    builder.addSection(29, mapgen::blankHexCodeLayer(2), 2);
    builder.addSection(37, mapgen::scenarioSection(3));
    builder.addSection(40, std::vector<uint8_t>(100, 7));
    return builder.bytes();
}

// A request that succeeds as it stands: a test changes only the part it is about. The task is
// normally set through installRecorder, or directly in the request when the real task is to run.
struct RunFixture : ::testing::Test {
    RunFixture() : workspace(std::make_unique<Workspace>())
    {
        input = folder.file("in.dat");
        output = folder.file("out.dat");
        writeBytes(input, everySectionMap());
        request.inputName = input;
        request.outputName = output;
        request.title = "Test map";
        request.seed = 7;
        // Consent by default, because many tests run several times onto the same output name and
        // would otherwise end as Cancelled from the second run on.
        callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    }

    // Puts a recorder in the workspace's slot for this kind and points the request at the same
    // kind. The workspace owns the recorder; the returned reference is good until the slot is
    // filled again or the workspace is replaced.
    RecordingTask& installRecorder(TaskKind kind, bool changeAttributes = false)
    {
        auto task = std::make_unique<RecordingTask>(kind, changeAttributes);
        // The reference is taken before the move, after which the local pointer is empty.
        RecordingTask& ref = *task;
        workspace->tasks[static_cast<int>(kind)] = std::move(task);
        request.task = kind;
        return ref;
    }

    // Declared first, so it exists before the constructor asks it for names and is destroyed after
    // the other members.
    TempFolder folder;
    std::unique_ptr<Workspace> workspace;
    std::string input;
    std::string output;
    RunRequest request;
    RunCallbacks callbacks;
};

// Pins the table of section types for each task. An empty survey list means that the task is never
// handed a section before it rewrites.
TEST_F(RunFixture, EachPassHandsEachTaskExactlyItsSectionTypes)
{
    struct Case {
        TaskKind task;
        std::vector<int32_t> survey;
        std::vector<int32_t> rewrite;
    };
    // The same type may stand in both lists: Sylvanwright surveys 2 and 8, then rewrites 6 and 8,
    // so it meets section 8 twice. Each list is in file order.
    const Case cases[] = {
        {TaskKind::Axlebreaker, {}, {8}},
        {TaskKind::Cragheaver, {2, 3, 5, 6, 8, 28}, {2, 3, 5, 6, 8, 29}},
        {TaskKind::Daubster, {}, {8}},
        {TaskKind::Flintscar, {2, 3, 4, 5, 8}, {6, 8}},
        {TaskKind::Hazemaker, {}, {7, 8, 37}},
        {TaskKind::Morassifier, {2}, {6, 8}},
        {TaskKind::Sylvanwright, {2, 8}, {6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tasks::taskName(c.task)));
        RecordingTask& task = installRecorder(c.task);
        FaultyFiles files;
        const RunResult result = ProcessRun(*workspace, request, callbacks, files);
        ASSERT_EQ(result.status, RunStatus::Done) << result.message;
        EXPECT_EQ(task.surveyed, c.survey);
        EXPECT_EQ(task.rewritten, c.rewrite);
        // Exactly one reset and one decide, also for the tasks that survey nothing: decide is not
        // skipped when the survey list is empty.
        EXPECT_EQ(task.events, (std::vector<std::string>{"reset", "decide"}));
        // Every task reads the input once, those that survey it first too.
        EXPECT_EQ(files.readsOpened, 1);
        EXPECT_EQ(result.surveyed, tasks::taskSurveysFirst(c.task));
        // All twelve sections are reported, including types 1 and 40, which no task is handed.
        EXPECT_EQ(result.sections.size(), 12u);
    }
}

// Two runs on one input: the first changes nothing and must give the same bytes up to the end of
// the last section, the second changes section 8 and must alter the storage of that section alone.
TEST_F(RunFixture, UnchangedSectionsAreCopiedAsStoredAndChangedOnesUnpacked)
{
    std::vector<uint8_t> map = everySectionMap();
    const std::vector<uint8_t> trailing{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    map.insert(map.end(), trailing.begin(), trailing.end());
    writeBytes(input, map);

    installRecorder(TaskKind::Daubster);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    const std::vector<uint8_t> copy = readBytes(output);
    // The ten bytes after the last section are not copied; all else is.
    EXPECT_EQ(copy, std::vector<uint8_t>(map.begin(), map.end() - 10));

    installRecorder(TaskKind::Daubster, /*changeAttributes=*/true);
    const RunResult result = ProcessRun(*workspace, request, callbacks);
    ASSERT_EQ(result.status, RunStatus::Done);
    std::istringstream in(
        std::string(reinterpret_cast<const char*>(readBytes(output).data()), readBytes(output).size()));
    // The output is read back with the program's own reader, which takes the file header first and
    // then header and payload in turn; a payload has to be read before the next header can be.
    mapfile::MapReader reader(in);
    mapfile::SectionBuffers buffers;
    reader.readFileHeader(buffers.raw());
    int changed = 0;
    while (mapfile::MoreSections(reader)) {
        const mapfile::SectionHeader header = reader.readSectionHeader();
        mapfile::ReadSectionPayload(reader, header, buffers);
        const bool isAttributes = header.sectionType == 8;
        // Section numbers count from 1 and the reports from 0: section 8 is the eighth in the map,
        // so its report is sections[7].
        EXPECT_EQ(result.sections[reader.sectionNumber() - 1].changed, isAttributes);
        if (isAttributes) {
            ++changed;
            // The input held this section packed with flag 1. Once changed it is written with flag
            // 0 and its full 480000 bytes, not packed again.
            EXPECT_EQ(header.packingFlag, 0u);
            EXPECT_EQ(header.storedLength, 480000);
            // Compared for equality rather than tested for the bit, so a stray second bit in that
            // byte would fail as well.
            EXPECT_EQ(buffers.payload()[1], mapfile::Attr::Mud);
        }
        if (header.sectionType == 3) {
            EXPECT_EQ(header.packingFlag, 1u) << "an unchanged packed section stays packed";
        }
        if (header.sectionType == 29) {
            EXPECT_EQ(header.packingFlag, 2u);
        }
    }
    // Without this count the checks above would pass on an output that had lost its section 8.
    EXPECT_EQ(changed, 1);
}

// The title goes to a file beside the map, named after it with the ending .cmt, and has a fixed
// size of 200 bytes whatever the length of the title.
TEST_F(RunFixture, TitleFileFollowsTheMap)
{
    installRecorder(TaskKind::Axlebreaker);
    // 250 characters are cut to 199, which leaves the last of the 200 bytes for the closing zero.
    request.title = std::string(250, 'x');
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    const std::vector<uint8_t> title = readBytes(folder.file("out.cmt"));
    ASSERT_EQ(title.size(), 200u);
    EXPECT_EQ(std::count(title.begin(), title.end(), 'x'), 199);
    EXPECT_EQ(title[199], 0);

    // Five bytes of UTF-8 for four characters. The last two, C3 A9, become the single byte E9 at
    // index 3, and reading the file turns it back into the same UTF-8 text.
    request.title = "Caf\xC3\xA9";
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    // ReadTitleFile is given the name of the map, not of the title file.
    EXPECT_EQ(mapfile::ReadTitleFile(output), std::optional<std::string>("Caf\xC3\xA9"));
    EXPECT_EQ(readBytes(folder.file("out.cmt"))[3], 0xE9) << "stored in the 8-bit code page";
}

// Input and output are compared as files and not as text, since writing through a second name of
// the input would destroy it. The refusal has to come before the question about replacing.
TEST_F(RunFixture, NamesOfOneFileAreRefusedBeforeAnythingIsTouched)
{
    installRecorder(TaskKind::Daubster);
    std::filesystem::create_hard_link(input, folder.file("link.dat"));
    // The Windows build's C++ library makes no symbolic links; everywhere
    // else the case is tried.
    std::error_code noSymlink;
    std::filesystem::create_symlink(input, folder.file("symlink.dat"), noSymlink);
    ASSERT_TRUE(!noSymlink || platform::WindowsNames) << noSymlink.message();
    // A readable map under a title file's name: with x.dat as output the run would write its title
    // over this input.
    writeBytes(folder.file("x.cmt"), everySectionMap());
    struct Case {
        std::string what;
        std::string input;
        std::string output;
    };
    // A name relative to the current folder, which is put in the test's own
    // folder (a relative name between two drives does not exist).
    struct CurrentFolder {
        // Remembers the folder at construction, so the object has to exist before the current
        // folder is changed below.
        std::filesystem::path was = std::filesystem::current_path();
        // Runs on leaving the test, also after a failed ASSERT, and before the fixture's temporary
        // folder is destroyed, so the process does not stay in a folder that is going away.
        ~CurrentFolder() { std::filesystem::current_path(was); }
    } restore;
    std::filesystem::current_path(folder.path());
    const Case cases[] = {
        {"identical text", input, input},
        {"relative and absolute", input, "in.dat"},
        {"a dot in the path", input, (folder.path() / "." / "in.dat").string()},
        {"a hard link", input, folder.file("link.dat")},
        {"a symbolic link", input, folder.file("symlink.dat")},
        {"the output's title file is the input", folder.file("x.cmt"), folder.file("x.dat")},
    };
    for (const Case& c : cases) {
        if (noSymlink && c.what == "a symbolic link")
            continue;
        SCOPED_TRACE(c.what);
        request.inputName = c.input;
        request.outputName = c.output;
        const auto before = readBytes(c.input);
        bool asked = false;
        // The assignment also serves as the answer true. Consent is therefore given if asked for,
        // and a refusal cannot be mistaken for a missing consent.
        callbacks.confirmReplace = [&](const std::vector<std::string>&) { return asked = true; };
        const RunResult result = ProcessRun(*workspace, request, callbacks);
        EXPECT_EQ(result.status, RunStatus::Refused);
        EXPECT_EQ(result.message, SameFileMessage);
        EXPECT_FALSE(asked);
        EXPECT_EQ(readBytes(c.input), before);
    }
    // The last case named x.dat as its output; a refused run must not have created it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.dat")));

    request.inputName = input;
    request.outputName = folder.file("out.cmt");
    EXPECT_EQ(ProcessRun(*workspace, request, callbacks).status, RunStatus::Refused)
        << "a map written as a title file would be overwritten by its own title";
}

// Three answers on the same existing file: a no, no callback at all, and a yes.
TEST_F(RunFixture, AnExistingOutputIsReplacedOnlyWithConsent)
{
    installRecorder(TaskKind::Daubster);
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    writeBytes(output, old);

    std::vector<std::string> asked;
    callbacks.confirmReplace = [&](const std::vector<std::string>& names) {
        asked = names;
        return false;
    };
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Cancelled);
    EXPECT_EQ(asked, std::vector<std::string>{output});
    EXPECT_EQ(readBytes(output), old);

    // A caller that sets no callback counts as one that declines: the run is cancelled and the old
    // file stays.
    callbacks.confirmReplace = nullptr;
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Cancelled);
    EXPECT_EQ(readBytes(output), old);

    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    EXPECT_EQ(readBytes(output), everySectionMap());
}

// Failures at each stage from opening the input to the final rename. Cragheaver both surveys and
// rewrites, so the cases pass through a run with two passes.
TEST_F(RunFixture, AFailureLeavesTheInputAndAnExistingOutputAsTheyWereAndNoPartialFile)
{
    installRecorder(TaskKind::Cragheaver);
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    const std::vector<uint8_t> damaged = [] {
        // The last section is type 40 with a payload of 100 bytes, so the message has to name
        // section 12.
        std::vector<uint8_t> bytes = everySectionMap();
        bytes.resize(bytes.size() - 50); // ends inside the last payload
        return bytes;
    }();

    // messagePart has two uses: it must occur in the message, and the word "output" in it decides
    // which file name the message must hold. "Cannot create the output map" asks for the output's
    // name, "injected open failure" for the input's.
    struct Case {
        std::string what;
        std::function<void(FaultyFiles&)> inject;
        bool damagedInput;
        bool missingInput;
        std::string messagePart;
    };
    const Case cases[] = {
        {"input missing", [](FaultyFiles&) {}, false, true, "Cannot open the input map"},
        {"input cannot be opened", [](FaultyFiles& f) { f.failOpenRead = true; }, false, false,
         "injected open failure"},
        {"input damaged", [](FaultyFiles&) {}, true, false, "section 12 at offset"},
        {"output cannot be created", [](FaultyFiles& f) { f.failCreate = true; }, false, false,
         "Cannot create the output map"},
        {"disk full in the header", [](FaultyFiles& f) { f.failWriteAfter = 10; }, false, false,
         "Cannot write the output map"},
        {"disk full mid-section", [](FaultyFiles& f) { f.failWriteAfter = 100000; }, false, false,
         "Cannot write the output map"},
        {"rename fails", [](FaultyFiles& f) { f.failRename = true; }, false, false, "Cannot replace the output map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because an earlier case may have damaged or removed it.
        writeBytes(input, c.damagedInput ? damaged : everySectionMap());
        if (c.missingInput)
            std::filesystem::remove(input);
        writeBytes(output, old);
        // Taken once the files of the case are in place, so the missing input is missing from both
        // listings and anything the run leaves behind shows as a difference.
        const std::vector<std::string> before = folder.listing();
        const std::vector<uint8_t> inputBefore = c.missingInput ? std::vector<uint8_t>{} : readBytes(input);
        FaultyFiles files;
        c.inject(files);

        const RunResult result = ProcessRun(*workspace, request, callbacks, files);
        EXPECT_EQ(result.status, RunStatus::Failed);
        EXPECT_NE(result.message.find(c.messagePart), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.messagePart.find("output") != std::string::npos ? output : input),
                  std::string::npos)
            << "the message names the file: " << result.message;
        EXPECT_EQ(readBytes(output), old);
        EXPECT_EQ(folder.listing(), before) << "no partial or temporary file is left";
        if (!c.missingInput) {
            EXPECT_EQ(readBytes(input), inputBefore);
        }
    }
}

TEST_F(RunFixture, ADamagedSectionThatNoPassLooksIntoFailsEveryTaskAsWhenItIsUnpacked)
{
    // Sections that no task surveys or rewrites (type 40) are only checked,
    // not unpacked; the first damage in the file still decides the message,
    // before a damaged section that the tasks do look into (type 2).
    const mapgen::GeneratedMap sample = mapgen::GenerateMapSections(mapgen::MapGenOptions{});
    // The two damaged sections follow a sound generated map, the one that no task looks into
    // first.
    mapgen::MapBuilder builder;
    for (const mapgen::GeneratedSection& section : sample.sections)
        builder.addSection(section.sectionType, section.payload, section.packingFlag);
    // The group announces more literal bytes than the two that follow, so the fault lies at byte
    // 0. In the second payload the first group is whole and the fault comes only with the repeat
    // at byte 2, so the two messages can be told apart.
    const uint8_t literalPastItsEnd[] = {0x05, 0x41, 0x42};
    const uint8_t repeatWithoutValue[] = {0x01, 0x41, 0x83};
    builder.addRawSection(40, 3, 1, literalPastItsEnd);
    builder.addRawSection(2, 3, 1, repeatWithoutValue);
    writeBytes(input, builder.bytes());

    // The fault as a plain reading of every section, unpacked, finds it.
    std::string fault;
    {
        // The message expected below is taken from this reading, which unpacks each section,
        // rather than written out; the run has to report the same fault although it only checks
        // the section.
        std::ifstream in(input, std::ios::binary);
        mapfile::MapReader reader(in);
        mapfile::SectionBuffers buffers;
        reader.readFileHeader(buffers.raw());
        try {
            while (mapfile::MoreSections(reader))
                mapfile::ReadSectionPayload(reader, reader.readSectionHeader(), buffers);
        } catch (const mapfile::MapFileError& e) {
            fault = e.what();
        }
    }
    // Shows that the fault found is the one in the type 40 section, and that the text compared
    // below is not empty.
    ASSERT_NE(fault.find("literal group at byte 0"), std::string::npos) << fault;
    for (const TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(tasks::taskName(kind));
        // No recorder is installed here: the real tasks run.
        request.task = kind;
        const RunResult result = ProcessRun(*workspace, request, callbacks);
        EXPECT_EQ(result.status, RunStatus::Failed);
        EXPECT_EQ(result.message, "The input map " + request.inputName.quoted() + " is damaged: " + fault);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// The title comes after the map and is worth less: its failure leaves the status Done and is told
// in a note that names the file.
TEST_F(RunFixture, ATitleFileThatCannotBeWrittenIsNotedAndTheMapStillLands)
{
    installRecorder(TaskKind::Daubster);
    FaultyFiles files;
    files.failTitleCreate = true;
    const RunResult result = ProcessRun(*workspace, request, callbacks, files);
    EXPECT_EQ(result.status, RunStatus::Done);
    EXPECT_FALSE(result.titleWritten);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("out.cmt"), std::string::npos);
    EXPECT_EQ(readBytes(output), everySectionMap());
    // Neither a title file nor a temporary one remains.
    EXPECT_EQ(folder.listing(), (std::vector<std::string>{"in.dat", "out.dat"}));
}

// The masks depend on the seed and the options, not on the task, so two tasks run with one seed
// select the same hexes. The recorders do not touch the masks, hence those in the workspace are
// the ones the run drew.
TEST_F(RunFixture, OneSeedGivesOneMaskSetWhateverTheTask)
{
    request.options.chance = 30;
    request.options.strict = true;
    installRecorder(TaskKind::Daubster);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    // Kept aside, because the following runs draw into the same workspace.
    const auto daubsterMasks = workspace->masks.masks;

    installRecorder(TaskKind::Sylvanwright);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    EXPECT_EQ(workspace->masks.masks, daubsterMasks);

    // Morassifier consults mask 0 alone and draws no further; Cragheaver
    // consults none and draws none.
    const hexgrid::SelectionMask clear{};
    // The workspace still holds the full set of the Sylvanwright run. Masks 1 and up found clear
    // show that a run empties what it does not draw.
    installRecorder(TaskKind::Morassifier);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    EXPECT_EQ(workspace->masks.masks[0], daubsterMasks[0]);
    for (int m = 1; m < hexgrid::MaskCount; ++m)
        EXPECT_EQ(workspace->masks.masks[m], clear) << "mask " << m;
    installRecorder(TaskKind::Cragheaver);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        EXPECT_EQ(workspace->masks.masks[m], clear) << "mask " << m;

    installRecorder(TaskKind::Daubster);
    // A different seed must give a different mask, or the equalities above would prove nothing.
    request.seed = 8;
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    EXPECT_NE(workspace->masks.masks[0], daubsterMasks[0]);
}

// The "Wind from:" list may hold no selection (a settings file that names
// none); the scenario section is still written, unpacked, with the byte the
// input holds, and every other section as Hazemaker's options make it.
TEST_F(RunFixture, HazemakerWithNoWindWritesTheScenarioUnpackedAsRead)
{
    mapgen::MapBuilder builder;
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    builder.addSection(37, mapgen::scenarioSection(4), 1);
    writeBytes(input, builder.bytes());
    request.task = TaskKind::Hazemaker;
    request.options.chance = 0;
    // With the chance at 0 and no smoke option, Hazemaker has nothing to do in section 8, which
    // leaves the scenario section as the only one it writes.
    request.options.smokeAdd = request.options.smokeExtra = request.options.smokeRemove = false;

    struct Case {
        const char* what;
        int wind;
        uint8_t written;
    };
    // The input holds 4. With no selection 4 is written again; with position 5 of the list the
    // byte becomes 5.
    const Case cases[] = {
        {"no selection: as read", tasks::NoListSelection, 4},
        {"SW", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request.options.wind = c.wind;
        const RunResult result = ProcessRun(*workspace, request, callbacks);
        ASSERT_EQ(result.status, RunStatus::Done) << result.message;
        ASSERT_EQ(result.sections.size(), 2u);
        EXPECT_FALSE(result.sections[0].changed) << "no smoke option: the records stay packed";
        // Changed here means written from the buffer, not different in content: with no selection
        // the byte is the same 4, and the section still counts as changed.
        EXPECT_TRUE(result.sections[1].changed);

        const std::vector<uint8_t> bytes = readBytes(output);
        std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        mapfile::MapReader reader(in);
        mapfile::SectionBuffers buffers;
        reader.readFileHeader(buffers.raw());
        // Section 8 comes first and has to be read past; the buffers then take the scenario
        // payload.
        mapfile::ReadSectionPayload(reader, reader.readSectionHeader(), buffers);
        const mapfile::SectionHeader scenario = reader.readSectionHeader();
        mapfile::ReadSectionPayload(reader, scenario, buffers);
        EXPECT_EQ(scenario.sectionType, 37);
        EXPECT_EQ(scenario.packingFlag, 0u);
        std::vector<uint8_t> expected = mapgen::scenarioSection(c.written);
        EXPECT_EQ(std::vector<uint8_t>(buffers.payload(), buffers.payload() + buffers.payloadLength), expected);
    }
}

// Only code that makes up a request itself can hand the run options outside
// their ranges; the tasks still see them within, and write what the nearest
// values in range write.
TEST_F(RunFixture, OptionsOutsideTheirRangesReachTheTasksWithinThem)
{
    // Numbers go to the nearest end of their range: chance 250 becomes 100, grouping 0 becomes 1,
    // density -40 becomes 0. A list position outside its list becomes no selection instead, since
    // the nearest entry would be a choice nobody made: wind 6, one past the valid 5, and prefer
    // -7.
    tasks::TaskOptions outside;
    outside.chance = 250;
    outside.grouping = 0;
    outside.density = -40;
    outside.wind = 6;
    outside.prefer = -7;
    RecordingTask& recorder = installRecorder(TaskKind::Hazemaker);
    request.options = outside;
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    EXPECT_EQ(recorder.options.chance, 100);
    EXPECT_EQ(recorder.options.grouping, 1);
    EXPECT_EQ(recorder.options.density, 0);
    EXPECT_EQ(recorder.options.wind, tasks::NoListSelection);
    EXPECT_EQ(recorder.options.prefer, tasks::NoListSelection);

    mapgen::MapGenOptions generated;
    generated.seed = 12;
    writeBytes(input, mapgen::GenerateMap(generated));
    struct Case {
        TaskKind task;
        void (*stretch)(tasks::TaskOptions&);
    };
    const Case cases[] = {
        {TaskKind::Hazemaker,
         [](tasks::TaskOptions& o) {
             o.smokeAdd = true;
             o.chance = 180;
             o.density = 300;
             o.grouping = 7;
             o.wind = 11;
         }},
        {TaskKind::Sylvanwright,
         [](tasks::TaskOptions& o) {
             o.treeAdd = true;
             o.treeDensity = true;
             o.chance = -20;
             o.density = 101;
             o.prefer = 3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tasks::taskName(c.task)));
        // A new workspace drops the recorder, so the real tasks run, and each of the two runs
        // compared starts from the same state. The reference to the recorder is not valid from
        // here on.
        workspace = std::make_unique<Workspace>();
        request.task = c.task;
        request.options = defaultTaskOptions(c.task);
        c.stretch(request.options);
        EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
        // Read before the second run, which writes to the same name.
        const std::vector<uint8_t> stretched = readBytes(output);
        // The same options, brought into range by hand. Equal output shows that the run does this
        // itself before the tasks see them.
        request.options = withinRanges(request.options);
        workspace = std::make_unique<Workspace>();
        EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
        EXPECT_EQ(readBytes(output), stretched);
    }
}

// Keeps a window responsive during a run: the callback comes after each step of the mask build and
// once for each section of a pass, whether or not the task is handed that section.
TEST_F(RunFixture, PendingMessagesAreProcessedOncePerSectionOfEachPass)
{
    int calls = 0;
    callbacks.processMessages = [&] { ++calls; };
    request.options.chance = 20;
    installRecorder(TaskKind::Daubster);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    // The mask build: after clearing and after each of six masks; then twelve sections.
    EXPECT_EQ(calls, 7 + 12);

    calls = 0;
    installRecorder(TaskKind::Morassifier);
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    // Morassifier consults mask 0 alone: after clearing and after that mask.
    EXPECT_EQ(calls, 2 + 12 + 12);
}

// The workspace is filled with leftovers of an earlier map. The recorder does not touch the shared
// state, so what is cleared afterwards was cleared by the run.
TEST_F(RunFixture, ThePresetClearsWhatMustNotLeakFromOneMapToTheNext)
{
    installRecorder(TaskKind::Sylvanwright);
    workspace->shared.theatre.counts = {5, 5, 5, 5, 5};
    workspace->shared.theatre.detectedThisRun = true;
    // Unlike the counts and flags around it, this value has to survive the run.
    workspace->shared.theatre.theatre = mapfile::Climate::Winter;
    workspace->shared.baseCodesValid = true;
    EXPECT_RUN(ProcessRun(*workspace, request, callbacks), RunStatus::Done);
    EXPECT_EQ(workspace->shared.theatre.counts, (std::array<int32_t, 5>{}));
    EXPECT_FALSE(workspace->shared.theatre.detectedThisRun);
    EXPECT_FALSE(workspace->shared.baseCodesValid);
    EXPECT_EQ(workspace->shared.theatre.theatre, mapfile::Climate::Winter) << "the theatre lives for the whole program";
}

} // namespace
} // namespace rutmire::run
