// How a terrain task plugs into the processing run. The run hands each task
// the section types task_sections.h lists for it in each pass; a task only
// changes payloads in place and never sees a stream or a file.
#pragma once

#include <cstdint>
#include <memory>

#include "survey_state.h"
#include "task_kind.h"
#include "hexgrid/random_source.h"
#include "hexgrid/selection_mask.h"

namespace rutmire::tasks {

// What a task step may use during a run.
struct TaskContext {
    const hexgrid::MaskSet& masks;
    hexgrid::RandomSource& random;
    const TaskOptions& options;
    SharedSurvey& shared;
};

// One section payload handed to a step. Bytes beyond `length` are not the
// section's; a step never touches them.
struct Payload {
    uint8_t* bytes;
    int32_t length;
};

// What a rewrite step did to one section.
enum class SectionOutcome {
    Untouched, // written as stored
    Changed,   // a byte was written: the section goes out unpacked
    TooShort,  // shorter than its layout: passed through as stored
};

// A task's steps see only sections of their own and only whole ones: survey
// and rewrite hand a step the types on the task's lists (task_sections.h),
// and only when the payload holds the type's whole layout. A shorter section
// is not surveyed, and is passed through as stored, unless the table takes
// its type at any length.
class TerrainTask {
public:
    explicit TerrainTask(TaskKind kind) : m_kind(kind) {}
    virtual ~TerrainTask() = default;

    TaskKind kind() const { return m_kind; }

    // Presets the per-hex survey arrays at the start of every run.
    virtual void reset(TaskContext&) {}
    // Survey pass: gathers what the task needs from one section. Returns
    // false when a section of the task's is too short to be surveyed
    // (nothing is taken).
    bool survey(TaskContext& context, int32_t sectionType, const Payload& payload);
    // Between the passes, once the whole map has been surveyed.
    virtual void decide(TaskContext&) {}
    // Rewrite pass: may change the payload of one section in place.
    SectionOutcome rewrite(TaskContext& context, int32_t sectionType, Payload& payload);

private:
    // One whole section of the task's survey list.
    virtual void surveyStep(TaskContext&, int32_t /*sectionType*/, const Payload&) {}
    // One section of the task's rewrite list, whole unless taken at any
    // length: Untouched or Changed.
    virtual SectionOutcome rewriteStep(TaskContext&, int32_t /*sectionType*/, Payload&)
    {
        return SectionOutcome::Untouched;
    }

    TaskKind m_kind;
};

// Each task's factory lives in the task's own file.
std::unique_ptr<TerrainTask> makeAxlebreaker();
std::unique_ptr<TerrainTask> makeCragheaver();
std::unique_ptr<TerrainTask> makeDaubster();
std::unique_ptr<TerrainTask> makeFlintscar();
std::unique_ptr<TerrainTask> makeHazemaker();
std::unique_ptr<TerrainTask> makeMorassifier();
std::unique_ptr<TerrainTask> makeSylvanwright();

std::unique_ptr<TerrainTask> makeTask(TaskKind kind);

// The preset at the start of every run, before the masks are drawn: what
// the tasks share is forgotten (the theatre's counts, whether this map named
// its theatre, the base layer's codes), except the theatre last found, which
// lives for the whole program; then the task presets its own survey arrays.
// The processing run and the tests of the tasks start every run with it.
void startRun(TerrainTask& task, TaskContext& context);

} // namespace rutmire::tasks
