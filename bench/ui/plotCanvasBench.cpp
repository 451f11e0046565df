// Speed of the beam plot of a long cavity: a lens guide of 10,000 elements with a waist of each
// plane in every gap, redrawn over its whole length (its markers thinned to what the pixels tell
// apart) and zoomed in to 20 elements.

#include "ui/plots/plotCanvas.h"

#include <QApplication>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

CavityPlot lensGuide(int elements) {
    CavityPlot plot;
    for (PlotTrace& trace : plot.beam) {
        for (int k = 0; k + 1 < elements; ++k) {
            trace.z.push_back({5.0 * k, 5.0 * k + 2.5, 5.0 * k + 5.0});
            trace.w.push_back({120.0, 90.0, 120.0});
        }
    }
    for (int k = 0; k < elements; ++k) {
        plot.elements.push_back({5.0 * k, k % 2 ? QStringLiteral("Thin Lens") : QString()});
        plot.waists.push_back({5.0 * k + 2.5, 90.0, true, QStringLiteral("90.0 µm")});
        plot.waists.push_back({5.0 * k + 2.5, 90.0, false, QStringLiteral("90.0 µm")});
    }
    plot.axes.yMin = 0.0;
    return plot;
}

// From the drawing call until the canvas has redrawn and the redrawn plot is on the screen; the
// argument is the span shown, in elements.
void BM_redrawLongCavityPlot10000(benchmark::State& state) {
    PlotCanvas canvas;
    canvas.resize(900, 600);
    canvas.show();
    CavityPlot plot = lensGuide(10000);
    plot.axes.xMin = 0.0;
    plot.axes.xMax = 5.0 * static_cast<double>(state.range(0));
    for (auto _ : state) {
        QSignalSpy redrawn(&canvas, &PlotCanvas::redrawn);
        canvas.plotCavity(plot);
        while (redrawn.isEmpty())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_redrawLongCavityPlot10000)
    ->Arg(10000)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
} // namespace orlenz
