// Speed of the designer on a Z-fold cavity of nine elements with four varying distances:
// - the search with the first "Stability" row alone and with a waist condition on the crystal and
//   a beam-size condition on an end mirror (50 values each: 6.25 million combinations), its rows
//   kept in memory or handed over block by block as orlenz-cli writes them;
// - the CSV text of kept rows, and the memory a solutions table takes per row;
// - the solutions table of the stability-only search (1.3 million rows) built and sorted;
// - orlenz-cli design run as a user runs it, writing its CSV to /dev/null, for the same searches
//   and for 100 values per distance (10^8 combinations).
// - what varying a parameter costs: the fold angles tied to one parameter "theta" (both mirrors
//   "=theta"), searched with three distances (50 values each, theta the slowest axis) and alone
//   (theta the fastest axis, 100,000 values), against the same searches varying one mirror's
//   angle as its row's entry.
// The argument of the search benchmarks is the number of threads; their "faults" counter is the
// page faults per search (first touches of fresh memory).

#include "designer/designSearch.h"
#include "designer/solutionsCsv.h"
#include "designer/solutionsTable.h"
#include "document/cavityJson.h"
#include "zFold.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>

namespace orlenz {
namespace {

// The ranges of the four distances, each with `count` values.
struct Range {
    int order;
    double start, end;
};
const Range ranges[] = {{1, 300.0, 900.0}, {3, 45.0, 60.0}, {5, 45.0, 60.0}, {7, 500.0, 1100.0}};

DesignRequest zFoldRequest(std::vector<DesignCondition> conditions, KeepRule keep, int count = 50) {
    HeadlessCavity c;
    addZFold(c);
    c.model.calcCavity();

    DesignRequest request;
    request.elements = designerElements(c.model);
    for (const Range& range : ranges) {
        DesignerElement& element = request.elements[static_cast<std::size_t>(range.order)];
        element.start = range.start;
        element.end = range.end;
        element.count = count;
    }
    request.conditions = std::move(conditions);
    request.wl_mm = c.model.wl_mm;
    request.keep = keep;
    return request;
}

const DesignCondition firstRow{"Stability", 0.0, 1.0, std::nullopt};

// The Z-fold's search over the fold angle from 5 to 15 degrees with `angles` values, and over the
// distances 1, 3 and 7 with `count` values each (with one value, each at the Z-fold's own): the
// angle of both mirrors as the parameter "theta" (tied), or the first mirror's angle as its row's
// entry.
DesignRequest foldAngleRequest(bool tied, int angles, int count) {
    DesignRequest request = zFoldRequest({firstRow}, KeepRule::EveryAnswer, count);
    for (DesignerElement& element : request.elements)
        if (count == 1 || element.Order == 5) {
            element.start = element.end = element.oldEntry1;
            element.count = 1.0;
        }
    if (!tied) {
        DesignerElement& mirror = request.elements[2];
        mirror.swept = EntryField::entry2;
        mirror.start = 5.0;
        mirror.end = 15.0;
        mirror.count = angles;
        return request;
    }
    for (const std::size_t mirror : {2, 6})
        request.elements[mirror].formulas[1] = "theta";
    request.parameterValues = ParameterValues({{"theta", "10", ""}});
    request.parameters = {{"theta", 5.0, 15.0, static_cast<double>(angles)}};
    return request;
}
const std::vector<DesignCondition> beamConditions = {
    firstRow, {"Waist", 10.0, 60.0, 4}, {"w(element)", 100.0, 1000.0, 8}};

// Page faults of the process so far: first touches of fresh memory, which cost the search time
// of its own (counted whatever else the machine runs).
long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void countCombinations(benchmark::State& state, const DesignRequest& request, std::size_t kept,
                       long faultsBefore) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(*combinationCount(request)));
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["faults"] = benchmark::Counter(static_cast<double>(pageFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
}

// The search with its rows kept in memory, as the designer page keeps them.
void runSearch(benchmark::State& state, DesignRequest request) {
    request.threads = static_cast<int>(state.range(0));
    std::size_t kept = 0;
    const long faults = pageFaults();
    for (auto _ : state)
        kept = calcSolutions(request).size();
    countCombinations(state, request, kept, faults);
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

// The search with its rows handed over block by block and not kept.
void runStreamedSearch(benchmark::State& state, DesignRequest request) {
    request.threads = static_cast<int>(state.range(0));
    std::size_t kept = 0;
    const long faults = pageFaults();
    for (auto _ : state) {
        CountedRows sink;
        calcSolutions(request, sink);
        kept = sink.rows;
    }
    countCombinations(state, request, kept, faults);
}

// The rows with the conditions each answered, as the search's own rule keeps them.
void BM_designStability(benchmark::State& state) {
    runSearch(state, zFoldRequest({firstRow}, KeepRule::AnyAnswer));
}
BENCHMARK(BM_designStability)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the rows the table shows, as the designer page searches: no condition's answer stored.
void BM_designStabilityEveryAnswer(benchmark::State& state) {
    runSearch(state, zFoldRequest({firstRow}, KeepRule::EveryAnswer));
}
BENCHMARK(BM_designStabilityEveryAnswer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_designStabilityStreamed(benchmark::State& state) {
    runStreamedSearch(state, zFoldRequest({firstRow}, KeepRule::EveryAnswer));
}
BENCHMARK(BM_designStabilityStreamed)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 values per distance: 10^8 combinations.
void BM_designStabilityStreamed100(benchmark::State& state) {
    runStreamedSearch(state, zFoldRequest({firstRow}, KeepRule::EveryAnswer, 100));
}
BENCHMARK(BM_designStabilityStreamed100)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_designWaistAndBeamSizeStreamed(benchmark::State& state) {
    runStreamedSearch(state, zFoldRequest(beamConditions, KeepRule::EveryAnswer));
}
BENCHMARK(BM_designWaistAndBeamSizeStreamed)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_designFoldAngleEntry(benchmark::State& state) {
    runStreamedSearch(state, foldAngleRequest(false, 50, 50));
}
BENCHMARK(BM_designFoldAngleEntry)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_designFoldAngleTied(benchmark::State& state) {
    runStreamedSearch(state, foldAngleRequest(true, 50, 50));
}
BENCHMARK(BM_designFoldAngleTied)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The angle alone, the fastest axis: the tied angle moves the factors of both mirrors and of
// everything between them from one combination to the next.
void BM_designFoldAngleAloneEntry(benchmark::State& state) {
    runStreamedSearch(state, foldAngleRequest(false, 100000, 1));
}
BENCHMARK(BM_designFoldAngleAloneEntry)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_designFoldAngleAloneTied(benchmark::State& state) {
    runStreamedSearch(state, foldAngleRequest(true, 100000, 1));
}
BENCHMARK(BM_designFoldAngleAloneTied)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stability-only search keeps about 1.3 million rows, the beam conditions about 0.8 million.
const DesignSolutions& manyRows() {
    static const DesignSolutions solutions = calcSolutions(zFoldRequest({firstRow}, KeepRule::EveryAnswer));
    return solutions;
}

const DesignSolutions& beamRows() {
    static const DesignSolutions solutions =
        calcSolutions(zFoldRequest(beamConditions, KeepRule::EveryAnswer));
    return solutions;
}

// CSV text of every row on one thread, written into one reused chunk as the table's export writes
// it. The argument chooses the rows: 0 the stability-only search's (six numbers a row), 1 the
// beam conditions' (ten).
void BM_solutionsCsv(benchmark::State& state) {
    const DesignSolutions& solutions = state.range(0) == 0 ? manyRows() : beamRows();
    const SolutionsTable table(solutions);
    const SolutionsCsv csv(table);
    constexpr std::ptrdiff_t chunkSize = 65536;
    std::string chunk(chunkSize + csv.lineRoom(), '\0');
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        char* end = chunk.data();
        SolutionsCsv::LinePrefix prefix;
        for (std::size_t row = 0; row < solutions.size(); ++row) {
            end = csv.writeRow(end, solutions.rows.combination(row), solutions.rows.values(row), prefix);
            if (end - chunk.data() >= chunkSize) {
                bytes += static_cast<std::size_t>(end - chunk.data());
                end = chunk.data();
            }
        }
        bytes += static_cast<std::size_t>(end - chunk.data());
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(solutions.size()));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_solutionsCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The memory a search's result and the solutions table over it take per kept row beyond the
// values themselves (the stability pair and the answers' pairs): the counter "overhead".
void BM_solutionsTableMemory(benchmark::State& state) {
    const DesignRequest request = zFoldRequest(beamConditions, KeepRule::EveryAnswer);
    double overhead = 0.0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        const SolutionsTable table(calcSolutions(request));
        rows = table.rowCount();
        const std::size_t values = rows * (2 + 2 * 2) * sizeof(double);
        overhead = (static_cast<double>(heapInUse() - before) - static_cast<double>(values)) /
                   static_cast<double>(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["overhead"] = overhead;
}
BENCHMARK(BM_solutionsTableMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// orlenz-cli design from start to exit, its CSV going to /dev/null. The argument chooses the
// search: 0 the beam conditions (about 0.8 million rows), 1 stability alone (1.3 million rows),
// 2 stability alone with 100 values per distance (10^8 combinations).
void BM_cliDesign(benchmark::State& state) {
    QTemporaryDir dir;
    const QString cavity = dir.filePath(QStringLiteral("zfold.json"));
    HeadlessCavity zFoldCavity;
    addZFold(zFoldCavity);
    std::ofstream(cavity.toStdString())
        << cavityJsonText(constructSavingList(zFoldCavity.rows).snapshot).toStdString();
    const int count = state.range(0) == 2 ? 100 : 50;
    QStringList arguments{QStringLiteral("design"), cavity};
    for (const Range& range : ranges)
        arguments
            << QStringLiteral("--vary")
            << QStringLiteral("%1:%2:%3:%4").arg(range.order).arg(range.start).arg(range.end).arg(count);
    if (state.range(0) == 0)
        arguments << QStringLiteral("--condition") << QStringLiteral("Waist:10:60:4")
                  << QStringLiteral("--condition") << QStringLiteral("w(element):100:1000:8");
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(ORLENZ_CLI), arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("orlenz-cli design failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count * count * count * count);
}
BENCHMARK(BM_cliDesign)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace orlenz
