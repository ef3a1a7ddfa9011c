// The one shared random source: a small generator of our own (xoshiro256**
// seeded through SplitMix64) with our own mapping to ranges, so one seed gives
// the same numbers with every compiler and standard library; and the seeds it
// starts from: the clock's, and those of the maps of a batch.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace rutmire::hexgrid {

// SplitMix64's step and finaliser: advances `state` and returns its next
// output.
constexpr uint64_t splitMix64(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The seed of map `index` (0 for the first) of a batch begun with `seed`:
// SplitMix64 over the pair, so that neighbouring maps and neighbouring seeds
// get unrelated seeds. A batch run again with its seed gives the same maps,
// and any map of it can be run again alone with the seed printed for it, so
// these numbers must never change.
constexpr uint64_t batchSeed(uint64_t seed, size_t index)
{
    uint64_t state = seed + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(index);
    return splitMix64(state);
}

// A seed for a run given none: the clock in nanoseconds, printed with the
// run so that it can be repeated.
inline uint64_t seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 0) { reseed(seed); }

    void reseed(uint64_t seed)
    {
        uint64_t x = seed;
        for (uint64_t& word : m_state)
            word = splitMix64(x);
    }

    uint64_t next64()
    {
        const uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // A uniform integer 0..n-1, for n >= 1 (multiply-shift with rejection).
    int32_t RandomInt(int32_t n)
    {
        const auto range = static_cast<uint32_t>(n);
        uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(next64() >> 32)) * range;
        auto low = static_cast<uint32_t>(m);
        if (low < range) {
            const uint32_t threshold = static_cast<uint32_t>(-range) % range;
            while (low < threshold) {
                m = static_cast<uint64_t>(static_cast<uint32_t>(next64() >> 32)) * range;
                low = static_cast<uint32_t>(m);
            }
        }
        return static_cast<int32_t>(m >> 32);
    }

    // A uniform real r with 0 <= r < 1: the top 53 bits times 2^-53.
    double RandomReal() { return static_cast<double>(next64() >> 11) * 0x1.0p-53; }

    friend bool operator==(const RandomSource&, const RandomSource&) = default;

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t m_state[4];
};

} // namespace rutmire::hexgrid
