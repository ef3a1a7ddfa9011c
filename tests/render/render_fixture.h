// What the renderer's tests share: the maps built in memory
// (support/map_draft.h), a colour as a failing test prints it, and a folder
// of files of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "mapgen/map_generator.h"
#include "render/hex_look.h"
#include "support/map_draft.h"
#include "support/temp_folder.h"

namespace rutmire::render {

inline std::ostream& operator<<(std::ostream& out, Rgb c)
{
    return out << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

namespace testing {

using rutmire::testing::asString;
using rutmire::testing::generatedDraft;
using rutmire::testing::MapDraft;

// The shared temporary folder, with the pictures' tests' own ways of asking.
class TempFolder : public rutmire::testing::TempFolder {
public:
    TempFolder() : rutmire::testing::TempFolder("rutmire-render") {}
    std::filesystem::path file(const std::string& name) const { return path() / name; }
    size_t entries() const { return listing().size(); }
};

} // namespace testing
} // namespace rutmire::render
