// Cragheaver: raises the whole map by 30 metres. Hexes below 0 stay down
// unless they have mud or a lift mark, or are water and "Raise water" is
// checked (raised water turns to mud, or rough under a feature of page 37 or 55).
// Low ground images 31..35 move to the raised page after theirs, hex codes
// move to their raised form, and lift-marked hexes get their raised ground
// image in layer 3 with their feature moved up into layers 5 or 6.
// Survey, in file order: base pages and the map's climate (section 2), the
// feature, top and tree images (3, 5, 6), elevations and lift marks (8), the
// raised image from the image lists (28). Between the passes each hex's
// layer moves are decided; the rewrite then changes sections 2, 3, 5, 6, 8
// and 29, each in hex index order. No mask, no random draw.
// The game stores elevations as signed 16-bit metres: a raise that would pass
// 32767 stops there instead of wrapping round to the depths. A map without a
// base layer of its own keeps all its hex codes.
#include "task.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <initializer_list>

#include "theatre.h"
#include "mapfile/attribute_record.h"
#include "mapfile/climate.h"
#include "mapfile/hex_code.h"
#include "mapfile/image_code.h"
#include "mapfile/image_list.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

namespace {

using hexgrid::HexCount;
using hexgrid::HexIndex;
using mapfile::ImageCode;
using mapfile::ImageLayer;
using mapfile::isMember;
using mapfile::isNoImage;
using mapfile::NoImage;
namespace Section = mapfile::SectionType;

template <typename T>
using PerHex = std::array<T, HexCount>;
using HexFlags = PerHex<uint8_t>;

constexpr int RaiseMetres = 30;
constexpr int HighestElevation = 32767;
// Ground images 31..35 of a low page have a raised twin on the next page;
// raised images below 31 are the ones a lift-marked hex shows in layer 3.
constexpr int FirstRaisingIndex = 31;
constexpr int LastRaisingIndex = 35;
// The page and index the survey reads from a base code of 0xFFFF; no raise
// rule and no ground page uses them.
constexpr uint8_t NoImagePage = mapfile::ImagePage(NoImage);
constexpr uint8_t NoImageIndex = mapfile::ImageIndex(NoImage);

// The raised image a hex takes into layer 3, kept as the game's two signed
// 16-bit halves; -1 in both means none, which writes as no image.
struct RaisedImage {
    int16_t high = -1;
    int16_t low = -1;

    bool isNone() const { return high == -1 && low == -1; }
    ImageCode code() const { return ImageCode{static_cast<uint8_t>(low), static_cast<uint8_t>(high)}; }
};
constexpr RaisedImage NoRaisedImage{};

bool isRaisedGround(ImageCode code)
{
    return isMember(mapfile::ImagePage(code), mapfile::RaisedPages) && mapfile::ImageIndex(code) < FirstRaisingIndex;
}

// A handful of byte values.
struct CodeList {
    std::array<uint8_t, 5> members{};
    int count = 0;

    constexpr CodeList(std::initializer_list<uint8_t> list)
    {
        for (const uint8_t value : list)
            members[count++] = value;
    }
    constexpr bool holds(int value) const
    {
        return std::find(members.begin(), members.begin() + count, value) != members.begin() + count;
    }
};

// The result of the rule that writes the map's climate code.
constexpr int TheatreCodeResult = -1;

// A hex code among `hexCodes` on a base page among `basePages` becomes
// `newHexCode`.
struct RaiseRule {
    CodeList hexCodes;
    CodeList basePages;
    int newHexCode;
};
// hex codes read, base pages, new hex code
constexpr std::array<RaiseRule, 34> RaiseRules{{
    /*  1 */ {{1, 2, 3}, {0, 1, 28, 48, 49}, 4},
    /*  2 */ {{5, 6, 7}, {2, 3}, 8},
    /*  3 */ {{9, 85, 86}, {4}, 87},
    /*  4 */ {{10, 143, 144}, {5}, 145},
    /*  5 */ {{12, 13, 14}, {7, 8}, 15},
    /*  6 */ {{18, 19, 20}, {10, 11, 28, 48, 49}, 21},
    /*  7 */ {{22, 23, 24}, {12, 13}, 25},
    /*  8 */ {{26, 27, 28}, {14, 15}, 29},
    /*  9 */ {{165, 166, 167}, {16}, 168},
    /* 10 */ {{31, 91, 92}, {17}, 93},
    /* 11 */ {{32, 33, 34}, {18, 19}, 35},
    /* 12 */ {{36, 37, 38}, {20, 21, 28, 48, 49}, 39},
    /* 13 */ {{47, 51}, {28, 48, 49}, TheatreCodeResult},
    /* 14 */ {{55, 82, 83}, {33}, 84},
    /* 15 */ {{57, 88, 89}, {35}, 90},
    /* 16 */ {{59, 73, 74}, {38}, 75},
    /* 17 */ {{60, 76, 77}, {39}, 78},
    /* 18 */ {{65, 79, 80}, {40}, 81},
    /* 19 */ {{64, 146, 147}, {41}, 148},
    /* 20 */ {{107, 108}, {47}, 109},
    /* 21 */ {{51, 37, 38}, {53}, 39},
    /* 22 */ {{169, 110, 111}, {56}, 112},
    /* 23 */ {{139, 140, 141}, {57}, 142},
    /* 24 */ {{99, 100, 101}, {63}, 102},
    /* 25 */ {{103, 104, 105}, {64}, 106},
    /* 26 */ {{124, 125}, {65}, 126},
    /* 27 */ {{135, 136, 137}, {66}, 138},
    /* 28 */ {{149, 150, 151}, {67}, 152},
    /* 29 */ {{153, 154, 155}, {68}, 156},
    /* 30 */ {{157, 158, 159}, {69}, 160},
    /* 31 */ {{116, 117, 118}, {70, 71, 28, 48, 49}, 119},
    /* 32 */ {{127, 128, 129}, {72, 73}, 130},
    /* 33 */ {{131, 132, 133}, {74}, 134},
    /* 34 */ {{120, 121, 122}, {76, 77, 28, 48, 49}, 123},
}};

// At most one rule applies to a hex, and a replaced code is never replaced
// again, so a second raise leaves the hex codes of the first alone (each
// climate code is the result of another rule too).
constexpr bool raiseRulesApplyOnce()
{
    for (size_t r = 0; r < RaiseRules.size(); ++r) {
        for (size_t o = 0; o < RaiseRules.size(); ++o) {
            const RaiseRule& rule = RaiseRules[r];
            const RaiseRule& other = RaiseRules[o];
            if (other.hexCodes.holds(rule.newHexCode))
                return false;
            for (int c = 0; o != r && c < rule.hexCodes.count; ++c)
                for (int p = 0; p < rule.basePages.count; ++p)
                    if (other.hexCodes.holds(rule.hexCodes.members[c]) &&
                        other.basePages.holds(rule.basePages.members[p]))
                        return false;
        }
    }
    return true;
}
static_assert(raiseRulesApplyOnce());

const RaiseRule* findRaiseRule(uint8_t hexCode, uint8_t basePage)
{
    for (const RaiseRule& rule : RaiseRules)
        if (rule.hexCodes.holds(hexCode) && rule.basePages.holds(basePage))
            return &rule;
    return nullptr;
}

// Elevation + 30 metres, held at the highest elevation the game can store.
int16_t raised(int16_t elevation) { return static_cast<int16_t>(std::min(elevation + RaiseMetres, HighestElevation)); }

// What the survey learns of each hex.
struct CragheaverSurvey {
    PerHex<uint8_t> basePage{};
    PerHex<uint8_t> baseIndex{};
    PerHex<RaisedImage> raisedImage{};
    PerHex<ImageCode> featureImage{};
    HexFlags hasFeature{};
    PerHex<ImageCode> topImage{};
    HexFlags hasTop{};
    HexFlags hasTreeImage{};
    HexFlags liftMarked{};
    PerHex<int16_t> surveyElevation{};
};

// Where the images of each hex go, decided between the passes.
struct LayerMoves {
    HexFlags replaceLayer3{};
    HexFlags featureToLayer5{};
    HexFlags featureToLayer6{};
    HexFlags topToLayer6{};
};

// ---- Survey ----

// Every code is taken as it stands, no image included.
void surveyBaseLayer(const ImageLayer layer, CragheaverSurvey& survey)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        survey.basePage[hex] = layer.page(hex);
        survey.baseIndex[hex] = static_cast<uint8_t>(layer.index(hex));
    }
}

// Layer 3 holds either raised ground or the hex's feature.
void surveyLayer3(const ImageLayer layer, CragheaverSurvey& survey)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const ImageCode code = layer.code(hex);
        if (isNoImage(code)) {
            survey.featureImage[hex] = NoImage;
        } else if (isMember(mapfile::ImagePage(code), mapfile::RaisedPages)) {
            survey.featureImage[hex] = NoImage;
            if (mapfile::ImageIndex(code) < FirstRaisingIndex)
                survey.raisedImage[hex] = RaisedImage{code.high, code.low};
        } else {
            survey.featureImage[hex] = code;
            survey.hasFeature[hex] = 1;
        }
    }
}

// Layer 5 holds a feature or the hex's topmost other image.
void surveyLayer5(const ImageLayer layer, CragheaverSurvey& survey)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const ImageCode code = layer.code(hex);
        if (isNoImage(code)) {
            survey.topImage[hex] = NoImage;
        } else if (isMember(mapfile::ImagePage(code), mapfile::FeaturePages)) {
            survey.featureImage[hex] = code;
            survey.hasFeature[hex] = 1;
            survey.topImage[hex] = NoImage;
            survey.hasTop[hex] = 0;
        } else {
            survey.topImage[hex] = code;
            survey.hasTop[hex] = 1;
        }
    }
}

// The tree layer holds a tree, a feature or a top image.
void surveyTreeLayer(const ImageLayer layer, CragheaverSurvey& survey)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const ImageCode code = layer.code(hex);
        if (isNoImage(code))
            continue;
        const uint8_t page = mapfile::ImagePage(code);
        if (isMember(page, mapfile::TreePages)) {
            survey.hasTreeImage[hex] = 1;
        } else if (isMember(page, mapfile::FeaturePages)) {
            survey.featureImage[hex] = code;
            survey.hasFeature[hex] = 1;
        } else {
            survey.topImage[hex] = code;
            survey.hasTop[hex] = 1;
        }
    }
}

void surveyElevationsAndLiftMarks(const mapfile::AttributeLayer layer, CragheaverSurvey& survey)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const mapfile::AttributeRecord record = layer.record(hex);
        survey.surveyElevation[hex] = record.elevation();
        if (record.hasLiftMark())
            survey.liftMarked[hex] = 1;
    }
}

// For hexes layer 3 gave no raised image: the last raised ground image of the
// hex's list. A count above 6 reads no further than the hex's own record.
void surveyImageLists(const mapfile::ImageListLayer layer, CragheaverSurvey& survey)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        if (!survey.raisedImage[hex].isNone())
            continue;
        const mapfile::ImageListRecord list = layer.record(hex);
        for (int k = 1; k <= list.usableCount(); ++k) {
            const ImageCode code = list.entry(k);
            if (!isNoImage(code) && isRaisedGround(code))
                survey.raisedImage[hex] = RaisedImage{code.high, code.low};
        }
    }
}

// ---- Between the passes ----

// A lift-marked hex shows its raised image in layer 3 and moves its feature
// up: into layer 6, or into layer 5 below its top image, which goes into
// layer 6. One whose tree layer shows a tree and that has a feature keeps all
// its images.
void decideLayerMoves(const CragheaverSurvey& survey, LayerMoves& moves)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const bool feature = survey.hasFeature[hex] != 0;
        const bool top = survey.hasTop[hex] != 0;
        const bool rebuilt = survey.liftMarked[hex] != 0 && !(feature && survey.hasTreeImage[hex] != 0);
        moves.replaceLayer3[hex] = rebuilt;
        moves.featureToLayer5[hex] = rebuilt && feature && top;
        moves.topToLayer6[hex] = rebuilt && feature && top;
        moves.featureToLayer6[hex] = rebuilt && feature && !top;
    }
}

// ---- Rewrite ----

// Images 31..35 of a ground page move to the same index of the next page, by
// the page and index the survey read.
bool raiseGroundImages(ImageLayer layer, const CragheaverSurvey& survey)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const int index = survey.baseIndex[hex];
        if (index >= FirstRaisingIndex && index <= LastRaisingIndex &&
            isMember(survey.basePage[hex], mapfile::GroundPages)) {
            layer.setCode(hex, mapfile::makeImageCode(survey.basePage[hex] + 1, index));
            written = true;
        }
    }
    return written;
}

// Writes codeOf(hex) into the layer at every hex `marked` holds.
template <typename CodeOf>
bool writeMarkedHexes(ImageLayer layer, const HexFlags& marked, CodeOf codeOf)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        if (marked[hex] != 0) {
            layer.setCode(hex, codeOf(hex));
            written = true;
        }
    }
    return written;
}

// Dry ground, mud and lift-marked hexes rise from the elevation the survey
// read; water rises only when asked, and leaves mud behind, or rough under a
// feature on the rough water pages.
bool raiseElevations(const mapfile::AttributeLayer layer, const CragheaverSurvey& survey, bool raiseWater)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        mapfile::AttributeRecord record = layer.record(hex);
        const int16_t elevation = survey.surveyElevation[hex];
        if (elevation >= 0 || record.hasMud() || record.hasLiftMark()) {
            record.setElevation(raised(elevation));
            written = true;
        } else if (raiseWater && record.hasWaterBits()) {
            if (survey.hasFeature[hex] != 0 &&
                isMember(mapfile::ImagePage(survey.featureImage[hex]), mapfile::RoughWaterPages))
                record.setRough();
            else
                record.setMud();
            record.setElevation(raised(elevation));
            record.clearWaterBits();
            written = true;
        }
    }
    return written;
}

// Each hex code takes its raised form by the base page the survey read, before
// the base layer was rewritten. Base pages come only from this map's own base
// layer, whose sweep also decided the climate: a map without one reads as a
// map of no images, which no rule names, and keeps every hex code.
bool raiseHexCodes(mapfile::HexCodeLayer layer, const CragheaverSurvey& survey, const TheatreState& theatre)
{
    bool written = false;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const RaiseRule* rule = findRaiseRule(layer.code(hex), survey.basePage[hex]);
        if (rule == nullptr)
            continue;
        if (rule->newHexCode == TheatreCodeResult) {
            assert(theatre.detectedThisRun && theatre.theatre);
            layer.setCode(hex, mapfile::climateFacts(*theatre.theatre).hexCode);
        } else {
            layer.setCode(hex, static_cast<uint8_t>(rule->newHexCode));
        }
        written = true;
    }
    return written;
}

class Cragheaver final : public TerrainTask {
public:
    Cragheaver() : TerrainTask(TaskKind::Cragheaver) {}

    void reset(TaskContext&) override
    {
        m_survey.raisedImage.fill(NoRaisedImage);
        m_survey.hasFeature.fill(0);
        m_survey.hasTop.fill(0);
        m_survey.hasTreeImage.fill(0);
        m_survey.liftMarked.fill(0);
        // A map without a base layer must not inherit the last map's pages: it
        // reads as a map of no images (page 6, image 35).
        m_survey.basePage.fill(NoImagePage);
        m_survey.baseIndex.fill(NoImageIndex);
    }

    void decide(TaskContext&) override { decideLayerMoves(m_survey, m_moves); }

private:
    void surveyStep(TaskContext& ctx, int32_t sectionType, const Payload& payload) override
    {
        const ImageLayer imageLayer(payload.bytes);
        switch (sectionType) {
        case Section::BaseLayer:
            DetectTheatre(ctx.shared.theatre, payload);
            surveyBaseLayer(imageLayer, m_survey);
            break;
        case Section::Layer3: surveyLayer3(imageLayer, m_survey); break;
        case Section::Layer5: surveyLayer5(imageLayer, m_survey); break;
        case Section::TreeLayer: surveyTreeLayer(imageLayer, m_survey); break;
        case Section::AttributeRecords:
            surveyElevationsAndLiftMarks(mapfile::AttributeLayer(payload.bytes), m_survey);
            break;
        case Section::ImageLists: surveyImageLists(mapfile::ImageListLayer(payload.bytes), m_survey); break;
        default: break;
        }
    }

    SectionOutcome rewriteStep(TaskContext& ctx, int32_t sectionType, Payload& payload) override
    {
        // Layer 3 takes the raised image (none writes as no image); the
        // feature goes into layer 5 below a top image, or else into layer 6.
        const auto raisedImage = [this](HexIndex hex) { return m_survey.raisedImage[hex].code(); };
        const auto featureImage = [this](HexIndex hex) { return m_survey.featureImage[hex]; };
        const auto topImage = [this](HexIndex hex) { return m_survey.topImage[hex]; };
        const ImageLayer imageLayer(payload.bytes);
        bool written = false;
        switch (sectionType) {
        case Section::BaseLayer: written = raiseGroundImages(imageLayer, m_survey); break;
        case Section::Layer3: written = writeMarkedHexes(imageLayer, m_moves.replaceLayer3, raisedImage); break;
        case Section::Layer5: written = writeMarkedHexes(imageLayer, m_moves.featureToLayer5, featureImage); break;
        case Section::TreeLayer:
            // At most one of the two is marked for a hex.
            written = writeMarkedHexes(imageLayer, m_moves.topToLayer6, topImage);
            written |= writeMarkedHexes(imageLayer, m_moves.featureToLayer6, featureImage);
            break;
        case Section::AttributeRecords:
            written = raiseElevations(mapfile::AttributeLayer(payload.bytes), m_survey, ctx.options.mountWater);
            break;
        case Section::HexCodes:
            written = raiseHexCodes(mapfile::HexCodeLayer(payload.bytes), m_survey, ctx.shared.theatre);
            break;
        }
        return written ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    CragheaverSurvey m_survey;
    LayerMoves m_moves;
};

} // namespace

std::unique_ptr<TerrainTask> makeCragheaver() { return std::make_unique<Cragheaver>(); }

} // namespace rutmire::tasks
