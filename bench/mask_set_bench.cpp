// Drawing the six selection masks, as every run does before it opens a file,
// beside a bare loop of as many numbers from the random source as the build
// draws, so that the build's time reads on any machine as a multiple of the
// draws alone.
#include "hexgrid/selection_mask.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace rutmire::hexgrid;

constexpr uint64_t FirstSeed = 1;
constexpr int SeedsCounted = 16;

// How many numbers a build draws from the random source, on average over a
// few seeds: the source is stepped from where it started until it stands
// where the build left it.
double drawsPerBuild(int chance, bool strict)
{
    auto set = std::make_unique<MaskSet>();
    uint64_t total = 0;
    for (int s = 0; s < SeedsCounted; ++s) {
        RandomSource random(FirstSeed + static_cast<uint64_t>(s));
        RandomSource counter = random;
        BuildMaskSet(*set, chance, strict, random);
        while (!(counter == random)) {
            counter.next64();
            ++total;
        }
    }
    return static_cast<double>(total) / SeedsCounted;
}

void BM_BuildMaskSet(benchmark::State& state)
{
    const int chance = static_cast<int>(state.range(0));
    const bool strict = state.range(1) != 0;
    auto set = std::make_unique<MaskSet>();
    uint64_t seed = FirstSeed;
    for (auto _ : state) {
        RandomSource random(seed);
        seed = FirstSeed + (seed - FirstSeed + 1) % SeedsCounted;
        BuildMaskSet(*set, chance, strict, random);
        benchmark::DoNotOptimize(set->masks[5][12000]);
        benchmark::ClobberMemory();
    }
    state.counters["draws"] = drawsPerBuild(chance, strict);
    state.SetLabel(strict ? "Strict" : "not Strict");
}

// The same number of draws as the build makes, and nothing else.
void BM_BareDraws(benchmark::State& state)
{
    const int chance = static_cast<int>(state.range(0));
    const bool strict = state.range(1) != 0;
    const auto draws = static_cast<uint64_t>(drawsPerBuild(chance, strict));
    RandomSource random(FirstSeed);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint64_t i = 0; i < draws; ++i)
            sum += random.next64();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = static_cast<double>(draws);
    state.SetLabel(strict ? "Strict" : "not Strict");
}

// A run draws the masks only as far as its task consults them: the build
// at Chance 50 with Strict, stopped after 1 to 6 masks.
void BM_BuildMaskSetPrefix(benchmark::State& state)
{
    const int drawn = static_cast<int>(state.range(0));
    auto set = std::make_unique<MaskSet>();
    uint64_t seed = FirstSeed;
    for (auto _ : state) {
        RandomSource random(seed);
        seed = FirstSeed + (seed - FirstSeed + 1) % SeedsCounted;
        BuildMaskSet(*set, 50, true, random, {}, drawn);
        benchmark::DoNotOptimize(set->masks[0][12000]);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_BuildMaskSetPrefix)->ArgName("drawn")->DenseRange(1, MaskCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildMaskSet)
    ->ArgNames({"chance", "strict"})
    ->ArgsProduct({{10, 50, 99}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareDraws)
    ->ArgNames({"chance", "strict"})
    ->ArgsProduct({{10, 50, 99}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
