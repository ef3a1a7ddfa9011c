// Every text the main window shows: its captions, the controls' captions and
// hints, the list items, each task's hint and description, and the window's
// own messages (the run's refusals and prompts are the run's, in run/run.h).
// UTF-8 throughout; a carriage return in a message starts a new line. No Qt
// here, so that the presenter and its tests share the words with the window.
#pragma once

#include <array>
#include <string_view>

#ifndef RUTMIRE_VERSION
#define RUTMIRE_VERSION "0.1.0"
#endif

namespace rutmire::window {

// ---- The window and its boxes ------------------------------------------------

// The window's design caption; the task switch replaces it before the window
// is first shown.
inline constexpr const char* DesignCaption = "Vantrel's SP:WAW Rutmire";
// The caption while a task is selected: this, then the task's name.
inline constexpr const char* TaskCaptionPrefix = "Vantrel's SP:WAW Fieldkit ";
inline constexpr const char* DoneMessage = "Done!";
// Put before the seed in the Done box; rutmire-cli run with --seed and that
// number repeats the run.
inline constexpr std::string_view DoneSeedLabel = "Seed: ";
// Put before the reason the Done box has no summary.
inline constexpr std::string_view NotComparedPrefix = "The maps were not compared: ";
// Put before the names in the replace prompt when more than the map itself,
// or the title file alone, would be replaced.
inline constexpr std::string_view ReplacedFilesHeading = "\r\rThese files will be replaced:";
// Put before the reason of a run that ended in an exception.
inline constexpr std::string_view RunFailedPrefix = "The run failed: ";

inline constexpr std::string_view AboutText = "Rutmire " RUTMIRE_VERSION
                                              "\r\rThis program may be freely distributed.\r\r"
                                              "Built by the Rutmire developers in 2026.\r"
                                              "Contact: rutmire@example.org";

inline constexpr std::string_view NoTaskText =
    "An internal error has occurred when changing tasks.\r\r"
    "Please notify rutmire@example.org if this happens more than once.";

inline constexpr const char* WarningBoxTitle = "Warning";
inline constexpr const char* ConfirmBoxTitle = "Confirm";
inline constexpr const char* InformationBoxTitle = "Information";
inline constexpr const char* InputDialogTitle = "Select an input map";
inline constexpr const char* OutputDialogTitle = "Specify an output map";
inline constexpr const char* DataFileFilter = "SP:WaW data files (*.dat)";

// ---- Captions of the controls ("&" marks the accelerator); the task options'
// captions, hints and list items are the option table's (run/task_options.h) --

inline constexpr std::string_view TaskCaption = "Task";
inline constexpr std::string_view InfoCaption = "Info";
inline constexpr std::string_view InputCaption = "Input";
inline constexpr std::string_view OutputCaption = "Output";
inline constexpr std::string_view TitleCaption = "Title";
inline constexpr std::string_view BrowseCaption = "...";
inline constexpr std::string_view AboutCaption = "&About";
inline constexpr std::string_view ProcessCaption = "&Process";
inline constexpr std::string_view ExitCaption = "E&xit";

// ---- Hints of the controls ---------------------------------------------------------

inline constexpr std::string_view InputBrowseHint = "Click to browse for the input file";
inline constexpr std::string_view OutputBrowseHint = "Click to browse for the output file";
inline constexpr std::string_view ExitHint = "Exit";

// ---- Each task's Process hint --------------------------------------------------------

inline constexpr std::string_view AxlebreakerHint = "Convert secondary roads to Axlebreaker";
inline constexpr std::string_view MorassifierHint = "Enhance swamp and marsh";
inline constexpr std::string_view FlintscarHint = "Enhance rough terrain";
inline constexpr std::string_view CragheaverHint = "Raise entire map";
inline constexpr std::string_view SylvanwrightHint = "Adjust tree types";
inline constexpr std::string_view HazemakerHint = "Adjust smoke levels";
inline constexpr std::string_view DaubsterHint = "Adjust mud";

// ---- Each task's description, one line per entry ("" is an empty line) ---------------

inline constexpr std::string_view StrictLine =
    "Check \"Strict\" to employ strict grouping, preventing random solitary hexes.";
inline constexpr std::string_view ChanceLine =
    "Adjust \"Chance\" slider to specify how frequently to make changes (0% = never, 100% = always)";
inline constexpr std::string_view DustLine = "Note that dust is still produced when a vehicle collapses the walls. "
                                             "Also, any trees in the hex will not be displayed.";
inline constexpr std::string_view HazardousLine = "Check \"Hazardous\" to enable vehicles to be immobilised.";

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

inline constexpr std::array<std::string_view, 5> MorassifierText{
    "This will make swamps and marshes much more treacherous for vehicles.",
    "Bocage and walls are added to slow and immobilise vehicles. The underlying swamp or marsh image is duplicated "
    "at tree height, to disguise any collapsed walls.",
    DustLine,
    "",
    ChanceLine,
};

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

inline constexpr std::array<std::string_view, 4> CragheaverText{
    "This will raise an entire map by 30 metres.",
    "By repeatedly raising a map and carving away unwanted hills, you can use this to build mountainous maps.",
    "",
    "Check \"Raise water\" to allow water on high elevations.",
};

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

} // namespace rutmire::window
