/*
 * Maps stored positions and names to task kinds, giving nullopt when none matches.
 */
#include "task_kind.h"

#include <cctype>

#include "task_sections.h"

namespace rutmire::tasks {

std::optional<TaskKind> taskFromPosition(int position)
{
    // Unchecked, the cast would accept 7 and taskName would index past its array.
    if (position < 0 || position >= TaskKindCount)
        return std::nullopt;
    return static_cast<TaskKind>(position);
}

std::optional<TaskKind> taskFromName(std::string_view name)
{
    for (const TaskKind kind : AllTaskKinds) {
        const std::string_view candidate = taskName(kind);
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        // tolower is undefined for negative char values, hence the unsigned casts.
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(candidate[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return kind;
    }
    return std::nullopt;
}

// Daubster's empty survey list gives false, Morassifier's BaseLayer entry true.
bool taskSurveysFirst(TaskKind kind) { return !taskSections(kind).survey.empty(); }

} // namespace rutmire::tasks
