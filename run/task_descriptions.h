// Each task's description, as the window's Info box and the command line's
// help for the task show it: one line per entry ("" is an empty line), UTF-8.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "tasks/task_kind.h"

namespace rutmire::run {

// Shared by the Axlebreaker, Sylvanwright, Hazemaker and Daubster texts, so a change of wording
// here shows in all four.
inline constexpr std::string_view StrictLine =
    "Check \"Strict\" to employ strict grouping, preventing random solitary hexes.";
// Used by every task's text except Cragheaver's. The wording has to fit them all; Sylvanwright
// adds its own sentence on what the slider means for the preferred tree type.
inline constexpr std::string_view ChanceLine =
    "Adjust \"Chance\" slider to specify how frequently to make changes (0% = never, 100% = always)";
// Used by the two texts that speak of added walls, Morassifier and Flintscar. The literals are
// joined into one entry, so the space before the first closing quote is what separates the two
// sentences.
inline constexpr std::string_view DustLine = "Note that dust is still produced when a vehicle collapses the walls. "
                                             "Also, any trees in the hex will not be displayed.";
// Shared by the Flintscar and Sylvanwright texts.
inline constexpr std::string_view HazardousLine = "Check \"Hazardous\" to enable vehicles to be immobilised.";

// The size in each table's type must match its entries. One entry too many does not compile, but
// one too few leaves an empty view at the end, which shows as an extra empty line. A comma lost
// between two literals does the same: it joins them and leaves the table one entry short.
inline constexpr std::array<std::string_view, 10> AxlebreakerText{
    "This will remove the \"secondary road\" attribute and optionally add the \"mud\" and/or \"trail\" attributes.",
    "Another option can add the \"rough\" attribute to neighbouring clear hexes. All of this is done without "
    "changing the images.",
    "This allows you to have roads that are difficult to traverse. They will appear on the map, but will actually "
    "be clear terrain or mud. The rough edges and trail can help prevent the AI from taking shortcuts.",
    "",
    "Check \"Add mud\" to add mud attributes.",
    "Check \"Add trial\" to add trail attributes.",
    "Check \"Make neighbours invisible rough\" to add rough attributes to neighbouring hexes.",
    StrictLine,
    ChanceLine,
    "Adjust \"Grouping\" slider to specify random bad road placement (1 = many small patches, 4 = few large "
    "patches).",
};

// The text names no check box, so the part after the empty line consists of the shared slider line
// alone.
inline constexpr std::array<std::string_view, 5> MorassifierText{
    "This will make swamps and marshes much more treacherous for vehicles.",
    "Bocage and walls are added to slow and immobilise vehicles. The underlying swamp or marsh image is duplicated "
    "at tree height, to disguise any collapsed walls.",
    DustLine,
    "",
    ChanceLine,
};

// The "Impassable" line is written out here and not shared, because it names rough terrain;
// Sylvanwright has its own for trees.
inline constexpr std::array<std::string_view, 8> FlintscarText{
    "This will make rough terrain more difficult and treacherous for vehicles. Optionally, rough hexes may be made "
    "impassable.",
    "Also optionally, walls can be added to immobilise vehicles. In this case, the underlying rough image is "
    "duplicated at tree height, to disguise any collapsed walls.",
    DustLine,
    "Note also that the hazardous changes will not be applied to rough terrain with other features (streams, "
    "buildings, roads, etc...)",
    "",
    HazardousLine,
    "Check \"Impassable\" to make rough impassable.",
    ChanceLine,
};

// The one table without a shared line, as its text mentions neither grouping nor a chance.
inline constexpr std::array<std::string_view, 4> CragheaverText{
    "This will raise an entire map by 30 metres.",
    "By repeatedly raising a map and carving away unwanted hills, you can use this to build mountainous maps.",
    "",
    "Check \"Raise water\" to allow water on high elevations.",
};

// The empty entry divides the explanation above from the lines on the single controls below. The
// grouping line is worded for trees; the other tables that have one word it for their own patches
// or clouds.
inline constexpr std::array<std::string_view, 14> SylvanwrightText{
    "This will change the appearance of trees, their density, and their ability to stop or immobilise vehicles. "
    "Trees can also be added or removed.",
    "When make hazardous or impassable trees, or changing the density of trees, the grouping options are not used.",
    "When the preferred tree type is \"Coniferous\" or \"Deciduous\", all summer and winter tree images will be "
    "randomly changed. The Chance slider specifies what percentage are to be of the chosen type. Jungle/desert "
    "trees are not changed.",
    "When changing the density of trees, it would probably be best to use values between about 10 (light woods) "
    "and 50 (heavy woods).",
    "",
    "Check \"Add trees\" to add trees to clear/mixed terrain.",
    "Check \"Remove trees\" to remove trees.",
    "Check \"Change density\" to enable changes to the density of trees.",
    HazardousLine,
    "Check \"Impassable\" to make trees impassable.",
    StrictLine,
    ChanceLine,
    "Adjust \"Grouping\" slider to specify random tree selection (1 = many small patches, 4 = few large patches).",
    "Adjust \"Prefer\" selection to change tree images to a particular type.",
};

// Literals without a comma between them form one entry, so the 13 counts entries and not source
// lines.
inline constexpr std::array<std::string_view, 13> HazemakerText{
    "This will add or remove smoke, which can be handy for simulating a foggy battlefield.",
    "The option for extra smoke will only apply when smoke is being added.",
    "It is perfectly valid to \"Add\", \"Extra\" and \"Remove\" at the same time, but note that the grouping used "
    "for removing smoke, will be less than specified.",
    "Changing the wind direction will only affect scenarios, not maps.",
    "",
    "Check \"Add smoke\" to add smoke.",
    "Check \"Extra smoke\" to use more smoke when adding, for a more varied result.",
    "Check \"Remove smoke\" to remove smoke.",
    StrictLine,
    ChanceLine,
    "Adjust \"Density\" slider to specify how effective the changes are (0% = light, 100% = heavy)",
    "Adjust \"Grouping\" slider to specify smoke placement (1 = many small clouds, 4 = few large clouds).",
    "Adjust \"Wind from\" selection to specify how smoke drifts.",
};

// Both the add and the remove line belong to this one task, and the shared lines after them apply
// to either.
inline constexpr std::array<std::string_view, 7> DaubsterText{
    "This will add or remove mud, without changing the terrain graphics. Using this can produce brown, clear "
    "terrain, as well as green, muddy terrain.",
    "",
    "Check \"Add mud\" to add patches of invisible mud.",
    "Check \"Remove mud\" to remove mud attributes.",
    StrictLine,
    ChanceLine,
    "Adjust \"Grouping\" slider to specify mud placement (1 = many small patches, 4 = few large patches).",
};

// The description of `kind`.
constexpr std::span<const std::string_view> taskDescription(tasks::TaskKind kind)
{
    using tasks::TaskKind;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a task kind is added. The tables have static storage, so the returned span stays valid
    // for the whole run of the program and the caller need not copy it.
    switch (kind) {
    case TaskKind::Axlebreaker: return AxlebreakerText;
    case TaskKind::Morassifier: return MorassifierText;
    case TaskKind::Flintscar: return FlintscarText;
    case TaskKind::Cragheaver: return CragheaverText;
    case TaskKind::Sylvanwright: return SylvanwrightText;
    case TaskKind::Hazemaker: return HazemakerText;
    case TaskKind::Daubster: return DaubsterText;
    }
    // Reached only when the value matches none of the cases, such as a number cast to TaskKind.
    // The empty span lets a caller loop over it and show nothing.
    return {};
}

} // namespace rutmire::run
