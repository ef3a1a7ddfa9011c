// Drawing the six selection masks, as every run does before it opens a file.
#include "hexgrid/selection_mask.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace rutmire::hexgrid;

void BM_BuildMaskSet(benchmark::State& state)
{
    const int chance = static_cast<int>(state.range(0));
    const bool strict = state.range(1) != 0;
    auto set = std::make_unique<MaskSet>();
    uint64_t seed = 1;
    for (auto _ : state) {
        RandomSource random(seed++);
        BuildMaskSet(*set, chance, strict, random);
        benchmark::DoNotOptimize(set->masks[5][12000]);
        benchmark::ClobberMemory();
    }
    state.SetLabel(strict ? "Strict" : "not Strict");
}

BENCHMARK(BM_BuildMaskSet)
    ->ArgNames({"chance", "strict"})
    ->ArgsProduct({{10, 50, 99}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
