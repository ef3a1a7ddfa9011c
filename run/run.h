// The processing run: one task over one map, from the name check to the
// title file. It knows no window; the caller answers the replace prompt and
// lets its window process pending messages through callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "file_access.h"
#include "input_digest.h"
#include "workspace.h"
#include "platform/map_name.h"
#include "tasks/task.h"

namespace rutmire::run {

struct RunRequest {
    // Made once where the names enter; each knows its path and title file.
    platform::MapName inputName;
    platform::MapName outputName;
    std::string title; // UTF-8; at most 199 bytes of its code page form are kept
    tasks::TaskKind task = tasks::TaskKind::Axlebreaker;
    tasks::TaskOptions options;
    // Reseeds the workspace's random source just before the masks are drawn;
    // without it the run draws on from where the source stands.
    std::optional<uint64_t> seed;
    // The input's bytes as the caller showed the designer a run of them (the
    // window's preview). A run that reads other bytes writes nothing and
    // returns InputChanged; without it the bytes are not compared.
    std::optional<InputDigest> expectedInput;
};

// Looks at the sections of the rewrite pass, unpacked, as they are read and
// as they are written: what a caller needs to tell what the run changed
// without reading both maps again.
class SectionWatcher {
public:
    virtual ~SectionWatcher() = default;
    // Whether sections of this type are shown; these are unpacked even where
    // the task does not look into them.
    virtual bool watches(int32_t sectionType) const = 0;
    // The section's payload as read, before the task may change it.
    virtual void read(int32_t sectionType, std::span<const uint8_t> payload) = 0;
    // The same section's payload as written: the bytes above again where the
    // task left the section as stored.
    virtual void written(int32_t sectionType, std::span<const uint8_t> payload) = 0;
};

struct RunCallbacks {
    // Called once per section of each pass and during the mask build.
    std::function<void()> processMessages;
    // Asked when the output or its title file exists, with the names of
    // those that do (the map first); true replaces them. Without a callback
    // nothing is replaced.
    std::function<bool(const std::vector<std::string>& existingNames)> confirmReplace;
    // Shown the sections of the rewrite pass it watches; none without it.
    SectionWatcher* sections = nullptr;
};

enum class RunStatus {
    Done,         // the new map and its title file were written
    Refused,      // the names were refused; nothing was touched
    Cancelled,    // the replace prompt was answered No; nothing was touched
    Failed,       // nothing was written; an existing output is as it was
    InputChanged, // the input is not the bytes of request.expectedInput; nothing was touched
};

struct SectionReport {
    int number = 0; // 1 for the first section
    int32_t sectionType = 0;
    int32_t storedLength = 0;
    bool changed = false;  // written unpacked
    bool tooShort = false; // shorter than its layout: the task passed it through
};

// A run reports each of the first sections it wrote; past these it only
// counts, so that a file of many tiny sections costs no more memory than a map.
inline constexpr size_t MaxSectionReports = 1000;

struct RunResult {
    RunStatus status = RunStatus::Failed;
    std::string message; // why it was refused or failed
    // Cancelled: the files that exist and would have been replaced. Failed:
    // the output map when it appeared while the run wrote (it then stays).
    std::vector<std::string> existingNames;
    // The first MaxSectionReports sections written, in file order, and how
    // many were written, changed and passed through for being too short.
    std::vector<SectionReport> sections;
    int64_t sectionCount = 0;
    int64_t changedSectionCount = 0;
    int64_t tooShortSectionCount = 0;
    std::vector<std::string> notes; // things the designer should know
    std::string theatre;            // as detected by this run, or empty
    bool surveyed = false;          // the task surveyed the map first
    bool titleWritten = false;
};

// The warning shown when input and output name one file.
inline constexpr const char* SameFileMessage =
    "Overwriting the original file is not supported. Please specify a different output file.";
// Refusals before a run starts.
inline constexpr const char* NoInputMessage = "No input file is named. Please specify an input file.";
inline constexpr const char* NoOutputMessage = "No output file is named. Please specify an output file.";

RunResult ProcessRun(Workspace& workspace, const RunRequest& request, const RunCallbacks& callbacks,
                     FileAccess& files = localFiles());

} // namespace rutmire::run
