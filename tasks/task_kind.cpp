/*
 * Maps stored positions and names to task kinds, with nullopt for no match, and asks the section
 * table whether a kind surveys.
 */
#include "task_kind.h"

#include "task_sections.h"
#include "platform/ascii_case.h"

namespace rutmire::tasks {

std::optional<TaskKind> taskFromPosition(int position)
{
    // Checked before the cast: 6 gives Sylvanwright, 7 and -1 give nullopt.
    if (position < 0 || position >= TaskKindCount)
        return std::nullopt;
    return static_cast<TaskKind>(position);
}

std::optional<TaskKind> taskFromName(std::string_view name)
{
    for (const TaskKind kind : AllTaskKinds)
        if (platform::sameIgnoringAsciiCase(taskName(kind), name))
            return kind;
    return std::nullopt;
}

bool taskSurveysFirst(TaskKind kind) { return !taskSections(kind).survey.empty(); }

} // namespace rutmire::tasks
