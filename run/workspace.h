// Everything that lives for the whole program and is handed to each run: the
// input map's bytes, the section buffers, the masks, the random source, the survey arrays of every
// task and the climate. The window or the command line owns one.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "hexgrid/random_source.h"
#include "hexgrid/selection_mask.h"
#include "mapfile/container.h"
#include "tasks/survey_state.h"
#include "tasks/task.h"

namespace rutmire::run {

struct Workspace {
    Workspace();

    // Each task and its per-hex arrays are made on the first run of that
    // task, so a program that runs one task never sets up the other six.
    tasks::TerrainTask& task(tasks::TaskKind kind);

    // Forgets what earlier runs learnt that a run does not preset (the
    // climate, kept for a map that has no base layer), so the next run starts
    // as the first run of a new program does. A batch calls it before each map.
    void forgetEarlierMaps();

    // Room for the input map, which a run reads once, whole, before its
    // passes: 2 MiB, more than any map the game writes takes even with every
    // section stored unpacked (about 1.3 MB), allocated once and left
    // untouched until a map fills it. A larger file grows it, once.
    static constexpr size_t InputRoom = 2 * 1024 * 1024;
    mapfile::MapFileBytes input;
    mapfile::SectionBuffers buffers;
    hexgrid::MaskSet masks;
    hexgrid::RandomSource random;
    tasks::SharedSurvey shared;
    // Empty until the task's first run; a test may put its own task here.
    std::array<std::unique_ptr<tasks::TerrainTask>, tasks::TaskKindCount> tasks;
};

} // namespace rutmire::run
