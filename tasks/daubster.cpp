// Daubster: invisible mud. It adds or removes the Mud bit of the attribute
// records (section type 8) and leaves every terrain image alone, so ground
// drawn as clear terrain behaves as mud, or ground drawn as mud as firm.
//
// Two sweeps over the hexes in index order, each over its own working copy
// of a selection mask:
//  1. Add mud ("Add mud" checked), from the Grouping's primary mask: a marked
//     clear hex (no attribute bit in bytes 0 to 3) gains Mud.
//  2. Remove mud ("Remove mud" checked, whether or not mud was added), from
//     the secondary mask: a marked hex loses Mud; the section counts as
//     written even when the hex had none.
// Both act only where the cover height is 0 or more. Add runs over the whole
// section before Remove starts. No other byte changes and nothing is drawn
// from the random source.
#include "task.h"

#include "mapfile/attribute_record.h"

namespace rutmire::tasks {

namespace {

using mapfile::AttributeLayer;
using mapfile::AttributeRecord;

// Ground the game lets carry mud: cover height 0 or more.
bool takesMud(const AttributeRecord& record) { return record.coverHeight() >= 0; }

bool addMud(AttributeLayer layer, const hexgrid::SelectionMask& mask)
{
    bool written = false;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        AttributeRecord record = layer.record(hex);
        if (takesMud(record) && record.isClearHex() && mask[hex] != 0) {
            record.setMud();
            written = true;
        }
    }
    return written;
}

bool removeMud(AttributeLayer layer, const hexgrid::SelectionMask& mask)
{
    bool written = false;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        AttributeRecord record = layer.record(hex);
        if (takesMud(record) && mask[hex] != 0) {
            record.clearMud();
            written = true;
        }
    }
    return written;
}

class Daubster final : public TerrainTask {
public:
    Daubster() : TerrainTask(TaskKind::Daubster) {}

private:
    // The attribute records, its one section.
    SectionOutcome rewriteStep(TaskContext& ctx, int32_t, Payload& payload) override
    {
        const AttributeLayer layer(payload.bytes);
        const int grouping = ctx.options.grouping;
        bool written = false;
        if (ctx.options.mudAdd) {
            m_mask = hexgrid::PrimaryMask(ctx.masks, grouping);
            written |= addMud(layer, m_mask);
        }
        if (ctx.options.mudRemove) {
            m_mask = hexgrid::SecondaryMask(ctx.masks, grouping);
            written |= removeMud(layer, m_mask);
        }
        return written ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    // The working copy of the mask the current sweep consults.
    hexgrid::SelectionMask m_mask{};
};

} // namespace

std::unique_ptr<TerrainTask> makeDaubster() { return std::make_unique<Daubster>(); }

} // namespace rutmire::tasks
