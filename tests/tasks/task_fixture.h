// A task's world in a test: the masks, the random source, the options, the
// shared survey and the payloads, without a run or a file.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "tasks/task.h"

namespace rutmire::tasks {

// Outcomes by name in the tests' failure messages.
inline void PrintTo(SectionOutcome outcome, std::ostream* out)
{
    switch (outcome) {
    case SectionOutcome::Untouched: *out << "Untouched"; return;
    case SectionOutcome::Changed: *out << "Changed"; return;
    case SectionOutcome::TooShort: *out << "TooShort"; return;
    }
    *out << "SectionOutcome(" << static_cast<int>(outcome) << ")";
}

} // namespace rutmire::tasks

namespace rutmire::tasks::testing {

struct TaskFixture {
    TaskFixture() : masks(std::make_unique<hexgrid::MaskSet>()), shared(std::make_unique<SharedSurvey>()) {}

    TaskContext context() { return TaskContext{*masks, random, options, *shared}; }

    // Marks exactly the listed hexes in mask `number`.
    void selectOnly(int number, std::initializer_list<int> hexes)
    {
        masks->masks[number].fill(0);
        for (const int h : hexes)
            masks->masks[number][h] = 1;
    }
    void selectAll(int number) { masks->masks[number].fill(1); }
    void selectNone()
    {
        for (auto& m : masks->masks)
            m.fill(0);
    }

    std::unique_ptr<hexgrid::MaskSet> masks;
    hexgrid::RandomSource random{1};
    TaskOptions options;
    std::unique_ptr<SharedSurvey> shared;
};

inline Payload payloadOf(std::vector<uint8_t>& bytes)
{
    return Payload{bytes.data(), static_cast<int32_t>(bytes.size())};
}

} // namespace rutmire::tasks::testing
