// Speed of the everyday calculations: a full cavity calculation and a 100-sample sweep.
#include "document/headlessCavity.h"

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

// A 20-element cavity: flat end mirrors, curved folding mirrors, a Brewster crystal, a block
// and the distances between them.
HeadlessCavity twentyElements() {
    HeadlessCavity c;
    c.add("Flat Mirror");
    const char* inner[] = {"Curved Mirror", "Thin Lens",      "Brewster Crystal", "Curved Mirror", "Block",
                           "Curved Mirror", "Brewster Plate", "Curved Mirror",    "Thin Lens"};
    const double values[] = {800, 2000, 8, 800, 10, 600, 3, 900, 3000};
    for (int i = 0; i < 9; ++i) {
        c.add("Distance", 120.0 + 10 * i, 1.0);
        const bool lengthBearing = isLengthBearing(inner[i]);
        c.add(inner[i], values[i], lengthBearing ? 1.6 : 4.0);
    }
    c.add("Flat Mirror");
    return c;
}

void BM_calcCavity20(benchmark::State& state) {
    HeadlessCavity c = twentyElements();
    if (!c.model.calcCavity())
        state.SkipWithError("the benchmark cavity is not stable");
    for (auto _ : state)
        benchmark::DoNotOptimize(c.model.calcCavity());
}
BENCHMARK(BM_calcCavity20)->Unit(benchmark::kMicrosecond);

// The beam-data step of calcCavity alone, from the traces of both planes: compare with
// BM_calcCavity20, which includes it.
void BM_beamData20(benchmark::State& state) {
    HeadlessCavity c = twentyElements();
    if (!c.model.calcCavity())
        state.SkipWithError("the benchmark cavity is not stable");
    const cavity& model = c.model;
    const auto traces = model.beamData->traces;
    for (auto _ : state)
        benchmark::DoNotOptimize(cavityBeamData(traces, *model.cavityMatrix, *model.q0, model.wl_mm));
}
BENCHMARK(BM_beamData20)->Unit(benchmark::kMicrosecond);

void BM_stabilitySweep20(benchmark::State& state) {
    HeadlessCavity c = twentyElements();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.model.calcStability(1, 50, 250));
}
BENCHMARK(BM_stabilitySweep20)->Unit(benchmark::kMicrosecond);

void BM_beamsizeSweep20(benchmark::State& state) {
    HeadlessCavity c = twentyElements();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.model.calcBeamsize(19, 1, 50, 250));
}
BENCHMARK(BM_beamsizeSweep20)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orlenz
