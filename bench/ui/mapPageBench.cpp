// Speed of the Map page's drawing: a computed 1000 x 1000 map handed to the page until the
// canvas has redrawn it (colour map, colour bar, boundary, marked point); and how long the window
// takes to have a map whose computation on the worker thread has ended.

#include "ui/designer/searchRunner.h"
#include "ui/map/mapPage.h"
#include "zFold.h"

#include <QApplication>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <cmath>

namespace orlenz {
namespace {

// A map with a stable band, its boundary curved, and no beam outside it.
ParameterMap bandMap(int n) {
    ParameterMap map;
    map.settings = {{3, EntryField::entry1, 45.0, 60.0, n}, {2, EntryField::entry2, 0.0, 20.0, n}};
    for (int i = 0; i < n; ++i) {
        map.x.push_back(45.0 + 15.0 * i / (n - 1));
        map.y.push_back(20.0 * i / (n - 1));
    }
    for (int iy = 0; iy < n; ++iy)
        for (int ix = 0; ix < n; ++ix) {
            const double u = (ix - n / 2.0) / n + 0.2 * std::sin(6.0 * iy / n);
            map.values.push_back(std::fabs(u) < 0.3 ? 1 - std::pow(u / 0.3, 2) : std::nan(""));
        }
    return map;
}

// From the computed map handed over (the main window moves it into the page) until the page is
// painted on the screen.
void BM_MapPageRedraw1000(benchmark::State& state) {
    MapPage page;
    page.resize(900, 700);
    page.show();
    const ParameterMap computed = bandMap(1000);
    for (auto _ : state) {
        state.PauseTiming();
        ParameterMap map = computed;
        state.ResumeTiming();
        QSignalSpy redrawn(page.canvas(), &PlotCanvas::redrawn);
        page.showMap(std::move(map), QStringLiteral("X"), QStringLiteral("Y"), QPointF(50.0, 10.0));
        while (redrawn.isEmpty())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The redrawn plot is put on the screen by the paint events that follow.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MapPageRedraw1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A map of 2 x 2 points of the Z-fold, computed in next to no time: the time is that of handing
// the work to its thread and its result back to the window.
void BM_MapResultHandOver(benchmark::State& state) {
    HeadlessCavity c;
    addZFold(c);
    c.model.basicSetup();
    const MapRequest request = mapRequest(c.model, {{3, EntryField::entry1, 45.0, 60.0, 2},
                                                    {2, EntryField::entry2, 0.0, 20.0, 2},
                                                    MapQuantity::Stability,
                                                    MapPlane::Both,
                                                    4});
    QWidget window;
    for (auto _ : state)
        benchmark::DoNotOptimize(runMapWithProgress(request, &window));
}
BENCHMARK(BM_MapResultHandOver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
} // namespace orlenz
