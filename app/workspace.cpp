/*
 * Creates one task per kind, stored at the kind's own number.
 */
#include "workspace.h"

namespace rutmire::app {

Workspace::Workspace()
{
    for (const tasks::TaskKind kind : tasks::AllTaskKinds)
        tasks[static_cast<int>(kind)] = tasks::makeTask(kind);
}

} // namespace rutmire::app
