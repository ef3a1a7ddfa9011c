// Morassifier makes swamp and marsh treacherous for vehicles. Its survey
// copies each hex's base image code from the base layer (section type 2).
//
// Tree layer (section type 6): a hex whose base image lies on a swamp or marsh
// page gets that base image, byte for byte, at tree height, replacing whatever
// was there, so the swamp is drawn over the walls. A map without a base layer
// gives no base images to copy, and the tree layer is left as it is.
// Attribute records (section type 8): a hex that is swamp or marsh by its
// attributes (mud with a negative cover height; mud at 0 or above is plain
// mud) gets bocage and walls. The two recognitions are independent; both
// steps consult mask 0, whatever the Grouping, so a hex recognised both ways
// gets the walls and the image together. Nothing else is changed.
#include <memory>

#include "task.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

namespace {

using hexgrid::HexCount;
using hexgrid::SelectionMask;
using mapfile::ImageCode;

// Both steps use the first uniform mask, whatever the Grouping.
constexpr int MorassMask = 0;

// ---- Tree layer ----

// A base code that holds no image is no swamp, whatever page its bytes give.
bool isSwampImage(ImageCode base)
{
    return !mapfile::isNoImage(base) && mapfile::isMember(mapfile::ImagePage(base), mapfile::SwampPages);
}

bool raiseSwampImages(mapfile::ImageLayer& trees, const SharedSurvey& shared, const SelectionMask& mask)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        if (isSwampImage(shared.baseCodes[h]) && mask[h]) {
            trees.setCode(h, shared.baseCodes[h]);
            changed = true;
        }
    }
    return changed;
}

// ---- Attribute records ----

bool wallSwampHexes(mapfile::AttributeLayer& records, const SelectionMask& mask)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        mapfile::AttributeRecord record = records.record(h);
        if (record.coverHeight() < 0 && record.hasMud() && mask[h]) {
            record.setBocageAndWall();
            changed = true;
        }
    }
    return changed;
}

class Morassifier final : public TerrainTask {
public:
    Morassifier() : TerrainTask(TaskKind::Morassifier) {}

private:
    // The base layer, its one surveyed section.
    void surveyStep(TaskContext& ctx, int32_t, const Payload& payload) override
    {
        ctx.shared.noteBaseCodes(mapfile::ImageLayer(payload.bytes));
    }

    // The tree layer or the attribute records.
    SectionOutcome rewriteStep(TaskContext& ctx, int32_t sectionType, Payload& payload) override
    {
        m_workingMask = ctx.masks.masks[MorassMask];
        bool changed = false;
        if (sectionType == mapfile::SectionType::TreeLayer) {
            mapfile::ImageLayer trees(payload.bytes);
            if (ctx.shared.baseCodesValid)
                changed = raiseSwampImages(trees, ctx.shared, m_workingMask);
        } else {
            mapfile::AttributeLayer records(payload.bytes);
            changed = wallSwampHexes(records, m_workingMask);
        }
        return changed ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    SelectionMask m_workingMask{};
};

} // namespace

std::unique_ptr<TerrainTask> makeMorassifier() { return std::make_unique<Morassifier>(); }

} // namespace rutmire::tasks
