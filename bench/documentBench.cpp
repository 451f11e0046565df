// Speed of the cavity documents: reading and writing a file of 10,000 elements, the change
// digest of a cavity of 1,000 elements (taken from its rows, as the calculate command does), and
// a parameter edit in a cavity of 10,000 elements.

#include "document/cavityFile.h"
#include "document/headlessCavity.h"
#include "document/snapshot.h"

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

CavitySnapshot snapshotOf(int count) {
    static const char* const types[] = {"Flat Mirror", "Distance", "Curved Mirror", "Block", "Thin Lens"};
    CavitySnapshot snapshot;
    for (int i = 0; i < count; ++i)
        snapshot.push_back(
            makeSavedElement(types[i % 5], 100.0 + i, i % 3 == 0 ? EntryValue() : 1.5, 0.001064));
    return snapshot;
}

void BM_writeCavityFile10000(benchmark::State& state) {
    const CavitySnapshot snapshot = snapshotOf(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(cavityFileBytes(snapshot));
    state.SetBytesProcessed(state.iterations() * cavityFileBytes(snapshot).size());
}
BENCHMARK(BM_writeCavityFile10000)->Unit(benchmark::kMillisecond);

void BM_readCavityFile10000(benchmark::State& state) {
    const QByteArray bytes = cavityFileBytes(snapshotOf(10000));
    for (auto _ : state)
        benchmark::DoNotOptimize(readCavityFile(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_readCavityFile10000)->Unit(benchmark::kMillisecond);

void BM_constructSavingList1000(benchmark::State& state) {
    HeadlessCavity cavity;
    for (const SavedElement& element : snapshotOf(1000))
        cavity.add(std::get<std::string>(*element.find(SavedKey::type)),
                   std::get<double>(*element.find(SavedKey::entry1_val)), 1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(constructSavingList(cavity.rows).digest);
}
BENCHMARK(BM_constructSavingList1000)->Unit(benchmark::kMicrosecond);

// Every fifth entry a formula reading the parameter edited: the formulas are evaluated again
// and the rows they change told; the digest is taken afresh.
void BM_parameterEdit10000(benchmark::State& state) {
    HeadlessCavity cavity;
    cavity.setParameters({{"d", "100", ""}});
    for (int i = 0; i < 10000; ++i)
        cavity.addTyped("Distance", i % 5 == 0 ? "=d + 1" : "150", "1");
    double d = 100.0;
    for (auto _ : state) {
        cavity.setParameterValue("d", d += 1.0);
        benchmark::DoNotOptimize(cavity.rows.rowsDigest());
    }
}
BENCHMARK(BM_parameterEdit10000)->Unit(benchmark::kMillisecond);

void BM_snapshotDigest1000(benchmark::State& state) {
    const CavitySnapshot snapshot = snapshotOf(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshotDigest(snapshot));
}
BENCHMARK(BM_snapshotDigest1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orlenz
