// Speed of the maps on the nine-element Z-fold: 400 x 400 points of a distance against the fold
// angle of a curved mirror, the stability of the worse plane and the larger beam radius at the
// Brewster crystal. The argument is the number of threads.

#include "designer/parameterMap.h"
#include "zFold.h"

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

MapRequest zFoldMap(MapQuantity quantity, int threads) {
    HeadlessCavity c;
    addZFold(c);
    c.model.basicSetup();
    const MapSettings settings{{3, EntryField::entry1, 45.0, 60.0, 400},
                               {2, EntryField::entry2, 0.0, 20.0, 400},
                               quantity,
                               MapPlane::Both,
                               4};
    MapRequest request = mapRequest(c.model, settings);
    request.threads = threads;
    return request;
}

void runMap(benchmark::State& state, MapQuantity quantity) {
    const MapRequest request = zFoldMap(quantity, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(calcMap(request));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 400 * 400);
}

void BM_stabilityMap400(benchmark::State& state) {
    runMap(state, MapQuantity::Stability);
}
BENCHMARK(BM_stabilityMap400)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_beamRadiusMap400(benchmark::State& state) {
    runMap(state, MapQuantity::BeamRadius);
}
BENCHMARK(BM_beamRadiusMap400)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace orlenz
