// Speed of the main window as a user meets it: start-up to the shown window, a click on
// calculate to the redrawn plots for cavities of 20 and 1,000 elements, opening a 10,000-element
// file, and the edits of a 10,000-element cavity (delete, move, typing, undo and redo).

#include "document/cavityDocument.h"
#include "ui/app/myApp.h"
#include "ui/editor/elementWidget.h"
#include "ui/plots/plotCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

// A shown window with a 10,000-element cavity opened and calculated, for the edits below. Each
// edit is timed as the user's action runs it, with the window's reaction until the event loop is
// idle (deferred deletions, layout, painting), but without a calculation: nobody asked for one.
// One entry is edited first, so that the plots are out of date throughout: each edit is timed
// for what it changes, not for veiling the plots (once, at the first edit after a calculation).
class LongCavityWindow {
public:
    LongCavityWindow() : app(std::make_unique<MyApp>()) {
        app->resize(1280, 800);
        app->show();
        QApplication::processEvents();
        app->fileOpen(writeLongCavity(folder, 10000));
        QApplication::processEvents();
        QLineEdit* entry = app->elementRow(3)->entry1;
        entry->end(false);
        QTest::keyClick(entry, Qt::Key_5);
        settle();
    }
    ~LongCavityWindow() {
        app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Selects the element at `order` alone, as a plain left press on its row does.
    void select(int order) {
        app->selectElement(app->cavity.elementList[static_cast<std::size_t>(order)].ID, Qt::NoModifier);
    }
    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QTemporaryDir folder;
    std::unique_ptr<MyApp> app;
};

// The Delete button with one element selected.
void BM_delete10000(benchmark::State& state) {
    LongCavityWindow window;
    for (auto _ : state) {
        state.PauseTiming();
        window.select(1);
        state.ResumeTiming();
        window.app->handle_button_delete();
        window.settle();
        state.PauseTiming();
        window.app->actionUndo->trigger();
        window.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_delete10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The Move down button with one element selected.
void BM_moveDown10000(benchmark::State& state) {
    LongCavityWindow window;
    window.select(1);
    for (auto _ : state) {
        window.app->handle_button_moveDown();
        window.settle();
        state.PauseTiming();
        window.app->actionUndo->trigger();
        window.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_moveDown10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One key typed into an entry of a row on screen, alternately a digit and Backspace.
void BM_typeIntoEntry10000(benchmark::State& state) {
    LongCavityWindow window;
    QLineEdit* entry = window.app->elementRow(1)->entry1;
    entry->setFocus();
    entry->end(false);
    window.settle();
    int keys = 0;
    for (auto _ : state) {
        QTest::keyClick(entry, ++keys % 2 ? Qt::Key_5 : Qt::Key_Backspace);
        window.settle();
    }
}
BENCHMARK(BM_typeIntoEntry10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// Undo of a deletion of one element, and Redo of it.
void BM_undoDelete10000(benchmark::State& state) {
    LongCavityWindow window;
    for (auto _ : state) {
        state.PauseTiming();
        window.select(1);
        window.app->handle_button_delete();
        window.settle();
        state.ResumeTiming();
        window.app->actionUndo->trigger();
        window.settle();
    }
}
BENCHMARK(BM_undoDelete10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_redoDelete10000(benchmark::State& state) {
    LongCavityWindow window;
    window.select(1);
    window.app->handle_button_delete();
    window.settle();
    for (auto _ : state) {
        state.PauseTiming();
        window.app->actionUndo->trigger();
        window.settle();
        state.ResumeTiming();
        window.app->actionRedo->trigger();
        window.settle();
    }
}
BENCHMARK(BM_redoDelete10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
} // namespace orlenz
