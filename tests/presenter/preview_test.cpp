// The window's preview and seed through the presenter: each preview is the
// map Process writes with the same seed, a change asks for a new one, an
// older preview never replaces a newer one, the input is read once while it
// stays as it was, and the seed stays until the designer asks for another.
// Previews are made by a runner the test drives; the background runner is
// tested on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "manual_preview_runner.h"
#include "window_start_fixture.h"
#include "changes/change_summary.h"
#include "changes/map_comparison.h"
#include "cli/cli.h"
#include "render/picture_plan.h"
#include "run/run.h"
#include "run/settings_file.h"
#include "run/task_options.h"
#include "window/main_presenter.h"
#include "window/window_texts.h"

namespace rutmire::window {
namespace {

using namespace testing;
using run::TaskOption;
using tasks::TaskKind;

void writeSampleMap(const fs::path& path)
{
    mapgen::writeFileSafely(path, mapgen::GenerateMap(mapgen::SampleMapOptions()));
}

// A map with every section stored unpacked, so that the maps of every seed
// have one size.
std::string unpackedMap(uint64_t seed)
{
    mapgen::MapGenOptions options;
    options.seed = seed;
    mapgen::MapBuilder builder;
    // The last argument of 0 stores the payload unpacked. Packed, a section's length would depend
    // on its contents, and replaceKeepingSizeAndTime needs maps of different seeds to be equally
    // long.
    for (const mapgen::GeneratedSection& section : mapgen::GenerateMapSections(options).sections)
        builder.addSection(section.sectionType, section.payload, 0);
    return std::string(builder.bytes().begin(), builder.bytes().end());
}

// Another map put in the file's place with the file's size and time stamp,
// as a map saved again within the time stamp's resolution has them.
void replaceKeepingSizeAndTime(const fs::path& path, const std::string& bytes)
{
    // The time stamp is read first because writing the file sets a new one; it is put back after
    // the write.
    const fs::file_time_type time = fs::last_write_time(path);
    // A size that differs ends this helper before anything is written, but it does not end the
    // calling test: an ASSERT returns from the function it stands in.
    ASSERT_EQ(fs::file_size(path), bytes.size());
    writeBytes(path, bytes);
    fs::last_write_time(path, time);
}

std::string text(const run::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Hexes whose paint differs between two plans.
int differingHexes(const render::PicturePlan& a, const render::PicturePlan& b)
{
    // Plans of different lengths give -1, which no count can be, so a caller expecting 0 fails
    // instead of comparing a part of the plans.
    if (a.hexes.size() != b.hexes.size())
        return -1;
    int differing = 0;
    // A hex counts once whether its fill, its mark or both differ, so the result can be set
    // against a number of changed hexes.
    for (size_t i = 0; i < a.hexes.size(); ++i)
        differing += a.hexes[i].fill == b.hexes[i].fill && a.hexes[i].mark == b.hexes[i].mark ? 0 : 1;
    return differing;
}

// Opens a presenter whose previews come from a ManualPreviewRunner. A change made through the
// presenter leaves a job in m_runner->jobs; finish() makes its preview on this thread and hands it
// back, and takePreview() then makes it the one shown. Nothing is made between those calls, so a
// test can look at each stage.
class PreviewTest : public WindowStartTest {
protected:
    // The presenter goes first, since it was given m_dialogs and hooks that capture this fixture;
    // the base class cleans up after that.
    void TearDown() override
    {
        m_presenter.reset();
        WindowStartTest::TearDown();
    }

    MainPresenter& open()
    {
        WindowStart windowStart = start();
        // The factory gives the runner away and keeps a plain pointer to it, through which the
        // tests reach the waiting jobs, the workspace and the input.
        windowStart.previewRunner = [this](PreviewRunner::Finished finished) {
            auto runner = std::make_unique<ManualPreviewRunner>(std::move(finished));
            m_runner = runner.get();
            return runner;
        };
        PresenterHooks hooks;
        hooks.previewReady = [this] { ++m_ready; };
        // m_draw is read here, so a test that wants a drawing sets it before open(). Left unset,
        // it passes an empty function.
        hooks.drawPreview = m_draw;
        // The new presenter is built before the assignment destroys the old one, so a test that
        // opens a second window resets m_presenter first to keep the two from overlapping.
        m_presenter = std::make_unique<MainPresenter>(std::move(windowStart), m_dialogs, hooks);
        m_presenter->FormCreate();
        return *m_presenter;
    }

    // Makes every preview asked for, in order, and takes the newest.
    const Preview& previewNow()
    {
        // The jobs are made oldest first, so after several changes in a row the last preview
        // handed back is the one for the request as it now stands, which is what previewCurrent()
        // checks.
        m_runner->finishAll();
        m_presenter->takePreview();
        EXPECT_TRUE(m_presenter->previewCurrent());
        // Stands in when the presenter has no preview, so that the caller's checks can still run
        // on a valid reference instead of a null pointer.
        static const Preview none;
        return m_presenter->preview() ? *m_presenter->preview() : none;
    }

    std::unique_ptr<MainPresenter> m_presenter;
    // Not owned. It points to the runner of the window opened last and must not be used between
    // resetting m_presenter and the next open().
    ManualPreviewRunner* m_runner = nullptr;
    // Counts the previewReady calls, which tell the window that a preview can be taken. A preview
    // dropped on arrival leaves it unchanged.
    int m_ready = 0;
    std::function<void(Preview&)> m_draw;
};

// Compares three results for each task: the preview, the map Process writes, and the map the
// command line writes. The first two are compared as pictures and summaries, the last two byte for
// byte, all with the presenter's seed.
TEST_F(PreviewTest, EachTasksPreviewIsTheMapProcessAndTheCommandLineWriteWithItsSeed)
{
    const fs::path input = m_root / "pzmap001.dat";
    writeSampleMap(input);
    MainPresenter& presenter = open();
    // Each task with its defaults, but Sylvanwright, which changes nothing
    // until one of its options is on: the same on the command line.
    struct Case {
        // Used both as the index into TaskNames and as the entry clicked in the task list, so the
        // two must be in the same order.
        int position;
        std::vector<std::pair<TaskOption, int>> options;
        // Must say on the command line what `options` says in the window, or the two runs would
        // rightly write different maps.
        std::vector<std::string> flags;
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {2, {}, {}},
        {3, {}, {}},
        {4, {}, {}},
        {5, {}, {}},
        {6, {{TaskOption::Prefer, 0}, {TaskOption::TreeAdd, 1}}, {"--prefer", "coniferous", "--add"}},
    };
    for (const Case& c : cases) {
        const std::string name(tasks::TaskNames[c.position]);
        SCOPED_TRACE(name);
        const fs::path output = m_root / (name + ".dat");
        presenter.comboTaskClick(c.position);
        for (const auto& [option, value] : c.options)
            presenter.setOption(option, value);
        presenter.setInputName(input.string());
        presenter.setOutputName(output.string());
        // The calls above may have left several jobs waiting; all are made, and the newest preview
        // is the one checked.
        const Preview& preview = previewNow();
        // The message after << is evaluated just when the assertion fails, which is when failure
        // holds a value to dereference.
        ASSERT_FALSE(preview.failure) << *preview.failure;
        ASSERT_EQ(preview.seed, presenter.seed());
        EXPECT_GT(preview.summary.hexesChanged, 0) << "a task that changes nothing shows nothing";

        // Boxes of earlier tasks are dropped, so the single box expected next is this click's own.
        m_dialogs.shown.clear();
        presenter.btnProcessClick();
        ASSERT_EQ(m_dialogs.shown.size(), 1u);
        ASSERT_EQ(doneCut(m_dialogs.shown[0]), Done) << m_dialogs.shown[0].text;

        // The picture and the summary of the map written.
        const changes::MapLayers before = changes::ReadMapLayers(input);
        // The expected picture and summary are worked out from the two files on disk and not from
        // anything the preview kept, so an error in the preview cannot hide itself.
        const changes::MapLayers after = changes::ReadMapLayers(output);
        const changes::MapComparison comparison = changes::compareMaps(before, after);
        const render::PicturePlan written = render::planComparison(after, comparison, name);
        EXPECT_EQ(differingHexes(preview.plan, written), 0);
        const changes::ChangeSummary summary =
            changes::summarize(comparison, run::chanceOfRun(*presenter.selectedTask(), presenter.options()));
        EXPECT_EQ(preview.summary.lines(), summary.lines());
        // The Done box says what the preview said.
        std::string previewLines = presenter.previewText();
        // The preview text parts its lines with \n and the box with \r: "a\nb" is looked for as
        // "a\rb", between "Done!\r\r" and a closing "\r\r".
        std::replace(previewLines.begin(), previewLines.end(), '\n', '\r');
        EXPECT_NE(m_dialogs.shown[0].text.find("Done!\r\r" + previewLines + "\r\r"), std::string::npos)
            << m_dialogs.shown[0].text;

        // The command line's run with the seed writes the same bytes.
        const fs::path again = m_root / (name + "-cli.dat");
        std::ostringstream out;
        std::ostringstream err;
        // The seed is passed as the text in the seed field. For position 6 the arguments end in
        // --seed, the number, --prefer coniferous --add.
        std::vector<std::string> args{"run", name, input.string(), again.string(), "--seed", presenter.seedText()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ASSERT_EQ(cli::runCli(args, out, err), cli::ExitDone) << err.str();
        EXPECT_EQ(readBytes(again), readBytes(output));
    }
}

// Makes one change at a time and counts the jobs it leaves. A change that asks must leave exactly
// one job, which is then made and taken so that the next case starts with an empty queue.
TEST_F(PreviewTest, EveryChangeAsksForANewPreviewAndTheSameRequestForNone)
{
    const fs::path input = m_root / "in.dat";
    const fs::path other = m_root / "other.dat";
    writeSampleMap(input);
    writeSampleMap(other);
    MainPresenter& presenter = open();
    presenter.comboTaskClick(4); // Hazemaker
    presenter.setInputName(input.string());
    // Choosing the task and the input asked for previews too; dropping those jobs lets the count
    // for the first case start at zero.
    m_runner->jobs.clear();

    struct Case {
        const char* what;
        std::function<void()> change;
        bool asks;
    };
    // The order matters. Each "as it stands" case repeats the value set just before it, so it
    // would ask for a preview if the cases were moved apart or run alone.
    const Case cases[] = {
        {"Chance", [&] { presenter.setOption(TaskOption::Chance, 30); }, true},
        {"Chance as it stands", [&] { presenter.setOption(TaskOption::Chance, 30); }, false},
        {"Density", [&] { presenter.setOption(TaskOption::Density, 40); }, true},
        {"Grouping", [&] { presenter.setOption(TaskOption::Grouping, 2); }, true},
        {"a check box", [&] { presenter.setOption(TaskOption::SmokeRemove, 1); }, true},
        {"a list", [&] { presenter.setOption(TaskOption::Wind, 3); }, true},
        {"the input name", [&] { presenter.setInputName(other.string()); }, true},
        {"the input name as it stands", [&] { presenter.setInputName(other.string()); }, false},
        {"the output name", [&] { presenter.setOutputName((m_root / "x.dat").string()); }, false},
        {"the title", [&] { presenter.setTitle("Foggy"); }, false},
        {"a typed seed", [&] { presenter.setSeedText("12345"); }, true},
        {"New seed", [&] { presenter.btnNewSeedClick(); }, true},
        {"the task", [&] { presenter.comboTaskClick(2); }, true},
        {"the task as it stands", [&] { presenter.comboTaskClick(2); }, false},
    };
    uint64_t generation = presenter.previewRequests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_EQ(m_runner->jobs.size(), c.asks ? 1u : 0u);
        if (!c.asks)
            continue;
        const PreviewJob& job = m_runner->jobs.front();
        EXPECT_GT(job.generation, generation);
        // Copied out because finish() below erases the job, after which `job` refers to nothing.
        generation = job.generation;
        // The job is what a Process would now take.
        EXPECT_EQ(job.inputName, presenter.inputName());
        EXPECT_EQ(job.task, presenter.selectedTask());
        EXPECT_TRUE(job.options == presenter.options());
        EXPECT_EQ(job.seed, presenter.seed());
        // Made and taken, it is the preview shown.
        m_runner->finish();
        EXPECT_TRUE(presenter.takePreview());
        EXPECT_EQ(presenter.preview()->generation, generation);
        EXPECT_TRUE(presenter.previewCurrent());
    }
}

// Hands previews back in the wrong order in two ways: before the window has taken the newest one,
// and after. In both the generation number decides, not the order of arrival.
TEST_F(PreviewTest, AnOlderPreviewNeverReplacesANewerOne)
{
    const fs::path input = m_root / "in.dat";
    writeSampleMap(input);
    MainPresenter& presenter = open();
    presenter.comboTaskClick(2); // Daubster
    presenter.setInputName(input.string());
    m_runner->jobs.clear();

    presenter.setOption(TaskOption::Chance, 10);
    presenter.setOption(TaskOption::Chance, 90);
    ASSERT_EQ(m_runner->jobs.size(), 2u);
    const uint64_t older = m_runner->jobs[0].generation;
    const uint64_t newer = m_runner->jobs[1].generation;
    ASSERT_LT(older, newer);

    // While both are being made, the older one is shown but is not current.
    const int readyBefore = m_ready;
    // The older job leaves the queue and the newer moves to index 0. The next change adds a third
    // job at index 1, which is why the queue again holds two.
    m_runner->finish(0);
    EXPECT_TRUE(presenter.takePreview());
    EXPECT_EQ(presenter.preview()->generation, older);
    // A newer request is still waiting, so this preview is shown for the time being but does not
    // match the options as they stand.
    EXPECT_FALSE(presenter.previewCurrent());

    // The newer one, then the older made again late: the newer stays.
    presenter.setOption(TaskOption::Chance, 10);
    ASSERT_EQ(m_runner->jobs.size(), 2u);
    const uint64_t newest = m_runner->jobs[1].generation;
    // Index 1, the newest, goes first; index 0 is then the job for Chance 90, handed back late.
    m_runner->finish(1);
    m_runner->finish(0);
    // Of the three previews handed back since readyBefore, two were announced: the first one and
    // the newest.
    EXPECT_EQ(m_ready, readyBefore + 2) << "the late one is dropped before the window hears of it";
    EXPECT_TRUE(presenter.takePreview());
    EXPECT_EQ(presenter.preview()->generation, newest);
    // The preview was taken by the call before and nothing newer has come, so there is nothing to
    // take and the shown one stays.
    EXPECT_FALSE(presenter.takePreview());
    EXPECT_EQ(presenter.preview()->generation, newest);
    EXPECT_TRUE(presenter.previewCurrent());

    // Handed back after the window took the newest: still dropped.
    presenter.setOption(TaskOption::Chance, 50);
    // A copy of the waiting job is given the first generation and queued behind the real one. The
    // real one is made and taken first, so the copy arrives when the window already shows a newer
    // preview.
    PreviewJob late = m_runner->jobs.front();
    late.generation = older;
    m_runner->jobs.push_back(late);
    m_runner->finish(0);
    ASSERT_TRUE(presenter.takePreview());
    const uint64_t shown = presenter.preview()->generation;
    m_runner->finish(0);
    EXPECT_FALSE(presenter.takePreview());
    EXPECT_EQ(presenter.preview()->generation, shown);
}

TEST_F(PreviewTest, TheInputIsReadOnceWhileItStaysAsItWas)
{
    const fs::path input = m_root / "in.dat";
    writeSampleMap(input);
    MainPresenter& presenter = open();
    presenter.comboTaskClick(2);
    presenter.setInputName(input.string());
    previewNow();
    // Counted after the first preview, so that the read this one needed is not part of the
    // comparison.
    const int reads = m_runner->input.reads();
    for (const int chance : {10, 20, 30}) {
        presenter.setOption(TaskOption::Chance, chance);
        previewNow();
    }
    EXPECT_EQ(m_runner->input.reads(), reads);

    // Another map under the same name is read again: the preview shows it.
    mapgen::MapGenOptions smaller;
    // A seed of its own, so that the map now stored under the same name has other contents than
    // the sample map.
    smaller.seed = 99;
    mapgen::writeFileSafely(input, mapgen::GenerateMap(smaller));
    presenter.setOption(TaskOption::Chance, 100);
    const Preview& preview = previewNow();
    // Exactly one more read: the changed file is noticed, and it is read once for the new preview.
    EXPECT_EQ(m_runner->input.reads(), reads + 1);
    ASSERT_FALSE(preview.failure);
    const changes::MapLayers map = changes::ReadMapLayers(input);
    // Comparing the map with itself finds no changes, so this plan is the new map's plain picture.
    // The preview may differ from it just in the hexes the run changed; a preview still made from
    // the old map would be expected to differ in others too.
    EXPECT_EQ(differingHexes(preview.plan, render::planComparison(map, changes::compareMaps(map, map), "")),
              preview.summary.hexesChanged)
        << "only the hexes the run changes differ from the new map's own";
}

// Process writes the map the preview shows: when the input's bytes are no
// longer those the preview was made from, even with the same size and time
// stamp, nothing is written until a new preview shows the map as it is and
// the designer has said to process it.
TEST_F(PreviewTest, ProcessOfAnInputChangedSinceItsPreviewPreviewsItAgainAndAsksFirst)
{
    const fs::path input = m_root / "in.dat";
    const fs::path output = m_root / "out.dat";
    const fs::path outputTitle = m_root / "out.cmt";
    // Stored unpacked, so that the maps of seeds 2 and 3 can take its place below without a change
    // in size.
    writeBytes(input, unpackedMap(1));
    MainPresenter& presenter = open();
    presenter.comboTaskClick(2); // Daubster
    presenter.setInputName(input.string());
    presenter.setOutputName(output.string());
    // Holding the shared pointer keeps these bytes alive after the presenter moves on to another
    // preview.
    const std::shared_ptr<const run::Bytes> firstMap = previewNow().map;
    ASSERT_TRUE(firstMap);

    // Unchanged, it is written at once.
    presenter.btnProcessClick();
    ASSERT_EQ(doneCut(m_dialogs.shown), std::vector<ShownBox>{Done});
    EXPECT_EQ(readBytes(output), text(*firstMap));
    // Both files are removed so that the checks below that nothing was written cannot be met by
    // leftovers of this click.
    fs::remove(output);
    fs::remove(outputTitle);
    // Any job the click left is made and taken, since the cases below expect exactly one waiting
    // job after their own click.
    m_runner->finishAll();
    presenter.takePreview();

    struct Case {
        const char* what;
        uint64_t seed; // of the map put over the input
        bool answer;
    };
    const Case cases[] = {{"answered No", 2, false}, {"answered Yes", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<const run::Bytes> shownMap = presenter.preview()->map;
        const int reads = m_runner->input.reads();
        // Size and time stamp stay the same, so just the bytes can tell that the input is another
        // map. The preview shown is still that of the old one.
        replaceKeepingSizeAndTime(input, unpackedMap(c.seed));
        m_dialogs.shown.clear();
        m_dialogs.yesNo = {c.answer};
        uint64_t shownWhenAsked = 0;
        // Records which preview was on show at the moment of the question. Comparing generations
        // afterwards proves that the designer was asked about the new picture and not the old.
        m_dialogs.onBox = [&](const ShownBox& box) {
            if (box.kind == BoxKind::Confirmation)
                shownWhenAsked = presenter.preview()->generation;
        };

        // The first click writes nothing and asks nothing; it leaves one job. The question comes
        // once that preview is made and taken below.
        presenter.btnProcessClick();
        EXPECT_TRUE(m_dialogs.shown.empty()) << "asked before the preview shows the map as it is";
        EXPECT_FALSE(fs::exists(output));
        ASSERT_EQ(m_runner->jobs.size(), 1u) << "no new preview was asked for";
        m_runner->finish();
        ASSERT_TRUE(presenter.takePreview());
        // The handler refers to shownWhenAsked, which ends with this pass of the loop, so it must
        // not stay set.
        m_dialogs.onBox = nullptr;
        const Preview& preview = *presenter.preview();
        ASSERT_FALSE(preview.failure) << *preview.failure;
        ASSERT_TRUE(preview.map);
        EXPECT_EQ(m_runner->input.reads(), reads + 1) << "the input was not read again";
        EXPECT_NE(text(*preview.map), text(*shownMap)) << "the preview still shows the old map";
        EXPECT_EQ(shownWhenAsked, preview.generation) << "the question came before the new preview was shown";

        const ShownBox question{BoxKind::Confirmation, std::string(InputChangedQuestion)};
        if (c.answer) {
            // After Yes the same click is carried through without a second one: first the
            // question, then Done.
            EXPECT_EQ(doneCut(m_dialogs.shown), (std::vector<ShownBox>{question, Done}));
            EXPECT_EQ(readBytes(output), text(*preview.map)) << "Process wrote another map than the one previewed";
            fs::remove(output);
            fs::remove(outputTitle);
        } else {
            EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{question});
            EXPECT_FALSE(fs::exists(output));
            EXPECT_FALSE(fs::exists(outputTitle));
        }
        // The prepared answer was used up, so the question was really asked and did not leave its
        // answer for a later box.
        EXPECT_TRUE(m_dialogs.yesNo.empty());
        m_runner->finishAll();
        presenter.takePreview();
    }
}

TEST_F(PreviewTest, AnInputThatCannotBePreviewedSaysWhy)
{
    // A section that says it holds more than any section may.
    const fs::path damaged = m_root / "damaged.dat";
    std::string bytes(20, '\0');
    // Each word is written lowest byte first: 900000 is 0x000DBBA0 and becomes A0 BB 0D 00. With
    // the 20 bytes before and the 40 after, the file has 72 bytes.
    for (const uint32_t word : {8u, 900000u, 0u})
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>((word >> (8 * b)) & 0xFF);
    bytes += std::string(40, '\1');
    writeBytes(damaged, bytes);
    // A folder with a map's file name: the path exists, so a check for existence alone would let
    // it through, but there is no map to read.
    fs::create_directories(m_root / "folder.dat");
    struct Case {
        const char* what;
        std::string name;
        // A part of the text expected below the picture. For a missing file and for a folder it is
        // the name, so that the designer can see which path was meant.
        std::string says;
    };
    const Case cases[] = {
        {"missing", (m_root / "missing.dat").string(), "missing.dat"},
        {"damaged", damaged.string(), "damaged"},
        {"a folder", (m_root / "folder.dat").string(), "folder.dat"},
        {"no name", "", run::NoInputMessage},
    };
    MainPresenter& presenter = open();
    presenter.comboTaskClick(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.setInputName(c.name);
        const Preview& preview = previewNow();
        ASSERT_TRUE(preview.failure);
        EXPECT_NE(presenter.previewText().find(c.says), std::string::npos) << presenter.previewText();
        EXPECT_TRUE(preview.plan.hexes.empty());
    }
    // Checked once after the loop, so it covers all four cases.
    EXPECT_TRUE(m_dialogs.shown.empty()) << "a preview shows no box";
}

TEST_F(PreviewTest, TheSeedFieldTakesAWholeNumberAndProcessRefusesAnythingElse)
{
    const fs::path input = m_root / "in.dat";
    writeSampleMap(input);
    MainPresenter& presenter = open();
    ASSERT_TRUE(presenter.seed().has_value());
    EXPECT_EQ(presenter.seedText(), std::to_string(*presenter.seed()));
    presenter.comboTaskClick(2);
    presenter.setInputName(input.string());
    presenter.setOutputName((m_root / "out.dat").string());

    struct Case {
        const char* text;
        // Empty when the text is no seed. Zero cannot stand for that, as it is a seed like
        // another.
        std::optional<uint64_t> seed;
    };
    // The largest seed is 18446744073709551615 and one more is refused, not wrapped to 0. The long
    // texts show that the value and not the number of digits sets the limit.
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        // Zeros in front count for nothing, however many, as on the command line.
        {"0000000000000000000000000018446744073709551614", UINT64_MAX - 1},
        {"0000000000000000000000000018446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {" 5", std::nullopt},
        {"5x", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_runner->jobs.clear();
        presenter.setSeedText(c.text);
        EXPECT_EQ(presenter.seed(), c.seed);
        // The text stays as typed even when the seed is read from it: "007" gives 7 but is not
        // rewritten to "7".
        EXPECT_EQ(presenter.seedText(), c.text);
        // No preview without a seed; the text below the picture says why.
        EXPECT_EQ(m_runner->jobs.size(), c.seed ? 1u : 0u);
        if (!c.seed) {
            EXPECT_EQ(presenter.previewText(), InvalidSeedMessage);
            m_dialogs.shown.clear();
            presenter.btnProcessClick();
            EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, std::string(InvalidSeedMessage)}}));
            EXPECT_EQ(presenter.takeFocusRequest(), "edtSeed");
            EXPECT_FALSE(fs::exists(m_root / "out.dat"));
            EXPECT_FALSE(fs::exists(m_settingsPath)) << "a refused click saves nothing";
        }
    }
}

TEST_F(PreviewTest, ThePanelsToggleIsKeptInTheSettingsAndAHiddenPanelAsksForNothing)
{
    const fs::path input = m_root / "in.dat";
    writeSampleMap(input);
    MainPresenter& presenter = open();
    EXPECT_TRUE(presenter.previewShown()) << "shown until the designer hides it";
    EXPECT_TRUE(presenter.controlShown("pnlPreview"));
    presenter.chkPreviewClick(false);
    EXPECT_FALSE(presenter.controlShown("pnlPreview"));
    EXPECT_FALSE(presenter.controlShown("edtSeed"));
    EXPECT_TRUE(presenter.controlShown("chkPreview"));
    // The default given here is true, so false can come just from a value that was saved. The
    // later check uses the opposite default for the same reason.
    EXPECT_FALSE(run::SettingsFile(m_settingsPath).readBool("General", "Show preview", true));

    // The next window starts with it hidden, and makes no preview.
    m_presenter.reset();
    MainPresenter& again = open();
    EXPECT_FALSE(again.previewShown());
    again.setInputName(input.string());
    again.setOption(TaskOption::Chance, 20);
    EXPECT_TRUE(m_runner->jobs.empty());
    again.chkPreviewClick(true);
    // Two changes were made while the panel was hidden, yet showing it asks for a single preview,
    // with the options as they are now.
    ASSERT_EQ(m_runner->jobs.size(), 1u);
    EXPECT_EQ(m_runner->jobs.front().options.chance, 20);
    EXPECT_TRUE(run::SettingsFile(m_settingsPath).readBool("General", "Show preview", false));
}

// The window draws each preview's plan where the preview is made, before the
// preview is handed over; a drawing that fails is said as the preview's failure.
TEST_F(PreviewTest, TheWindowsDrawingIsMadeBeforeThePreviewIsHandedOver)
{
    const fs::path input = m_root / "in.dat";
    writeSampleMap(input);
    int drawn = 0;
    int readyWhenDrawn = -1;
    bool failDrawing = false;
    // Set before open(), which passes it on. It captures failDrawing by reference, so the test can
    // make later drawings fail without opening the window again.
    m_draw = [&](Preview& preview) {
        readyWhenDrawn = m_ready;
        ++drawn;
        if (failDrawing)
            throw std::runtime_error("no memory for the picture");
        // One pixel carries the number of hexes in the plan, which shows that the drawing was
        // given the finished plan: 24000 hexes give 0xFF000000 + 0x5DC0, or 0xFF005DC0.
        preview.picture = render::Rgb32Image{1, 1, {0xFF000000u + static_cast<uint32_t>(preview.plan.hexes.size())}};
    };
    MainPresenter& presenter = open();
    presenter.comboTaskClick(2);
    presenter.setInputName(input.string());
    const Preview& preview = previewNow();
    // readyWhenDrawn holds the count seen during the latest drawing. One more now means that this
    // preview was announced after it was drawn.
    EXPECT_EQ(m_ready, readyWhenDrawn + 1) << "drawn before the window hears of it";
    ASSERT_TRUE(preview.picture);
    EXPECT_EQ(preview.picture->pixels, std::vector<uint32_t>{0xFF000000u + 24000u});

    failDrawing = true;
    presenter.setOption(TaskOption::Chance, 20);
    const Preview& failed = previewNow();
    EXPECT_FALSE(failed.picture);
    EXPECT_EQ(presenter.previewText(), "no memory for the picture");

    // A preview that failed already is not drawn.
    const int before = drawn;
    presenter.setInputName((m_root / "missing.dat").string());
    previewNow();
    EXPECT_EQ(drawn, before);
}

TEST_F(PreviewTest, ADroppedMapIsTheInputWithItsTitle)
{
    const fs::path dropped = m_root / "dropped.dat";
    writeSampleMap(dropped);
    writeTitleFile(dropped, "Dropped in");
    MainPresenter& presenter = open();
    m_runner->jobs.clear();
    presenter.inputDropped(dropped.string());
    EXPECT_EQ(presenter.inputName(), dropped.string());
    EXPECT_EQ(presenter.title(), "Dropped in");
    // The drop sets both the input and the title but leaves one job, since a title does not change
    // the preview.
    ASSERT_EQ(m_runner->jobs.size(), 1u);
    EXPECT_EQ(m_runner->jobs.front().inputName, dropped.string());
}

// The background runner: each job's preview is the one makePreview makes, the
// previews come back in the order asked, and a job superseded before it
// started is never made.
TEST(ThreadedPreviewRunner, TheNewestJobSupersedesTheWaitingOnesAndPreviewsComeInOrder)
{
    const rutmire::testing::TempFolder temp("rutmire-preview");
    const fs::path input = temp.path() / "in.dat";
    writeSampleMap(input);

    // These are declared outside the block that holds the runner, so they outlive it: its callback
    // uses all three from another thread.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Preview> previews;
    constexpr uint64_t Jobs = 40;
    {
        ThreadedPreviewRunner runner([&](Preview preview) {
            const std::lock_guard lock(mutex);
            previews.push_back(std::move(preview));
            arrived.notify_all();
        });
        for (uint64_t generation = 1; generation <= Jobs; ++generation) {
            PreviewJob job;
            job.generation = generation;
            job.inputName = input.string();
            job.task = TaskKind::Daubster;
            // Each job has its own chance, so a preview made from another job's options can be
            // told from the last one's.
            job.options.chance = static_cast<int>(generation);
            job.seed = 3;
            runner.submit(std::move(job));
        }
        std::unique_lock lock(mutex);
        // Waits for the last generation and not for 40 previews, since superseded jobs bring none.
        // The time limit turns a lost preview into a failure instead of a hang. The lock is
        // declared after the runner and so is released before the runner is destroyed, which
        // leaves the mutex free for a callback still under way.
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20),
                                     [&] { return !previews.empty() && previews.back().generation == Jobs; }));
    }
    // Gaps are allowed but steps back are not: generations 1, 7, 40 pass, while 7 after 40 or the
    // same number twice fails.
    for (size_t i = 1; i < previews.size(); ++i)
        EXPECT_LT(previews[i - 1].generation, previews[i].generation);

    // The expected preview is made on this thread with a workspace and input of its own, so it
    // shares nothing with the runner's.
    run::Workspace workspace;
    PreviewInput kept;
    PreviewJob last;
    last.generation = Jobs;
    last.inputName = input.string();
    last.task = TaskKind::Daubster;
    last.options.chance = static_cast<int>(Jobs);
    last.seed = 3;
    const Preview expected = makePreview(workspace, kept, last);
    ASSERT_FALSE(previews.back().failure);
    EXPECT_EQ(differingHexes(previews.back().plan, expected.plan), 0);
    EXPECT_EQ(previews.back().summary.lines(), expected.summary.lines());
}

} // namespace
} // namespace rutmire::window
