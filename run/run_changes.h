// What a run changed, from the run itself: a watcher that keeps both maps as
// the run reads and writes them, section by section, so that the command
// line, the Done box and the preview all say what this run did, and no map
// is read again after it was written (by then the file may be another's).
#pragma once

#include <cstdint>
#include <span>

#include "run.h"
#include "changes/change_summary.h"
#include "changes/edited_map.h"
#include "tasks/task_kind.h"

namespace rutmire::run {

// Both maps of a run as it read and wrote them: the map written, and of the
// map read only the entries the run replaced. One serves the runs of a batch
// one after the other, cleared before each.
//
// For the summary alone only the sections the task may change are kept, and
// the tree layer and attribute records, which tell woods: a section the task
// leaves as stored is the same in both maps, so no hex differs in it, and it
// is left out of both (and not unpacked). A picture shows every section of
// the map written, so for one every per-hex section is kept.
class RunChanges final : public SectionWatcher {
public:
    enum class Keep { ForSummary, ForPicture };
    RunChanges(tasks::TaskKind task, Keep keep) : m_task(task), m_keep(keep) {}

    bool watches(int32_t sectionType) const override;
    void read(int32_t sectionType, std::span<const uint8_t> payload) override;
    void written(int32_t sectionType, std::span<const uint8_t> payload) override;
    // As before the first run.
    void clear() { m_maps.clear(); }

    // Both maps as far as they were kept.
    const changes::EditedMap& maps() const { return m_maps; }

    // What a Done run of `request` changed: both maps compared once, the map
    // written moved into the result, which leaves this as before the first
    // run.
    changes::ComparedRun compare(const RunRequest& request);
    // The same summary, the maps kept.
    changes::ChangeSummary summary(const RunRequest& request) const;

private:
    tasks::TaskKind m_task;
    Keep m_keep;
    changes::EditedMap m_maps;
};

} // namespace rutmire::run
