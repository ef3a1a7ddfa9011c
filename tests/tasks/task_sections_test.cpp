// The section table against the tasks themselves: a task changes no section
// outside its rewrite list, takes every section on its lists as its own when
// whole and passes it over when shorter than its layout, and surveys first
// exactly when it has sections to survey.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "task_fixture.h"
#include "mapfile/climate.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"
#include "tasks/task_sections.h"
#include "tools/mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using testing::payloadOf;
using testing::TaskFixture;

// Every option of every task switched on and every hex selected, so that a
// task that took a section for one of its own would change it.
void switchEverythingOn(TaskFixture& f)
{
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        f.selectAll(m);
    TaskOptions& o = f.options;
    o.chance = 100;
    o.density = 50;
    o.wind = 2;
    o.prefer = static_cast<int>(TreePreference::Coniferous);
    o.mudroadMud = o.mudroadTrail = o.mudroadRough = true;
    o.mountWater = true;
    o.mudAdd = o.mudRemove = true;
    o.hazardous = o.impassable = true;
    o.smokeAdd = o.smokeExtra = o.smokeRemove = true;
    o.treeAdd = o.treeRemove = o.treeDensity = true;
}

// The section types tried outside a task's list: everything around the
// types the game uses, and a few far from them.
std::vector<int32_t> typesToTry()
{
    std::vector<int32_t> types;
    for (int32_t type = -2; type <= 64; ++type)
        types.push_back(type);
    for (const int32_t type : {100, 255, 256, 1000, INT32_MAX, INT32_MIN})
        types.push_back(type);
    return types;
}

const mapgen::GeneratedMap& sampleMap()
{
    static const mapgen::GeneratedMap map = [] {
        mapgen::MapGenOptions mapOptions;
        mapOptions.seed = 1941;
        return mapgen::GenerateMapSections(mapOptions);
    }();
    return map;
}

// A task at the start of a run, with every option on and every hex selected.
struct ReadyTask {
    explicit ReadyTask(TaskKind kind) : task(makeTask(kind))
    {
        switchEverythingOn(fixture);
        startRun(*task, context);
    }

    TaskFixture fixture;
    TaskContext context = fixture.context();
    std::unique_ptr<TerrainTask> task;
};

// The map's sections on the task's survey list, surveyed as the run surveys
// them, but for those of the type left out.
void surveyMap(ReadyTask& t, const mapgen::GeneratedMap& map, std::optional<int32_t> leftOut = std::nullopt)
{
    for (const mapgen::GeneratedSection& section : map.sections) {
        if (!taskSurveysSection(t.task->kind(), section.sectionType) || section.sectionType == leftOut)
            continue;
        std::vector<uint8_t> bytes = section.payload;
        ASSERT_TRUE(t.task->survey(t.context, section.sectionType, payloadOf(bytes))) << "type " << section.sectionType;
    }
}

// The decision, then what the task makes of the map's sections on its
// rewrite list: each one's outcome and bytes, in file order.
std::vector<std::pair<SectionOutcome, std::vector<uint8_t>>> rewriteMap(ReadyTask& t, const mapgen::GeneratedMap& map)
{
    t.task->decide(t.context);
    std::vector<std::pair<SectionOutcome, std::vector<uint8_t>>> rewritten;
    for (const mapgen::GeneratedSection& section : map.sections) {
        if (!taskRewritesSection(t.task->kind(), section.sectionType))
            continue;
        std::vector<uint8_t> bytes = section.payload;
        Payload payload = payloadOf(bytes);
        const SectionOutcome outcome = t.task->rewrite(t.context, section.sectionType, payload);
        rewritten.emplace_back(outcome, std::move(bytes));
    }
    return rewritten;
}

// A generated map surveyed as the run surveys it, then every section type off
// the task's rewrite list handed over with bytes the task could well work on
// (attribute records as large as the largest layout): each comes back
// untouched, byte for byte. The map's own sections on the list then do change
// something, so the task was ready to.
TEST(TaskSections, NoTaskChangesASectionOutsideItsRewriteList)
{
    const mapgen::GeneratedMap& map = sampleMap();
    std::vector<uint8_t> foreign = map.find(mapfile::SectionType::AttributeRecords)->payload;
    ASSERT_GE(foreign.size(), static_cast<size_t>(mapfile::AttributeLayerBytes));
    foreign[mapfile::WindDirectionOffset] = 0xEE; // no wind direction

    for (const TaskKind kind : AllTaskKinds) {
        SCOPED_TRACE(std::string(taskName(kind)));
        const TaskSections& sections = taskSections(kind);
        ReadyTask t(kind);
        surveyMap(t, map);
        t.task->decide(t.context);

        int tried = 0;
        for (const int32_t type : typesToTry()) {
            if (sections.rewrite.holds(type))
                continue;
            ++tried;
            std::vector<uint8_t> bytes = foreign;
            Payload payload = payloadOf(bytes);
            EXPECT_EQ(t.task->rewrite(t.context, type, payload), SectionOutcome::Untouched) << "type " << type;
            EXPECT_TRUE(bytes == foreign) << "type " << type << " was written";
        }
        EXPECT_EQ(tried, static_cast<int>(typesToTry().size()) - sections.rewrite.size());

        int changed = 0;
        for (const auto& [outcome, bytes] : rewriteMap(t, map))
            changed += outcome == SectionOutcome::Changed;
        EXPECT_GT(changed, 0) << "the task changed none of its own sections";
    }
}

// One section type on one of a task's lists.
struct ListedSection {
    TaskKind task;
    bool surveyed; // on the survey list, else on the rewrite list
    int32_t type;
};

std::vector<ListedSection> everyListedSection()
{
    std::vector<ListedSection> rows;
    for (const TaskKind kind : AllTaskKinds) {
        for (const int32_t type : taskSections(kind).survey)
            rows.push_back({kind, true, type});
        for (const int32_t type : taskSections(kind).rewrite)
            rows.push_back({kind, false, type});
    }
    return rows;
}

// "CragheaverSurveys2", "HazemakerRewrites37".
std::string listedSectionName(const ::testing::TestParamInfo<ListedSection>& info)
{
    const ListedSection& row = info.param;
    return std::string(taskName(row.task)) + (row.surveyed ? "Surveys" : "Rewrites") + std::to_string(row.type);
}

// Hazemaker writes the scenario section on every run, however short; every
// other section is the task's to survey or change only when it holds its
// whole layout.
bool takenAtAnyLength(const ListedSection& row)
{
    return row.task == TaskKind::Hazemaker && row.type == mapfile::SectionType::Scenario;
}

class SectionLength : public ::testing::TestWithParam<ListedSection> {};

// The listed section of the generated map cut to no bytes, to one byte short
// of its layout and to its layout's own length. Cut short, a surveyed section
// is not surveyed and leaves no trace: the shared survey stays as preset, and
// the task rewrites the map as a task that never saw the section does, whether
// it surveyed nothing else or the rest of the map. A rewritten one comes back too short, unwritten, with
// nothing drawn from the random source. Whole, each is the task's.
TEST_P(SectionLength, OnlyAWholeSectionIsSurveyedOrRewritten)
{
    const ListedSection row = GetParam();
    const mapgen::GeneratedMap& map = sampleMap();
    const mapgen::GeneratedSection* section = map.find(row.type);
    ASSERT_NE(section, nullptr) << "the generated map has no section of type " << row.type;
    const int32_t layout = mapfile::layoutBytes(row.type);
    ASSERT_GE(section->payload.size(), static_cast<size_t>(layout));

    for (const int32_t length : {0, layout - 1, layout}) {
        SCOPED_TRACE(::testing::Message() << length << " bytes");
        const bool whole = length == layout;
        std::vector<uint8_t> bytes(section->payload.begin(), section->payload.begin() + length);
        const std::vector<uint8_t> asRead = bytes;
        ReadyTask t(row.task);
        if (row.surveyed) {
            EXPECT_EQ(t.task->survey(t.context, row.type, payloadOf(bytes)), whole);
            EXPECT_TRUE(bytes == asRead) << "a surveyed section was written into";
            if (whole)
                continue;
            const SharedSurvey& shared = *t.fixture.shared;
            EXPECT_EQ(shared.theatre.counts, (std::array<int32_t, mapfile::ClimateCount>{}));
            EXPECT_FALSE(shared.theatre.detectedThisRun);
            EXPECT_FALSE(shared.theatre.theatre.has_value());
            EXPECT_FALSE(shared.baseCodesValid);
            for (const bool restOfMap : {false, true}) {
                ReadyTask cut(row.task);
                ReadyTask unsurveyed(row.task);
                std::vector<uint8_t> again = asRead;
                cut.task->survey(cut.context, row.type, payloadOf(again));
                if (restOfMap) {
                    surveyMap(cut, map, row.type);
                    surveyMap(unsurveyed, map, row.type);
                }
                EXPECT_TRUE(rewriteMap(cut, map) == rewriteMap(unsurveyed, map))
                    << "the short section left a trace, "
                    << (restOfMap ? "with the rest of the map surveyed" : "alone");
            }
            continue;
        }
        surveyMap(t, map);
        t.task->decide(t.context);
        const hexgrid::RandomSource start = t.fixture.random;
        Payload payload = payloadOf(bytes);
        const SectionOutcome outcome = t.task->rewrite(t.context, row.type, payload);
        if (whole) {
            EXPECT_NE(outcome, SectionOutcome::TooShort);
        } else if (takenAtAnyLength(row)) {
            // Written unpacked, its bytes as read: the wind byte lies beyond them.
            EXPECT_EQ(outcome, SectionOutcome::Changed);
            EXPECT_TRUE(bytes == asRead) << "written into";
        } else {
            EXPECT_EQ(outcome, SectionOutcome::TooShort);
            EXPECT_TRUE(bytes == asRead) << "written into";
            EXPECT_EQ(t.fixture.random, start) << "a draw for a section passed through";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTask, SectionLength, ::testing::ValuesIn(everyListedSection()), listedSectionName);

TEST(TaskSections, OnlyTheTasksWithSectionsToSurveySurveyFirst)
{
    for (const TaskKind kind : AllTaskKinds) {
        SCOPED_TRACE(std::string(taskName(kind)));
        const bool expected = kind == TaskKind::Cragheaver || kind == TaskKind::Flintscar ||
                              kind == TaskKind::Morassifier || kind == TaskKind::Sylvanwright;
        EXPECT_EQ(taskSurveysFirst(kind), expected);
        EXPECT_EQ(taskSections(kind).survey.empty(), !expected);
        EXPECT_FALSE(taskSections(kind).rewrite.empty()) << "every task changes something";
    }
}

} // namespace
} // namespace rutmire::tasks
