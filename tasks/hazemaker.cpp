// Hazemaker: smoke in clouds, and the wind of a scenario. Smoke is the level
// byte of each attribute record (section type 8, 0 to 100), raised and
// lowered, and the smoke image of section type 7, only ever cleared. The wind
// is one byte of the scenario section (type 37), stored for the game alone.
//
// Section 7, with "Remove smoke": marked hexes lose their smoke image.
// Section 8, three sweeps in hex index order: Remove smoke lowers marked
// smoky hexes (clears them only at Density 100); Add smoke, from the primary
// mask, raises marked hexes toward 100, more so the more neighbours are marked
// or smoky; Extra smoke (only with Add), from the secondary mask, does the same
// at half strength over the levels left so far. Removal takes a mask no adding
// step uses, the same in sections 7 and 8. One random real is drawn per hex a
// sweep changes (none for removal at Density 100).
// Section 37 is always written, however short, its wind byte set from the
// "Wind from:" list; with nothing selected there the byte stays as read.
#include "task.h"

#include <cassert>
#include <cmath>

#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/scenario.h"

namespace rutmire::tasks {

namespace {

using hexgrid::HexIndex;
using hexgrid::SelectionMask;
using mapfile::AttributeLayer;
using mapfile::AttributeRecord;

// Removal never shares its mask with an adding step of the same run: with
// both Add and Extra it takes the tertiary mask, with Add alone the secondary
// one, without Add (whatever Extra says) the primary one.
const SelectionMask& removalMask(const TaskContext& ctx)
{
    const TaskOptions& options = ctx.options;
    if (!options.smokeAdd)
        return hexgrid::PrimaryMask(ctx.masks, options.grouping);
    if (!options.smokeExtra)
        return hexgrid::SecondaryMask(ctx.masks, options.grouping);
    return hexgrid::TertiaryMask(ctx.masks, options.grouping);
}

// A hex on its own weighs one seventh; each neighbour that is marked or
// already smoky adds another, up to 0.9996 with all six.
constexpr double NeighbourWeight = 0.1428;
// Extra smoke rises at half the strength of Add smoke; Add's factor of 1
// leaves its rise exactly as computed.
constexpr double AddStrength = 1.0;
constexpr double ExtraStrength = 0.5;

bool removeSmokeImages(mapfile::ImageLayer layer, const SelectionMask& mask)
{
    bool written = false;
    for (HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        if (layer.hasImage(hex) && mask[hex] != 0) {
            layer.setNoImage(hex);
            written = true;
        }
    }
    return written;
}

// Below Density 100 a level loses trunc(L * r * r), so it never reaches 0.
bool removeSmokeLevels(AttributeLayer layer, const SelectionMask& mask, int density, hexgrid::RandomSource& random)
{
    bool written = false;
    for (HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        AttributeRecord record = layer.record(hex);
        const int level = record.smokeLevel();
        if (level <= 0 || mask[hex] == 0)
            continue;
        if (density == 100) {
            record.setSmokeLevel(0);
        } else {
            const double r = random.RandomReal();
            const double loss = std::trunc(level * r * r);
            record.setSmokeLevel(static_cast<uint8_t>(level - static_cast<int>(loss)));
        }
        written = true;
    }
    return written;
}

double neighbourWeight(AttributeLayer layer, const SelectionMask& mask, HexIndex hex)
{
    double weight = NeighbourWeight;
    for (const HexIndex neighbour : hexgrid::FindNeighbours(hex)) {
        if (neighbour == hexgrid::OffMap)
            continue;
        if (mask[neighbour] != 0 || layer.record(neighbour).smokeLevel() > 0)
            weight += NeighbourWeight;
    }
    return weight;
}

// Every marked hex rises by trunc((100 - L) * (1 - r*r) * w * D / 100 *
// strength); a level above 100 has negative headroom and sinks toward 100.
bool raiseSmokeLevels(AttributeLayer layer, const SelectionMask& mask, int density, double strength,
                      hexgrid::RandomSource& random)
{
    bool written = false;
    for (HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        if (mask[hex] == 0)
            continue;
        const double weight = neighbourWeight(layer, mask, hex);
        const double r = random.RandomReal();
        AttributeRecord record = layer.record(hex);
        const int level = record.smokeLevel();
        const double rise = (100 - level) * (1 - r * r) * weight * density / 100 * strength;
        record.setSmokeLevel(static_cast<uint8_t>(level + static_cast<int>(std::trunc(rise))));
        written = true;
    }
    return written;
}

class Hazemaker final : public TerrainTask {
public:
    Hazemaker() : TerrainTask(TaskKind::Hazemaker) {}

private:
    SectionOutcome rewriteStep(TaskContext& ctx, int32_t sectionType, Payload& payload) override
    {
        switch (sectionType) {
        case mapfile::SectionType::SmokeLayer: return rewriteSmokeLayer(ctx, payload);
        case mapfile::SectionType::AttributeRecords: return rewriteAttributes(ctx, payload);
        default: return rewriteScenario(ctx, payload); // the scenario section
        }
    }

    SectionOutcome rewriteSmokeLayer(TaskContext& ctx, Payload& payload)
    {
        if (!ctx.options.smokeRemove)
            return SectionOutcome::Untouched;
        m_mask = removalMask(ctx);
        return removeSmokeImages(mapfile::ImageLayer(payload.bytes), m_mask) ? SectionOutcome::Changed
                                                                             : SectionOutcome::Untouched;
    }

    SectionOutcome rewriteAttributes(TaskContext& ctx, Payload& payload)
    {
        const TaskOptions& options = ctx.options;
        const AttributeLayer layer(payload.bytes);
        bool written = false;
        if (options.smokeRemove) {
            m_mask = removalMask(ctx);
            written |= removeSmokeLevels(layer, m_mask, options.density, ctx.random);
        }
        if (options.smokeAdd) {
            m_mask = hexgrid::PrimaryMask(ctx.masks, options.grouping);
            written |= raiseSmokeLevels(layer, m_mask, options.density, AddStrength, ctx.random);
        }
        if (options.smokeAdd && options.smokeExtra) {
            m_mask = hexgrid::SecondaryMask(ctx.masks, options.grouping);
            written |= raiseSmokeLevels(layer, m_mask, options.density, ExtraStrength, ctx.random);
        }
        return written ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    // The scenario section is written on every run (unpacked), whatever the
    // list says and whatever its length (task_sections.h takes it so): with
    // no direction selected, and in a section too short to hold the wind
    // byte, its bytes stay as they were read.
    static SectionOutcome rewriteScenario(TaskContext& ctx, Payload& payload)
    {
        const int wind = ctx.options.wind;
        assert(wind == NoListSelection || (wind >= 0 && wind < static_cast<int>(mapfile::WindDirectionNames.size())));
        if (wind != NoListSelection && payload.length > mapfile::WindDirectionOffset)
            payload.bytes[mapfile::WindDirectionOffset] = static_cast<uint8_t>(wind);
        return SectionOutcome::Changed;
    }

    // The working copy of the mask the current sweep consults.
    SelectionMask m_mask{};
};

} // namespace

std::unique_ptr<TerrainTask> makeHazemaker() { return std::make_unique<Hazemaker>(); }

} // namespace rutmire::tasks
