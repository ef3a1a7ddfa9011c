// Flintscar: rough ground that stops vehicles. "Hazardous" gives unoccupied
// rough hexes bocage and walls and draws their rough base image again at tree
// height, hiding the walls vehicles collapse; "Impassable" makes every rough
// hex impassable. A hex is occupied when it holds a feature (stream, building,
// road): any image of layer 4, a layer 3 image off the raised pages, a layer 5
// image off the feature pages, or an occupied bit of its record (the
// secondary road, 0x80 of byte 0, 0x01 of byte 2).
// Survey (sections 2, 3, 4, 5, 8): the base codes and the occupied hexes.
// Rewrite, each sweep in hex index order over a working copy of its mask:
//  F1 tree layer, "Hazardous", mask 0: rough by the base image's page;
//  F2 records, "Hazardous", mask 0: BocageAndWall, rough by the Rough bit;
//  F3 records, "Impassable", mask 1: Impassable on Rough, occupied or not.
// Masks 0 and 1 are uniform scatters, whatever the Grouping; nothing is drawn.
// A map without a base layer of its own gets no image copied.
#include "task.h"

#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

namespace {

using hexgrid::HexCount;
using hexgrid::HexIndex;
using hexgrid::SelectionMask;
using mapfile::AttributeLayer;
using mapfile::AttributeRecord;
using mapfile::ImageCode;
using mapfile::ImageLayer;
namespace Section = mapfile::SectionType;

// The uniform scatters the two options consult.
constexpr int HazardousMask = 0;
constexpr int ImpassableMask = 1;

// 1 = the hex holds a feature besides its base terrain.
using OccupiedFlags = std::array<uint8_t, HexCount>;

// Layers 3, 4 and 5: any image is a feature except the raised ground of
// layer 3 and the images of layer 5 on the feature pages.
void markImageFeatures(const ImageLayer layer, mapfile::PageSet groundPages, OccupiedFlags& occupied)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex)
        if (layer.hasImage(hex) && !mapfile::isMember(layer.page(hex), groundPages))
            occupied[hex] = 1;
}

// Section 8: the secondary road, the unnamed bit beside it and bit 0x01 of
// byte 2.
void markOccupiedBits(const AttributeLayer layer, OccupiedFlags& occupied)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex)
        if (layer.record(hex).hasOccupiedBits())
            occupied[hex] = 1;
}

// F1: the rough base image drawn at tree height, over whatever was there.
bool roughImageAtTreeHeight(ImageLayer treeLayer, const SharedSurvey& shared, const SelectionMask& mask,
                            const OccupiedFlags& occupied)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const ImageCode base = shared.baseCodes[hex];
        if (!mapfile::isNoImage(base) && mapfile::isMember(mapfile::ImagePage(base), mapfile::RoughPages) &&
            mask[hex] != 0 && occupied[hex] == 0) {
            treeLayer.setCode(hex, base);
            written = true;
        }
    }
    return written;
}

// F2: bocage and walls on unoccupied rough hexes.
bool hazardousRough(const AttributeLayer layer, const SelectionMask& mask, const OccupiedFlags& occupied)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        AttributeRecord record = layer.record(hex);
        if (record.hasRough() && mask[hex] != 0 && occupied[hex] == 0) {
            record.setBocageAndWall();
            written = true;
        }
    }
    return written;
}

// F3: impassable rough, features or not.
bool impassableRough(const AttributeLayer layer, const SelectionMask& mask)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        AttributeRecord record = layer.record(hex);
        if (record.hasRough() && mask[hex] != 0) {
            record.setImpassable();
            written = true;
        }
    }
    return written;
}

class Flintscar final : public TerrainTask {
public:
    Flintscar() : TerrainTask(TaskKind::Flintscar) {}

    void reset(TaskContext&) override { m_occupied.fill(0); }

private:
    void surveyStep(TaskContext& ctx, int32_t sectionType, const Payload& payload) override
    {
        switch (sectionType) {
        case Section::BaseLayer: ctx.shared.noteBaseCodes(ImageLayer(payload.bytes)); break;
        case Section::Layer3: markImageFeatures(ImageLayer(payload.bytes), mapfile::RaisedPages, m_occupied); break;
        case Section::Layer4: markImageFeatures(ImageLayer(payload.bytes), {}, m_occupied); break;
        case Section::Layer5: markImageFeatures(ImageLayer(payload.bytes), mapfile::FeaturePages, m_occupied); break;
        case Section::AttributeRecords: markOccupiedBits(AttributeLayer(payload.bytes), m_occupied); break;
        default: break;
        }
    }

    // The tree layer or the attribute records.
    SectionOutcome rewriteStep(TaskContext& ctx, int32_t sectionType, Payload& payload) override
    {
        bool written = false;
        if (sectionType == Section::TreeLayer) {
            if (ctx.options.hazardous && ctx.shared.baseCodesValid) {
                m_mask = ctx.masks.masks[HazardousMask];
                written = roughImageAtTreeHeight(ImageLayer(payload.bytes), ctx.shared, m_mask, m_occupied);
            }
        } else {
            const AttributeLayer layer(payload.bytes);
            if (ctx.options.hazardous) {
                m_mask = ctx.masks.masks[HazardousMask];
                written |= hazardousRough(layer, m_mask, m_occupied);
            }
            if (ctx.options.impassable) {
                m_mask = ctx.masks.masks[ImpassableMask];
                written |= impassableRough(layer, m_mask);
            }
        }
        return written ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    OccupiedFlags m_occupied{};
    // The working copy of the mask the current sweep consults.
    SelectionMask m_mask{};
};

} // namespace

std::unique_ptr<TerrainTask> makeFlintscar() { return std::make_unique<Flintscar>(); }

} // namespace rutmire::tasks
