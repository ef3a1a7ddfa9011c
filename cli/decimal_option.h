// The numbers of the command line's options: decimal digits only, in range.
#pragma once

#include <cstdint>

#include <CLI/CLI.hpp>

namespace rutmire::cli {

// For every numeric option: the value must be written in decimal digits and
// lie in lowest..highest. "050" is fifty, although CLI11 alone would read it
// as octal forty ("0x10" as sixteen): the value is handed on without leading
// zeros. Anything else (a sign, "0x10", "1e3", a number past the range) is a
// usage error naming the option.
CLI::Validator decimalIn(uint64_t lowest, uint64_t highest);

} // namespace rutmire::cli
