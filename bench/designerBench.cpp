// Speed of the designer: a Z-fold cavity of nine elements with four varying elements of 50 values
// each (6.25 million combinations), searched with the first "Stability" row alone and with a
// waist condition on the crystal and a beam-size condition on an end mirror; and the solutions
// table of the stability-only search (1.3 million rows) built and sorted.

#include "designer/designSearch.h"
#include "designer/solutionsTable.h"
#include "optics/headlessCavity.h"

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

// Flat end mirrors, folding mirrors of R = 100 mm at 10 degrees around a 5 mm Brewster crystal.
DesignRequest zFoldRequest(std::vector<DesignCondition> conditions, KeepRule keep) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 600.0, 1.0);
    c.add("Curved Mirror", 100.0, 10.0);
    c.add("Distance", 52.0, 1.0);
    c.add("Brewster Crystal", 5.0, 1.76);
    c.add("Distance", 52.0, 1.0);
    c.add("Curved Mirror", 100.0, 10.0);
    c.add("Distance", 800.0, 1.0);
    c.add("Flat Mirror");
    c.model.calcCavity();

    DesignRequest request;
    request.elements = designerElements(c.model);
    const auto vary = [&request](int order, double start, double end) {
        request.elements[static_cast<std::size_t>(order)].start = start;
        request.elements[static_cast<std::size_t>(order)].end = end;
        request.elements[static_cast<std::size_t>(order)].count = 50.0;
    };
    vary(1, 300.0, 900.0);
    vary(3, 45.0, 60.0);
    vary(5, 45.0, 60.0);
    vary(7, 500.0, 1100.0);
    request.conditions = std::move(conditions);
    request.wl_mm = c.model.wl_mm;
    request.keep = keep;
    return request;
}

const DesignCondition firstRow{"Stability", 0.0, 1.0, std::nullopt};
const std::vector<DesignCondition> beamConditions = {
    firstRow, {"Waist", 10.0, 60.0, 4}, {"w(element)", 100.0, 1000.0, 8}};

// The benchmark's argument is the number of threads.
void runSearch(benchmark::State& state, DesignRequest request) {
    request.threads = static_cast<int>(state.range(0));
    std::size_t kept = 0;
    for (auto _ : state)
        kept = calcSolutions(request).size();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(*combinationCount(request)));
    state.counters["kept"] = static_cast<double>(kept);
}

// Counts the rows and lets the search reuse their room, as a sink that writes them out does.
class CountedRows : public RowSink {
public:
    bool take(RowBlock& block) override {
        rows += block.size();
        return true;
    }
    std::size_t rows = 0;
};

// The search alone, its rows handed over block by block and not kept.
void runStreamedSearch(benchmark::State& state, DesignRequest request) {
    request.threads = static_cast<int>(state.range(0));
    std::size_t kept = 0;
    for (auto _ : state) {
        CountedRows sink;
        calcSolutions(request, sink);
        kept = sink.rows;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(*combinationCount(request)));
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_designStabilityStreamed(benchmark::State& state) {
    runStreamedSearch(state, zFoldRequest({firstRow}, KeepRule::EveryAnswer));
}
BENCHMARK(BM_designStabilityStreamed)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_designWaistAndBeamSizeStreamed(benchmark::State& state) {
    runStreamedSearch(state, zFoldRequest(beamConditions, KeepRule::EveryAnswer));
}
BENCHMARK(BM_designWaistAndBeamSizeStreamed)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_designStability(benchmark::State& state) {
    runSearch(state, zFoldRequest({firstRow}, KeepRule::AnyAnswer));
}
BENCHMARK(BM_designStability)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every condition evaluated for every stable combination, as the search's own rule keeps them.
void BM_designWaistAndBeamSize(benchmark::State& state) {
    runSearch(state, zFoldRequest(beamConditions, KeepRule::AnyAnswer));
}
BENCHMARK(BM_designWaistAndBeamSize)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the rows the table shows: evaluation stops at the first condition not met.
void BM_designWaistAndBeamSizeEveryAnswer(benchmark::State& state) {
    runSearch(state, zFoldRequest(beamConditions, KeepRule::EveryAnswer));
}
BENCHMARK(BM_designWaistAndBeamSizeEveryAnswer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stability-only search keeps about 1.3 million rows.
const DesignSolutions& manyRows() {
    static const DesignSolutions solutions = calcSolutions(zFoldRequest({firstRow}, KeepRule::EveryAnswer));
    return solutions;
}

void BM_solutionsTableBuild(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        DesignSolutions solutions = manyRows();
        state.ResumeTiming();
        SolutionsTable table(std::move(solutions));
        benchmark::DoNotOptimize(table.cellText(0, 0));
    }
    state.counters["rows"] = static_cast<double>(manyRows().size());
}
BENCHMARK(BM_solutionsTableBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument is the column sorted by: an element value or a stability.
void BM_solutionsTableSort(benchmark::State& state) {
    SolutionsTable table(manyRows());
    bool ascending = false;
    for (auto _ : state) {
        table.sortByColumn(static_cast<int>(state.range(0)), ascending);
        ascending = !ascending;
    }
    state.counters["rows"] = static_cast<double>(table.rowCount());
}
BENCHMARK(BM_solutionsTableSort)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace orlenz
