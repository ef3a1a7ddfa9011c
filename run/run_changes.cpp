/*
 * Collects the per-hex sections a run reads and writes into one EditedMap, then compares its two
 * sides, with the chance taken from the request.
 */
#include "run_changes.h"

#include "task_options.h"
#include "changes/map_comparison.h"
#include "changes/map_layers.h"
#include "mapfile/section_types.h"
#include "tasks/task_sections.h"

namespace rutmire::run {

bool RunChanges::watches(int32_t sectionType) const
{
    // Tested first, so even a picture keeps no section that isn't per-hex.
    if (!changes::isPerHexSectionType(sectionType))
        return false;
    return m_keep == Keep::ForPicture || tasks::taskRewritesSection(m_task, sectionType) ||
           sectionType == mapfile::SectionType::TreeLayer || sectionType == mapfile::SectionType::AttributeRecords;
}

void RunChanges::read(int32_t sectionType, std::span<const uint8_t> payload)
{
    m_maps.sectionRead(sectionType, payload);
}

void RunChanges::written(int32_t sectionType, std::span<const uint8_t> payload)
{
    m_maps.sectionWritten(sectionType, payload);
}

changes::ComparedRun RunChanges::compare(const RunRequest& request)
{
    // Leaves m_maps empty, so use summary() or maps() before this. request.task should match
    // m_task, by which watches() chose the sections.
    return changes::compareRun(m_maps, chanceOfRun(request.task, request.options));
}

changes::ChangeSummary RunChanges::summary(const RunRequest& request) const
{
    return changes::summarize(changes::compareMaps(m_maps), chanceOfRun(request.task, request.options));
}

} // namespace rutmire::run
