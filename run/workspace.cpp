/*
 * Makes each task when it is first asked for, keeps it for later runs, and clears the survey they
 * share.
 */
#include "workspace.h"

namespace rutmire::run {

Workspace::Workspace() { input.reserve(InputRoom); }

tasks::TerrainTask& Workspace::task(tasks::TaskKind kind)
{
    std::unique_ptr<tasks::TerrainTask>& slot = tasks[static_cast<int>(kind)];
    if (!slot)
        slot = tasks::makeTask(kind);
    return *slot;
}

void Workspace::forgetEarlierMaps() { shared = tasks::SharedSurvey{}; }

} // namespace rutmire::run
