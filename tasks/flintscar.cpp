#include "task.h"

namespace rutmire::tasks {

// No steps yet: a run with this task copies the map as stored.
std::unique_ptr<TerrainTask> makeFlintscar()
{
    return std::make_unique<TerrainTask>();
}

} // namespace rutmire::tasks
