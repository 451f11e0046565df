// Speed of the mode-matching solver: an astigmatic input beam into a two-mirror cavity through a
// curved mirror on a 6.35 mm substrate, two lens slots from a catalogue of 50 stock focal lengths
// each, positions over 500 mm; the best ten arrangements.

#include "designer/matchingSolver.h"
#include "document/headlessCavity.h"

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

std::vector<double> stockFocalLengths() {
    std::vector<double> catalogue;
    for (const double f : {-300.0, -250.0, -200.0, -150.0, -125.0, -100.0, -75.0, -60.0, -50.0, -40.0})
        catalogue.push_back(f);
    for (int i = 0; catalogue.size() < 50; ++i)
        catalogue.push_back(25.0 + 25.0 * i);
    return catalogue;
}

MatchingRequest benchRequest(int threads) {
    HeadlessCavity c;
    c.model.wl_mm = 0.001064;
    c.add("Curved Mirror", 100.0, 0.0);
    c.add("Distance", 80.0, 1.0);
    c.add("Flat Mirror");
    c.model.calcCavity();

    MatchingSetup setup;
    setup.input = {InputPlane{0.8, -100.0, 1.0}, InputPlane{0.5, -60.0, 1.0}};
    setup.end = EntranceMirror::First;
    setup.substrate = {6.35, 1.45};
    setup.span = 500.0;
    setup.lensSlots = {LensSlot{stockFocalLengths(), 0.0, 500.0}, LensSlot{stockFocalLengths(), 0.0, 500.0}};
    MatchingRequest request{*matchingProblem(setup, c.model).problem, 10, threads};
    return request;
}

// The argument is the number of threads (0: one per core).
void BM_MatchingTwoSlots(benchmark::State& state) {
    const MatchingRequest request = benchRequest(static_cast<int>(state.range(0)));
    double best = 0.0;
    for (auto _ : state) {
        const MatchingSolutions solutions = solveMatching(request);
        if (solutions.arrangements.empty())
            state.SkipWithError("no arrangement");
        else
            best = solutions.arrangements.front().coupling.total;
        benchmark::DoNotOptimize(best);
    }
    state.counters["best_coupling"] = best;
}
BENCHMARK(BM_MatchingTwoSlots)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace orlenz
