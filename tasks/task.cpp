/*
 * Creates tasks and stands between the run and their virtual steps: survey and rewrite check type
 * and length first, so a step that takes only whole sections needs no length check of its own.
 */
#include "task.h"

#include <cassert>

#include "task_sections.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

std::unique_ptr<TerrainTask> makeTask(TaskKind kind)
{
    switch (kind) {
    case TaskKind::Axlebreaker: return makeAxlebreaker();
    case TaskKind::Cragheaver: return makeCragheaver();
    case TaskKind::Daubster: return makeDaubster();
    case TaskKind::Flintscar: return makeFlintscar();
    case TaskKind::Hazemaker: return makeHazemaker();
    case TaskKind::Morassifier: return makeMorassifier();
    case TaskKind::Sylvanwright: return makeSylvanwright();
    }
    // Reached only by a kind cast from a number outside the list.
    return nullptr;
}

bool TerrainTask::survey(TaskContext& context, int32_t sectionType, const Payload& payload)
{
    // A section the task does not survey is no failure, so false is left to mean too short.
    if (!taskSurveysSection(m_kind, sectionType))
        return true;
    if (payload.length < mapfile::layoutBytes(sectionType))
        return false;
    surveyStep(context, sectionType, payload);
    return true;
}

SectionOutcome TerrainTask::rewrite(TaskContext& context, int32_t sectionType, Payload& payload)
{
    const TaskSections& sections = taskSections(m_kind);
    if (!sections.rewrite.holds(sectionType))
        return SectionOutcome::Untouched;
    if (payload.length < mapfile::layoutBytes(sectionType) && !sections.anyLength.holds(sectionType))
        return SectionOutcome::TooShort;
    const SectionOutcome outcome = rewriteStep(context, sectionType, payload);
    assert(outcome != SectionOutcome::TooShort);
    return outcome;
}

void startRun(TerrainTask& task, TaskContext& context)
{
    SharedSurvey& shared = context.shared;
    shared.theatre.counts.fill(0);
    shared.theatre.detectedThisRun = false;
    // Only the flag drops; baseCodes keeps the codes last noted, so readers must test the flag
    // first.
    shared.baseCodesValid = false;
    task.reset(context);
}

} // namespace rutmire::tasks
