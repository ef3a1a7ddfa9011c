// What a run promises about the files it touches, tried as a careless or
// hostile designer would: names that would write the input's title file, an
// existing title file, folders, pipes and files too large to be maps, a file
// of thousands of tiny sections, and several runs at once on one output.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "test_files.h"
#include "mapfile/container.h"
#include "mapfile/title_file.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/task_options.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace rutmire::run {
namespace {

using rutmire::testing::readBytes;
using rutmire::testing::TempFolder;
using rutmire::testing::writeBytes;
using tasks::TaskKind;
using Bytes = std::vector<uint8_t>;

// Runs ProcessRun on real temporary folders and judges it by its status, its message and the bytes
// left on disk. The tests prepare an input, build a request with requestFor() and, where consent
// matters, let a callback record or answer the question about replacing files. Comparing the
// folder with a snapshot, a listing or a file count afterwards shows a stray temporary file as
// well as a wrong output. One test wraps the real files so that a name appears between the run's
// look and its write; the last lets several threads write to one output name.
const Bytes DesignerNotes{'N', 'o', 't',  'e',  's', '\r', '\n', 'l', 'i', 'n', 'e',
                          ' ', '2', '\r', '\n', 'l', 'i',  'n',  'e', ' ', '3'};

Bytes smallMap()
{
    mapgen::MapBuilder builder;
    builder.addSection(2, mapgen::blankImageLayer(mapfile::makeImageCode(0, 3)), 1);
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    return builder.bytes();
}

// The seed is fixed at 7 and the options are the task's defaults, so two requests that differ only
// in the output name must write the same map. The test with the file that appears late compares
// two such outputs.
RunRequest requestFor(const std::string& input, const std::string& output, TaskKind task = TaskKind::Daubster)
{
    RunRequest request;
    request.inputName = input;
    request.outputName = output;
    request.title = "New";
    request.task = task;
    request.options = defaultTaskOptions(task);
    request.seed = 7;
    return request;
}

// Every file in the folder with its bytes, to show that nothing changed.
std::map<std::string, Bytes> snapshot(const TempFolder& folder)
{
    std::map<std::string, Bytes> files;
    // Folders are recorded too, with empty bytes in place of contents, so a folder made or removed
    // by a run also breaks the equality of two snapshots.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        files[entry.path().lexically_relative(folder.path()).string()] =
            entry.is_regular_file() ? readBytes(entry.path()) : Bytes{};
    return files;
}

TEST(RunFileSafety, NamesThatWouldWriteTheInputOrItsTitleFileOrAFolderAreRefusedBeforeAnythingHappens)
{
    struct Case {
        const char* what;
        std::string input;
        std::string output;
        std::string message; // a part of it
    };
    TempFolder folder;
    writeBytes(folder.file("a.dat"), smallMap());
    writeBytes(folder.file("a.cmt"), DesignerNotes);
    // folder.dat stands at an output map's own name; titled.cmt stands where the title file of an
    // output named titled.dat would go.
    std::filesystem::create_directory(folder.file("folder.dat"));
    std::filesystem::create_directory(folder.file("titled.cmt"));
    // The title file's name is the map's with its extension replaced by .cmt, or with .cmt added
    // where there is none. So a.v2 and a both lead to a.cmt, which belongs to the input a.dat.
    const Case cases[] = {
        {"another extension keeps the input's title file", folder.file("a.dat"), folder.file("a.v2"), SameFileMessage},
        {"no extension keeps it too", folder.file("a.dat"), folder.file("a"), SameFileMessage},
        {"the output is the input's title file", folder.file("a.dat"), folder.file("a.cmt"), SameFileMessage},
        {"no output name", folder.file("a.dat"), "", NoOutputMessage},
        {"no input name", "", folder.file("b.dat"), NoInputMessage},
        {"the output is a folder", folder.file("a.dat"), folder.file("folder.dat"), "is a folder, not a file"},
        {"the output's title file is a folder", folder.file("a.dat"), folder.file("titled.dat"),
         "is a folder, not a file"},
    };
    const auto before = snapshot(folder);
    auto workspace = std::make_unique<Workspace>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool asked = false;
        RunCallbacks callbacks;
        // The assignment is also the answer: it yields true, so a run that did ask would get
        // consent and could go on to write.
        callbacks.confirmReplace = [&](const std::vector<std::string>&) { return asked = true; };
        const RunResult result = ProcessRun(*workspace, requestFor(c.input, c.output), callbacks);
        EXPECT_EQ(result.status, RunStatus::Refused);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_FALSE(asked);
        EXPECT_EQ(snapshot(folder), before);
    }
}

TEST(RunFileSafety, AnExistingTitleFileIsReplacedOnlyWithConsentLikeTheMap)
{
    struct Case {
        const char* what;
        bool mapExists;
        bool titleExists;
        bool answer;
        std::vector<std::string> asked; // names, relative to the folder
        RunStatus status;
    };
    const Case cases[] = {
        {"nothing there: no question", false, false, false, {}, RunStatus::Done},
        {"the title file alone, No", false, true, false, {"out.cmt"}, RunStatus::Cancelled},
        {"the title file alone, Yes", false, true, true, {"out.cmt"}, RunStatus::Done},
        {"both, No", true, true, false, {"out.dat", "out.cmt"}, RunStatus::Cancelled},
        {"both, Yes", true, true, true, {"out.dat", "out.cmt"}, RunStatus::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeBytes(folder.file("in.dat"), smallMap());
        if (c.mapExists)
            writeBytes(folder.file("out.dat"), Bytes{'o', 'l', 'd'});
        if (c.titleExists)
            writeBytes(folder.file("out.cmt"), DesignerNotes);
        const auto before = snapshot(folder);

        std::vector<std::string> asked;
        RunCallbacks callbacks;
        callbacks.confirmReplace = [&](const std::vector<std::string>& names) {
            asked = names;
            return c.answer;
        };
        auto workspace = std::make_unique<Workspace>();
        const RunResult result =
            ProcessRun(*workspace, requestFor(folder.file("in.dat"), folder.file("out.dat")), callbacks);
        EXPECT_EQ(result.status, c.status) << result.message;
        std::vector<std::string> expected;
        for (const std::string& name : c.asked)
            expected.push_back(folder.file(name));
        EXPECT_EQ(asked, expected);
        if (c.status == RunStatus::Cancelled) {
            EXPECT_EQ(result.existingNames, expected);
            EXPECT_EQ(snapshot(folder), before);
        } else {
            // DesignerNotes is 21 bytes long, so a size of 200 shows that the old title file was
            // replaced and not kept.
            EXPECT_EQ(readBytes(folder.file("out.cmt")).size(), 200u);
        }
    }
}

// The real files, where another program makes one name just after the run
// has looked whether it exists.
class FileAppearingAfterTheLook : public FileAccess {
public:
    // The name must compare equal to the path the run passes to exists(); otherwise the file never
    // appears.
    explicit FileAppearingAfterTheLook(std::filesystem::path appears) : m_appears(std::move(appears)) {}
    std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) override
    {
        return localFiles().openForReading(path);
    }
    std::unique_ptr<OutputFile> createBeside(const std::filesystem::path& target) override
    {
        return localFiles().createBeside(target);
    }
    // The real answer is taken before the file is made, so the run hears that the name is free
    // when it no longer is. A second look at the same name would report the file and write the
    // same bytes again.
    bool exists(const std::filesystem::path& path) override
    {
        const bool there = localFiles().exists(path);
        if (path == m_appears)
            writeBytes(m_appears, TheirBytes);
        return there;
    }
    static inline const Bytes TheirBytes{'t', 'h', 'e', 'i', 'r', 's'};

private:
    std::filesystem::path m_appears;
};

TEST(RunFileSafety, AFileThatAppearsAfterTheLookIsNeverReplacedWithoutConsent)
{
    TempFolder folder;
    writeBytes(folder.file("in.dat"), smallMap());
    {
        SCOPED_TRACE("the map appears: the run fails and writes nothing");
        FileAppearingAfterTheLook files(folder.file("out.dat"));
        bool asked = false;
        RunCallbacks callbacks;
        callbacks.confirmReplace = [&](const std::vector<std::string>&) { return asked = true; };
        auto workspace = std::make_unique<Workspace>();
        const RunResult result =
            ProcessRun(*workspace, requestFor(folder.file("in.dat"), folder.file("out.dat")), callbacks, files);
        // The look reported the name as free, so there was nothing to ask about. The clash shows
        // only later, and without consent the run has to fail.
        EXPECT_FALSE(asked);
        EXPECT_EQ(result.status, RunStatus::Failed);
        EXPECT_NE(result.message.find("already exists"), std::string::npos) << result.message;
        EXPECT_EQ(result.existingNames, std::vector<std::string>{folder.file("out.dat")});
        EXPECT_EQ(readBytes(folder.file("out.dat")), FileAppearingAfterTheLook::TheirBytes);
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.cmt")));
        EXPECT_EQ(snapshot(folder).size(), 2u) << "a temporary file was left";
    }
    // Without this the second part would start with an existing map, and the run would need
    // consent before it could get as far as the title file.
    std::filesystem::remove(folder.file("out.dat"));
    {
        SCOPED_TRACE("the title file appears: the map is written, the title file is kept and a note says so");
        FileAppearingAfterTheLook files(folder.file("out.cmt"));
        auto workspace = std::make_unique<Workspace>();
        const RunResult result =
            ProcessRun(*workspace, requestFor(folder.file("in.dat"), folder.file("out.dat")), {}, files);
        EXPECT_EQ(result.status, RunStatus::Done) << result.message;
        // A title file that cannot be put in place costs a note, not the run: the status stays
        // Done, and titleWritten tells the caller that the title is missing.
        EXPECT_FALSE(result.titleWritten);
        ASSERT_EQ(result.notes.size(), 1u);
        EXPECT_NE(result.notes[0].find("already exists"), std::string::npos) << result.notes[0];
        EXPECT_EQ(readBytes(folder.file("out.cmt")), FileAppearingAfterTheLook::TheirBytes);
        // These are the input, the new map and the other program's title file. The count has to
        // come before the plain run below, which adds files of its own.
        EXPECT_EQ(snapshot(folder).size(), 3u) << "a temporary file was left";
        // The map is the one the same run writes where nothing gets in its way.
        auto plain = std::make_unique<Workspace>();
        ASSERT_EQ(ProcessRun(*plain, requestFor(folder.file("in.dat"), folder.file("plain.dat")), {}).status,
                  RunStatus::Done);
        // Input, options and seed are the same, so the late title file is the only difference
        // between the two runs, and it must not show in the map.
        EXPECT_EQ(readBytes(folder.file("out.dat")), readBytes(folder.file("plain.dat")));
    }
}

TEST(RunFileSafety, AnInputThatIsNoMapFileFailsAtOnceAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string message; // a part of it
    };
    std::vector<Case> cases
    {
        {"a folder", [](const std::string& name) { std::filesystem::create_directory(name); },
         "it is a folder, not a file"},
            {"larger than any map",
             [](const std::string& name) {
                 // The file begins with a valid map and is then stretched to one byte over the
                 // limit, so its size alone is the reason to fail.
                 writeBytes(name, smallMap());
                 std::filesystem::resize_file(name, mapfile::MaxMapFileSize + 1);
             },
             "is too large to be a map: the file holds " + std::to_string(mapfile::MaxMapFileSize + 1) +
                 " bytes, more than the " + std::to_string(mapfile::MaxMapFileSize)},
#if !defined(_WIN32)
            // Opening a pipe for reading would wait for a writer: it is refused
            // before any byte is read.
            {"a pipe", [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, "not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.make(folder.file("in.dat"));
        RunCallbacks callbacks;
        auto workspace = std::make_unique<Workspace>();
        for (const TaskKind task : {TaskKind::Daubster, TaskKind::Flintscar}) {
            const RunResult result =
                ProcessRun(*workspace, requestFor(folder.file("in.dat"), folder.file("out.dat"), task), callbacks);
            EXPECT_EQ(result.status, RunStatus::Failed);
            EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
            EXPECT_EQ(folder.listing(), std::vector<std::string>{"in.dat"});
        }
    }
}

TEST(RunFileSafety, ThousandsOfTinySectionsMakeOneNoteAndBoundedReports)
{
    // Attribute records far shorter than their layout, one after another: a
    // file of zeros is the same run of empty sections.
    constexpr int Count = 3000;
    mapgen::MapBuilder builder;
    // Four bytes are too few for the layout of a type 8 section, yet the run has to carry such a
    // section through rather than stop.
    for (int i = 0; i < Count; ++i)
        builder.addSection(8, Bytes(4, 0));
    TempFolder folder;
    writeBytes(folder.file("in.dat"), builder.bytes());
    auto workspace = std::make_unique<Workspace>();
    const RunResult result =
        ProcessRun(*workspace, requestFor(folder.file("in.dat"), folder.file("out.dat")), RunCallbacks{});
    ASSERT_EQ(result.status, RunStatus::Done) << result.message;
    EXPECT_EQ(result.sectionCount, Count);
    EXPECT_EQ(result.tooShortSectionCount, Count);
    EXPECT_EQ(result.changedSectionCount, 0);
    // The counts above cover all 3000 sections, while the reports stop at a limit. A caller must
    // not take sections.size() for the number of sections.
    EXPECT_EQ(result.sections.size(), MaxSectionReports);
    ASSERT_EQ(result.notes.size(), 1u);
    // One note sums up all the short sections: it names the first 5, numbered from 1, and counts
    // the rest, 3000 - 5 = 2995.
    EXPECT_EQ(result.notes[0],
              "3000 sections are shorter than their layouts (1 (type 8, 4 bytes), 2 (type 8, 4 bytes), "
              "3 (type 8, 4 bytes), 4 (type 8, 4 bytes), 5 (type 8, 4 bytes) and 2995 more): passed "
              "through as stored");
    EXPECT_EQ(readBytes(folder.file("out.dat")), builder.bytes());
}

// Several runs at once on one output, each with its own seed: every run
// either completes or fails cleanly, the file left is the whole map of one
// run that said it completed, and no temporary file stays behind.
TEST(RunFileSafety, SeveralRunsAtOnceOnOneOutputLeaveOneCompleteMapOfARunThatSucceeded)
{
    constexpr int Runs = 6;
    constexpr int Rounds = 4;
    TempFolder folder;
    mapgen::MapGenOptions options;
    options.seed = 11;
    mapgen::writeFileSafely(folder.file("in.dat"), mapgen::GenerateMap(options));

    // What each seed writes when it runs alone.
    std::map<uint64_t, Bytes> alone;
    // The seeds are 100 to 105. All six runs write to the same name in turn, so each map is read
    // back before the next run replaces it, and from the second run on the prompt needs a yes.
    for (int i = 0; i < Runs; ++i) {
        auto workspace = std::make_unique<Workspace>();
        RunRequest request = requestFor(folder.file("in.dat"), folder.file("alone.dat"));
        request.seed = 100 + i;
        RunCallbacks callbacks;
        callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
        ASSERT_EQ(ProcessRun(*workspace, request, callbacks).status, RunStatus::Done);
        alone[*request.seed] = readBytes(folder.file("alone.dat"));
    }
    // If two seeds gave the same map, a match in the rounds below would not tell which run wrote
    // the file. The set would then be smaller than the map of seeds.
    std::set<Bytes> distinct;
    for (const auto& [seed, bytes] : alone)
        distinct.insert(bytes);
    ASSERT_EQ(distinct.size(), alone.size()) << "the seeds must give different maps";
    std::filesystem::remove(folder.file("alone.dat"));
    std::filesystem::remove(folder.file("alone.cmt"));

    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Sized before the threads start: each thread writes just its own element, so no lock is
        // needed.
        std::vector<RunResult> results(Runs);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on while the thread starts.
        // Everything else is shared by reference and outlives the threads, which are joined below.
        for (int i = 0; i < Runs; ++i)
            threads.emplace_back([&, i] {
                auto workspace = std::make_unique<Workspace>();
                RunRequest request = requestFor(folder.file("in.dat"), folder.file("out.dat"));
                request.seed = 100 + i;
                RunCallbacks callbacks;
                callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
                // The threads wait for one another here, after their setup, so that the calls to
                // ProcessRun can overlap. Without this gate the first run could be over before the
                // last thread exists.
                ++ready;
                while (ready.load() < Runs)
                    std::this_thread::yield();
                results[static_cast<size_t>(i)] = ProcessRun(*workspace, request, callbacks);
            });
        for (std::thread& thread : threads)
            thread.join();

        const Bytes left = readBytes(folder.file("out.dat"));
        bool fromASuccessfulRun = false;
        for (int i = 0; i < Runs; ++i) {
            const RunResult& result = results[static_cast<size_t>(i)];
            // A run may fail, since another run's file can appear between its look and its write,
            // but it has to say why. Cancelled or Refused would be wrong here, as every prompt is
            // answered with yes.
            EXPECT_TRUE(result.status == RunStatus::Done ||
                        (result.status == RunStatus::Failed && !result.message.empty()))
                << result.message;
            // The whole file is compared with what this seed wrote alone, so a mixture of two runs
            // matches none. The run must also have reported Done: a map left by a run that
            // reported failure does not count.
            if (result.status == RunStatus::Done && left == alone[100 + static_cast<uint64_t>(i)])
                fromASuccessfulRun = true;
        }
        EXPECT_TRUE(fromASuccessfulRun) << "the output is not the map of a run that reported success";
        EXPECT_EQ(folder.listing(), (std::vector<std::string>{"in.dat", "out.cmt", "out.dat"}));
        EXPECT_EQ(readBytes(folder.file("out.cmt")).size(), 200u);
    }
}

} // namespace
} // namespace rutmire::run
