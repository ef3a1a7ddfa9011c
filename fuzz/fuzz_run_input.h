// One fuzz input as one whole run: the leading bytes choose the task, its
// options, the seed and the title; the rest is the input map. The run reads
// and writes in memory, and everything a run must always do is checked
// afterwards. Shared by the fuzz target and the replay of its saved crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapfile/container.h"
#include "run/workspace.h"
#include "tasks/task_kind.h"

namespace rutmire::fuzz {

// Byte 0 the task; 1 Chance (0 or 100 when bit 7 is set); 2 Grouping,
// Strict, whether an old output exists and whether the run is checked
// against a fresh workspace (bits 4 and 5 both set); 3 Density; 4 Wind;
// 5 Prefer; 6 and 7 the task's check boxes; 8 the seed; 9 the length of the
// title (0..32) that follows; then the map.
constexpr size_t OptionBytes = 10;
constexpr size_t TitleMaxLength = 32;

struct FuzzRun {
    tasks::TaskKind task = tasks::TaskKind::Axlebreaker;
    tasks::TaskOptions options;
    uint8_t seed = 0;
    bool outputExists = false;
    bool checkAgainstFresh = false;
    std::string title;
    std::vector<uint8_t> map;
};

// Every input decodes to a run with options in their ranges; missing bytes
// read as zero.
FuzzRun decodeFuzzInput(const uint8_t* data, size_t size);
// The bytes that decode to `run` (for the seed corpus); the options must be
// in their ranges and the title at most 32 bytes.
std::vector<uint8_t> encodeFuzzInput(const FuzzRun& run);

// Keeps the program-lifetime workspace between inputs, as the window does.
class FuzzHarness {
public:
    FuzzHarness();

    // Runs `run` in memory and returns what the run did wrong, or an empty
    // string when it behaved:
    //  - the input is never changed;
    //  - a map the container reads whole gives Done, any other map Failed
    //    with a message naming the input, and no exception escapes;
    //  - after Done the output holds the file header and, per section, the
    //    input's bytes as stored or the unpacked payload of the same length,
    //    and the title file holds the title; no temporary file is left;
    //  - after Failed every file is as it was, an old output included;
    //  - only the section types the task owns are ever changed;
    //  - with checkAgainstFresh, the workspace first makes two runs of the
    //    same task at Chance 100, on a map whose every hex holds an image
    //    and every attribute bit, then on a map of empty hexes; after them
    //    the run writes the same files as on a fresh workspace given the same
    //    climate: nothing of one map leaks into the next but the climate.
    std::string check(const FuzzRun& run);

private:
    struct Outcome;
    Outcome runIn(run::Workspace& workspace, const FuzzRun& run);

    std::unique_ptr<run::Workspace> m_workspace;
    mapfile::SectionBuffers m_scanBuffers;
};

} // namespace rutmire::fuzz
