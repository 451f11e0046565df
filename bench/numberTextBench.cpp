// Speed of the number-to-text rule alone, on the values a search writes: full-precision values
// such as stabilities and beam sizes (argument 0), and grid values with few digits (argument 1).

#include "common/numberText.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace orlenz {
namespace {

std::vector<double> sampleValues(bool gridValues) {
    if (gridValues)
        return linspace(45.0, 1100.0, 4096);
    std::mt19937_64 generator(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 4 == 3 ? 0.05 * unit(generator) : unit(generator);
    return values;
}

void BM_writeNumber(benchmark::State& state) {
    const std::vector<double> values = sampleValues(state.range(0) == 1);
    char text[numberRoom];
    for (auto _ : state)
        for (const double value : values) {
            char* end = writeNumber(text, value);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_writeNumber)->Arg(0)->Arg(1);

} // namespace
} // namespace orlenz
