// The digest that tells whether a run reads the bytes a preview was made
// from: any change of a bit or of the length changes it.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "run/input_digest.h"

namespace rutmire::run {
namespace {

std::vector<uint8_t> patterned(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

TEST(InputDigest, TheSameBytesGiveTheSameDigestAndTheLength)
{
    const std::vector<uint8_t> bytes = patterned(1000);
    const std::vector<uint8_t> copy = bytes;
    EXPECT_EQ(digestOf(bytes), digestOf(copy));
    EXPECT_EQ(digestOf(bytes).length, 1000u);
    EXPECT_EQ(digestOf({}).length, 0u);
}

// Every bit of each length up to past the four lanes' stripe and its tails,
// flipped alone: each gives a digest of its own, and none the unchanged one's.
TEST(InputDigest, EverySingleBitFlippedGivesADigestOfItsOwn)
{
    for (const size_t length : {1u, 7u, 8u, 31u, 32u, 33u, 71u, 200u}) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> bytes = patterned(length);
        std::set<std::pair<uint64_t, uint64_t>> seen{{digestOf(bytes).length, digestOf(bytes).hash}};
        for (size_t bit = 0; bit < 8 * length; ++bit) {
            std::vector<uint8_t> flipped = bytes;
            flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            const InputDigest digest = digestOf(flipped);
            EXPECT_TRUE(seen.insert({digest.length, digest.hash}).second) << "bit " << bit;
        }
    }
}

// Zero bytes added at the end change the hash itself, not the length alone;
// so do two bytes swapped.
TEST(InputDigest, TrailingZerosAndSwappedBytesChangeTheHash)
{
    std::set<uint64_t> hashes;
    for (size_t length = 0; length <= 100; ++length)
        EXPECT_TRUE(hashes.insert(digestOf(std::vector<uint8_t>(length, 0)).hash).second) << length;

    const std::vector<uint8_t> bytes = patterned(64);
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        std::vector<uint8_t> swapped = bytes;
        std::swap(swapped[i], swapped[i + 1]);
        EXPECT_NE(digestOf(swapped).hash, digestOf(bytes).hash) << i;
    }
}

} // namespace
} // namespace rutmire::run
