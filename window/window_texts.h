// Every text the main window shows: its captions, the controls' captions and
// hints, the list items, each task's hint and description, and the window's
// own messages (the descriptions, shared with the command line, are in
// run/task_descriptions.h; the run's refusals and prompts in run/run.h).
// UTF-8 throughout; a carriage return in a message starts a new line. No Qt
// here, so that the presenter and its tests share the words with the window.
#pragma once

#include <array>
#include <string_view>

#include "run/task_descriptions.h"

#ifndef RUTMIRE_VERSION
#define RUTMIRE_VERSION "0.1.0"
#endif

namespace rutmire::window {

// ---- The window and its boxes ------------------------------------------------

// The confirmation asked before replacing an existing output.
inline constexpr const char* ReplaceQuestion =
    "The specified output file already exists.\r\rAre you sure you want to replace it?";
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
// What a save of the settings left out, said in the Done box (or below a
// failed run's message): a setting whose value cannot be kept ("The setting
// "Input filename" was not saved: ..."), and a save not made at all.
inline constexpr std::string_view SettingNotSavedPrefix = "The setting \"";
inline constexpr std::string_view SettingNotSavedSuffix =
    "\" was not saved: its value holds a line break or a zero byte, which the settings file cannot keep.";
inline constexpr std::string_view SettingsNoHomeNote =
    "The settings were not saved: there is no home folder to keep them in.";
inline constexpr std::string_view SettingsTooLargePrefix = "The settings were not saved: ";
inline constexpr std::string_view SettingsTooLargeSuffix = " would grow larger than 1 MiB.";

inline constexpr std::string_view AboutText =
    "Rutmire " RUTMIRE_VERSION "\r\rThis program may be freely distributed.\r\r"
    "Built by the Rutmire developers in 2026.\r"
    "Contact: rutmire@example.org\r\r"
    "Released under the MIT licence.";

inline constexpr std::string_view NoTaskText = "An internal error has occurred when changing tasks.\r\r"
                                               "Please notify rutmire@example.org if this happens more than once.";

// Process with a seed field that holds no seed.
inline constexpr std::string_view InvalidSeedMessage =
    "The seed must be a whole number from 0 to 18446744073709551615. Please type one, or ask for a new seed.";
// Asked when Process finds that the input's bytes are not those the preview
// was made from, once the preview shows the map as it now is.
inline constexpr std::string_view InputChangedQuestion =
    "The input map has changed on disk since it was previewed. The preview now shows it as it is.\r\r"
    "Do you want to process it?";
// Below the preview's picture before its first preview has been made.
inline constexpr std::string_view PreviewPendingText = "Making the preview...";

inline constexpr const char* WarningBoxTitle = "Warning";
inline constexpr const char* ConfirmBoxTitle = "Confirm";
inline constexpr const char* InformationBoxTitle = "Information";
inline constexpr const char* InputDialogTitle = "Select an input map";
inline constexpr const char* OutputDialogTitle = "Specify an output map";
inline constexpr const char* DataFileFilter = "SP:WaW data files (*.dat)";
// The same filter in its two parts, for dialogs that take them apart.
inline constexpr const char* DataFileFilterName = "SP:WaW data files";
inline constexpr const char* DataFilePattern = "*.dat";
// The output dialog's refusal of a name in a folder that does not exist:
// the prefix, the folder, the suffix.
inline constexpr std::string_view MissingFolderPrefix = "The folder \"";
inline constexpr std::string_view MissingFolderSuffix =
    "\" does not exist. Please specify an output map in an existing folder.";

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
// The preview's, which the design does not have.
inline constexpr std::string_view PreviewCaption = "Preview";
inline constexpr std::string_view SeedCaption = "Seed";
inline constexpr std::string_view NewSeedCaption = "&New seed";

// ---- Hints of the controls ---------------------------------------------------------

inline constexpr std::string_view InputBrowseHint = "Click to browse for the input file";
inline constexpr std::string_view OutputBrowseHint = "Click to browse for the output file";
inline constexpr std::string_view ExitHint = "Exit";
inline constexpr std::string_view PreviewHint = "Show what Process would change, before anything is written";
inline constexpr std::string_view SeedHint =
    "The seed of the random patches: Process writes the map previewed, and rutmire-cli run --seed repeats it";
inline constexpr std::string_view NewSeedHint = "Draw a new seed";

// ---- Each task's Process hint --------------------------------------------------------

inline constexpr std::string_view AxlebreakerHint = "Convert secondary roads to Axlebreaker";
inline constexpr std::string_view MorassifierHint = "Enhance swamp and marsh";
inline constexpr std::string_view FlintscarHint = "Enhance rough terrain";
inline constexpr std::string_view CragheaverHint = "Raise entire map";
inline constexpr std::string_view SylvanwrightHint = "Adjust tree types";
inline constexpr std::string_view HazemakerHint = "Adjust smoke levels";
inline constexpr std::string_view DaubsterHint = "Adjust mud";

// ---- Each task's description: the command line shows it too, so it lives in
// run/task_descriptions.h --------------------------------------------------------------

using run::AxlebreakerText;
using run::CragheaverText;
using run::DaubsterText;
using run::FlintscarText;
using run::HazemakerText;
using run::MorassifierText;
using run::SylvanwrightText;

} // namespace rutmire::window
