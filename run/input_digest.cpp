// The hash reads the bytes as little-endian 64-bit words in four lanes of 32
// bytes, each word multiplied into its lane and rotated (four lanes, so that
// the multiplications of one stripe do not wait on each other); the lanes are
// folded together, the remaining words and bytes mixed in one by one, and the
// length and a final avalanche make every input bit reach every output bit.
#include "input_digest.h"

namespace rutmire::run {

namespace {

// Odd 64-bit constants with well-spread bits (the golden ratio's fraction
// and its like), as multiplicative hashes use them.
constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t Prime3 = 0x165667B19E3779F9ull;
constexpr uint64_t Prime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t Prime5 = 0x27D4EB2F165667C5ull;

constexpr uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian whatever the machine, so a digest means one thing everywhere
// (compilers make the shifts one load).
uint64_t word(const uint8_t* p)
{
    return static_cast<uint64_t>(p[0]) | (static_cast<uint64_t>(p[1]) << 8) | (static_cast<uint64_t>(p[2]) << 16) |
           (static_cast<uint64_t>(p[3]) << 24) | (static_cast<uint64_t>(p[4]) << 32) |
           (static_cast<uint64_t>(p[5]) << 40) | (static_cast<uint64_t>(p[6]) << 48) |
           (static_cast<uint64_t>(p[7]) << 56);
}

constexpr uint64_t round(uint64_t lane, uint64_t input) { return rotl(lane + input * Prime2, 31) * Prime1; }

constexpr uint64_t fold(uint64_t hash, uint64_t lane) { return (hash ^ round(0, lane)) * Prime1 + Prime4; }

} // namespace

InputDigest digestOf(std::span<const uint8_t> bytes)
{
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();
    uint64_t hash = 0;
    if (bytes.size() >= 32) {
        uint64_t lanes[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
        for (; end - p >= 32; p += 32)
            for (int i = 0; i < 4; ++i)
                lanes[i] = round(lanes[i], word(p + 8 * i));
        hash = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
        for (const uint64_t lane : lanes)
            hash = fold(hash, lane);
    } else {
        hash = Prime5;
    }
    hash += static_cast<uint64_t>(bytes.size());
    for (; end - p >= 8; p += 8)
        hash = rotl(hash ^ round(0, word(p)), 27) * Prime1 + Prime4;
    for (; p < end; ++p)
        hash = rotl(hash ^ (*p * Prime5), 11) * Prime1;
    // The avalanche: each bit of the state moves every bit of the result.
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    hash ^= hash >> 32;
    return {static_cast<uint64_t>(bytes.size()), hash};
}

} // namespace rutmire::run
