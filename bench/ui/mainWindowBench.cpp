// Speed of the main window as a user meets it: start-up to the shown window, and a click on
// calculate to the redrawn plots for a 20-element cavity.

#include "ui/elementWidget.h"
#include "ui/myApp.h"
#include "ui/plotCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

namespace orlenz {
namespace {

// Waits until `canvas` has redrawn once more.
void waitForRedraw(PlotCanvas* canvas) {
    QSignalSpy redrawn(canvas, &PlotCanvas::redrawn);
    while (redrawn.isEmpty())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Construction (form, style sheet, plots, version check against a closed local port) until the
// window is shown and painted.
void BM_startUpToShownWindow(benchmark::State& state) {
    for (auto _ : state) {
        MyApp app;
        app.resize(1280, 800);
        app.show();
        benchmark::DoNotOptimize(app.grab());
        state.PauseTiming();
        app.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_startUpToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

struct Element {
    const char* type;
    double entry1;
    double entry2;
};

// Flat end mirrors, folding mirrors, lenses, a Brewster crystal and plate, a block and the
// distances between them: 20 elements.
const Element twentyElements[] = {
    {"Flat Mirror", 0, 0},     {"Distance", 120, 1}, {"Curved Mirror", 800, 4},    {"Distance", 130, 1},
    {"Thin Lens", 2000, 0},    {"Distance", 140, 1}, {"Brewster Crystal", 8, 1.6}, {"Distance", 150, 1},
    {"Curved Mirror", 800, 4}, {"Distance", 160, 1}, {"Block", 10, 1.6},           {"Distance", 170, 1},
    {"Curved Mirror", 600, 4}, {"Distance", 180, 1}, {"Brewster Plate", 3, 1.6},   {"Distance", 190, 1},
    {"Curved Mirror", 900, 4}, {"Distance", 200, 1}, {"Thin Lens", 3000, 0},       {"Flat Mirror", 0, 0}};

// Each iteration edits one length (so the cavity has changed), clicks calculate and waits for
// the cavity plot's redraw: calculation, plot data, markers, cross-section and painting.
void BM_calculateAndRedraw20(benchmark::State& state) {
    MyApp app;
    app.resize(1280, 800);
    app.show();
    for (const Element& element : twentyElements)
        app.handle_button_addElement(element.type, element.entry1, element.entry2);
    QLineEdit* length = app.elementRow(1)->entry1;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        length->setText(QString::number(120 + (++step % 2)));
        state.ResumeTiming();
        app.button_calcCavity->click();
        waitForRedraw(app.cavityPlot);
    }
    state.counters["curves"] = static_cast<double>(app.cavityPlot->summary().curves.size());
}
BENCHMARK(BM_calculateAndRedraw20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace orlenz
