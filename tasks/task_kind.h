// The seven terrain tasks and the options that steer them. The options are
// plain values, taken from the window's controls (or the command line) when a
// run starts and held unchanged for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rutmire::tasks {

// In the order of the sorted task list; the position is the stored number.
enum class TaskKind : int {
    Axlebreaker = 0,
    Cragheaver = 1,
    Daubster = 2,
    Flintscar = 3,
    Hazemaker = 4,
    Morassifier = 5,
    Sylvanwright = 6,
};
constexpr int TaskKindCount = 7;

inline constexpr std::array<TaskKind, TaskKindCount> AllTaskKinds{
    TaskKind::Axlebreaker, TaskKind::Cragheaver,  TaskKind::Daubster,     TaskKind::Flintscar,
    TaskKind::Hazemaker,   TaskKind::Morassifier, TaskKind::Sylvanwright,
};

// "Axlebreaker" ... "Sylvanwright": the list item and the settings section.
inline constexpr std::array<std::string_view, TaskKindCount> TaskNames{
    "Axlebreaker", "Cragheaver", "Daubster", "Flintscar", "Hazemaker", "Morassifier", "Sylvanwright",
};

constexpr std::string_view taskName(TaskKind kind) { return TaskNames[static_cast<int>(kind)]; }
constexpr int taskPosition(TaskKind kind) { return static_cast<int>(kind); }
std::optional<TaskKind> taskFromPosition(int position);
// Matches the name without regard to letter case.
std::optional<TaskKind> taskFromName(std::string_view name);

// Only the tasks that look at the map before changing it make a survey pass:
// those with a section to survey in task_sections.h.
bool taskSurveysFirst(TaskKind kind);

// Positions of the "Prefer" list.
enum class TreePreference : int { Coniferous = 0, Deciduous = 1, DontCare = 2 };

constexpr int NoListSelection = -1;

struct TaskOptions {
    int chance = 100; // 0..100, per cent of the eligible hexes
    int grouping = 4; // 1..4, many small patches to few large ones
    int density = 25; // 0..100
    bool strict = false;
    int wind = 0;   // 0..5 in the order W, NW, NE, E, SE, SW; -1 none
    int prefer = 2; // 0..2 (TreePreference); -1 none

    // Axlebreaker
    bool mudroadMud = true;
    bool mudroadTrail = true;
    bool mudroadRough = true;
    // Cragheaver
    bool mountWater = true;
    // Daubster
    bool mudAdd = true;
    bool mudRemove = false;
    // Flintscar and Sylvanwright (each task keeps its own values)
    bool hazardous = false;
    bool impassable = false;
    // Hazemaker
    bool smokeAdd = true;
    bool smokeExtra = false;
    bool smokeRemove = false;
    // Sylvanwright
    bool treeAdd = false;
    bool treeRemove = false;
    bool treeDensity = false;

    bool operator==(const TaskOptions&) const = default;
};

} // namespace rutmire::tasks
