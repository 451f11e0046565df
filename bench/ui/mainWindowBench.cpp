// Speed of the main window as a user meets it: start-up to the shown window, a click on
// calculate to the redrawn plots for cavities of 20 and 1,000 elements, and opening a
// 10,000-element file.

#include "document/cavityDocument.h"
#include "ui/app/myApp.h"
#include "ui/editor/elementWidget.h"
#include "ui/plots/plotCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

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

// Each iteration edits the first length (so the cavity has changed), clicks calculate and waits
// for the cavity plot's redraw: calculation, plot data, markers, cross-section and painting.
void calculateAndRedraw(benchmark::State& state, MyApp& app) {
    QLineEdit* length = app.elementRow(1)->entry1;
    const double first = length->text().toDouble();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        length->setText(QString::number(first + (++step % 2)));
        state.ResumeTiming();
        app.button_calcCavity->click();
        waitForRedraw(app.cavityPlot);
    }
    state.counters["curves"] = static_cast<double>(app.cavityPlot->summary().curves.size());
}

void BM_calculateAndRedraw20(benchmark::State& state) {
    MyApp app;
    app.resize(1280, 800);
    app.show();
    for (const Element& element : twentyElements)
        app.handle_button_addElement(element.type, element.entry1, element.entry2);
    calculateAndRedraw(state, app);
}
BENCHMARK(BM_calculateAndRedraw20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A cavity file of `count` elements: flat end mirrors around a lens guide of 10 mm distances
// and lenses of f = 100 mm.
QString writeLongCavity(const QTemporaryDir& folder, int count) {
    CavitySnapshot snapshot;
    snapshot.push_back(makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001));
    for (int k = 1; k < count - 1; ++k)
        snapshot.push_back(k % 2 ? makeSavedElement("Distance", 10.0, 1.0, 0.001)
                                 : makeSavedElement("Thin Lens", 100.0, 0.0, 0.001));
    snapshot.push_back(makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001));
    const QString path = folder.filePath(QStringLiteral("long.oz"));
    saveCavityDocument(snapshot, path);
    return path;
}

// Opening a file of 10,000 elements in a new window, calculation included, until the event loop
// has laid out and painted the rows.
void BM_open10000Elements(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = writeLongCavity(folder, 10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<MyApp>();
        app->resize(1280, 800);
        app->show();
        QApplication::processEvents();
        state.ResumeTiming();
        app->fileOpen(path);
        QApplication::processEvents();
        benchmark::DoNotOptimize(app->grab());
        state.PauseTiming();
        state.counters["elements"] = app->cavity.numberOfElements;
        app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_open10000Elements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same calculation and redraw for the lens guide of 1,000 elements, opened from a file.
void BM_calculateAndRedraw1000(benchmark::State& state) {
    const QTemporaryDir folder;
    MyApp app;
    app.resize(1280, 800);
    app.show();
    app.fileOpen(writeLongCavity(folder, 1000));
    QApplication::processEvents();
    calculateAndRedraw(state, app);
}
BENCHMARK(BM_calculateAndRedraw1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace orlenz
