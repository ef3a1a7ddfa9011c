/*
 * Turns the look of each hex, or the result of a comparison, into a list of paints and a legend.
 * Both planners size the list to HexCount and fill it by hex index, then build the header and the
 * rows. planMap gathers its counts in the pass that picks the colours, while planComparison takes
 * them ready-made from the MapComparison and gets its colours from comparisonColour.
 */
#include "picture_plan.h"

#include <algorithm>
#include <array>

namespace rutmire::render {

namespace {

using hexgrid::HexCount;
using hexgrid::HexIndex;

// Smoke's swatch: paper under smoke as thick as it is drawn at level 100.
constexpr double SmokeSwatchShare = 0.75;

std::string counted(std::string_view name, int count) { return std::string(name) + "  " + std::to_string(count); }

} // namespace

Rgb comparisonColour(const MapLayers& after, const MapComparison& comparison, HexIndex hex)
{
    const Rgb faded = fadedColour(fillColour(lookOf(after, hex)));
    if (!comparison.changed(hex))
        return faded;
    const Change mark = comparison.mark(hex);
    return isTintChange(mark) ? blend(faded, changeColour(mark), TintShare) : changeColour(mark);
}

PicturePlan planMap(const MapLayers& map, const std::string& title)
{
    PicturePlan plan;
    plan.hexes.resize(HexCount);
    std::array<int, GroundKinds> grounds{};
    int woods = 0, roads = 0, smoke = 0;
    // Indexed by the Mark value, so every value must stay below 5. Unmarked hexes are counted
    // under None, though no row shows that count.
    std::array<int, 5> marks{};
    int lowest = 0, highest = 0;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const HexLook look = lookOf(map, hex);
        plan.hexes[static_cast<size_t>(hex)] = HexPaint{fillColour(look), look.mark};
        // The counts overlap: a wooded hex under smoke adds to its ground, to woods and to smoke,
        // so the rows can sum to more than HexCount.
        ++grounds[static_cast<size_t>(look.ground)];
        woods += look.cover == Cover::Woods;
        roads += look.cover == Cover::Road;
        smoke += look.smokeLevel > 0;
        ++marks[static_cast<size_t>(look.mark)];
        // Hex 0 sets both ends, so a map lying between 20 and 35 m reads "20 to 35", not "0 to
        // 35".
        lowest = hex == 0 ? look.elevation : std::min<int>(lowest, look.elevation);
        highest = hex == 0 ? look.elevation : std::max<int>(highest, look.elevation);
    }

    Legend& legend = plan.legend;
    legend.header.push_back(title);
    legend.header.push_back("elevation " + std::to_string(lowest) + " to " + std::to_string(highest) +
                            " m: higher ground lighter, below 0 m darker");
    // Only grounds that were found get a row; the rows after these appear even with a count of 0.
    for (int g = 0; g < GroundKinds; ++g)
        if (grounds[static_cast<size_t>(g)] > 0)
            legend.rows.push_back(
                {groundColour(Ground(g)), false, counted(groundName(Ground(g)), grounds[static_cast<size_t>(g)])});
    legend.rows.push_back({Palette::Woods, false, counted("woods", woods)});
    legend.rows.push_back({Palette::Road, false, counted("secondary road", roads)});
    legend.rows.push_back({blend(Palette::Paper, Palette::Smoke, SmokeSwatchShare), false, counted("smoke", smoke)});
    for (const Mark mark : {Mark::Impassable, Mark::Walls, Mark::Mud, Mark::Trail})
        legend.rows.push_back({markColour(mark), true, counted(markName(mark), marks[static_cast<size_t>(mark)])});
    return plan;
}

PicturePlan planComparison(const MapLayers& after, const MapComparison& comparison, const std::string& title)
{
    PicturePlan plan;
    plan.hexes.resize(HexCount);
    for (HexIndex hex = 0; hex < HexCount; ++hex)
        plan.hexes[static_cast<size_t>(hex)] = HexPaint{comparisonColour(after, comparison, hex), Mark::None};

    Legend& legend = plan.legend;
    legend.header.push_back(title);
    legend.header.push_back(comparison.changedHexes == 0
                                ? std::string("no hex differs")
                                : std::to_string(comparison.changedHexes) + " of " + std::to_string(HexCount) +
                                      " hexes differ, each marked by its first kind of change:");
    for (int k = 0; k < ChangeKinds; ++k) {
        const int marked = comparison.markedCounts[static_cast<size_t>(k)];
        const int all = comparison.changeCounts[static_cast<size_t>(k)];
        if (all == 0)
            continue;
        // The run's own count, as its summary gives it; the hexes whose mark
        // shows another kind are the difference.
        std::string text = counted(changeName(Change(k)), all);
        // A kind found on 12 hexes but marking 9 reads "12 (9 marked)"; one that marks none still
        // keeps its row.
        if (marked < all)
            text += " (" + std::to_string(marked) + " marked)";
        // The swatch lays a tint over bare paper, while the picture lays it over each hex's faded
        // fill, so the two can differ.
        const Rgb swatch = isTintChange(Change(k)) ? blend(Palette::Paper, changeColour(Change(k)), TintShare)
                                                   : changeColour(Change(k));
        legend.rows.push_back({swatch, false, text});
    }
    return plan;
}

} // namespace rutmire::render
