// Axlebreaker: poor roads. On marked hexes it takes away the SecondaryRoad bit
// of the attribute records (section type 8), so the road is still drawn but
// the hex behaves as the ground beneath it; no image changes.
//
// One sweep in hex index order over a working copy of the Grouping's primary
// mask. A marked road hex loses the road bit alone (0x80 and every other bit
// stay), then gains Mud ("Add mud") and Trail ("Add trail"); with the rough
// option its clear neighbours (no bit in bytes 0 to 3) gain Rough, which keeps
// the computer opponent from cutting corners beside the road. The sweep works
// in place, so the clear test sees earlier changes: a road converted earlier
// with no other bit is clear by then, a road not yet reached is not.
// Hexes without the road bit are never touched and nothing is drawn from the
// random source.
#include "task.h"

#include "mapfile/attribute_record.h"

namespace rutmire::tasks {

namespace {

using mapfile::AttributeLayer;
using mapfile::AttributeRecord;

void roughenClearNeighbours(AttributeLayer layer, hexgrid::HexIndex hex)
{
    for (const hexgrid::HexIndex neighbour : hexgrid::FindNeighbours(hex)) {
        if (neighbour == hexgrid::OffMap)
            continue;
        AttributeRecord record = layer.record(neighbour);
        if (record.isClearHex())
            record.setRough();
    }
}

void convertRoad(AttributeLayer layer, hexgrid::HexIndex hex, const TaskOptions& options)
{
    AttributeRecord record = layer.record(hex);
    record.clearSecondaryRoad();
    if (options.mudroadMud)
        record.setMud();
    if (options.mudroadTrail)
        record.setTrail();
    if (options.mudroadRough)
        roughenClearNeighbours(layer, hex);
}

class Axlebreaker final : public TerrainTask {
public:
    Axlebreaker() : TerrainTask(TaskKind::Axlebreaker) {}

private:
    // The attribute records, its one section.
    SectionOutcome rewriteStep(TaskContext& ctx, int32_t, Payload& payload) override
    {
        const AttributeLayer layer(payload.bytes);
        m_mask = hexgrid::PrimaryMask(ctx.masks, ctx.options.grouping);
        bool converted = false;
        for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
            if (layer.record(hex).hasSecondaryRoad() && m_mask[hex] != 0) {
                convertRoad(layer, hex, ctx.options);
                converted = true;
            }
        }
        return converted ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    // The working copy of the primary mask.
    hexgrid::SelectionMask m_mask{};
};

} // namespace

std::unique_ptr<TerrainTask> makeAxlebreaker() { return std::make_unique<Axlebreaker>(); }

} // namespace rutmire::tasks
