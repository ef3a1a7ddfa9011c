// What a caller keeps of the input bytes it showed the designer a run of (the
// window's preview), so that a later run can tell whether it reads the same
// bytes: their length and a 64-bit hash of them. It is made to notice a map
// saved again under the same name, with the same size and time stamp, not to
// withstand a forgery.
#pragma once

#include <cstdint>
#include <span>

namespace rutmire::run {

struct InputDigest {
    uint64_t length = 0;
    uint64_t hash = 0;

    bool operator==(const InputDigest&) const = default;
};

InputDigest digestOf(std::span<const uint8_t> bytes);

} // namespace rutmire::run
