#include "task.h"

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
    return nullptr;
}

void startRun(TerrainTask& task, TaskContext& context)
{
    SharedSurvey& shared = context.shared;
    shared.theatre.counts.fill(0);
    shared.theatre.detectedThisRun = false;
    shared.baseCodesValid = false;
    task.reset(context);
}

} // namespace rutmire::tasks
