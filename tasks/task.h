// How a terrain task plugs into the processing run. The run hands each task
// the section types task_sections.h lists for it in each pass; a task only
// changes payloads in place and never sees a stream or a file.
#pragma once

#include <cstdint>
#include <memory>

#include "hexgrid/random_source.h"
#include "hexgrid/selection_mask.h"
#include "survey_state.h"
#include "task_kind.h"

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

class TerrainTask {
public:
    virtual ~TerrainTask() = default;

    // Presets the per-hex survey arrays at the start of every run.
    virtual void reset(TaskContext&) {}
    // Survey pass: gathers what the task needs from one section. Returns
    // false when the payload is too short to be surveyed (nothing is taken).
    virtual bool survey(TaskContext&, int32_t /*sectionType*/, const Payload&) { return true; }
    // Between the passes, once the whole map has been surveyed.
    virtual void decide(TaskContext&) {}
    // Rewrite pass: may change the payload of one section in place.
    virtual SectionOutcome rewrite(TaskContext&, int32_t /*sectionType*/, Payload&) { return SectionOutcome::Untouched; }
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
