// Speed and memory of the designer's solutions table in the window, on the offscreen platform:
// a Z-fold search that keeps about a million rows, shown (model, headers, column widths and the
// first paint of the window) and sorted by a click on a column; and the whole program's peak
// memory after that search run from the designer page.
//
//   orlenz_ui_bench                                      every benchmark
//   orlenz_ui_bench --benchmark_filter=WholeProgram      the program's peak memory alone

#include "designer/designSearch.h"
#include "ui/app/myApp.h"
#include "ui/designer/designerController.h"
#include "ui/designer/designerWidget.h"
#include "ui/designer/solutionsModel.h"
#include "ui/designer/solutionsView.h"
#include "zFold.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <iostream>

namespace orlenz {
namespace {

struct Range {
    int order;
    double start, end, count;
};
// 5 million combinations, of which about a million are stable.
const Range ranges[] = {{1, 300, 900, 50}, {3, 45, 60, 50}, {5, 45, 60, 50}, {7, 500, 1100, 40}};

// The peak resident memory of the process so far (VmHWM), in megabytes.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0.0;
}

const DesignSolutions& manyRows() {
    static const DesignSolutions solutions = [] {
        HeadlessCavity c;
        addZFold(c);
        c.model.calcCavity();
        DesignRequest request;
        request.elements = designerElements(c.model);
        for (const Range& range : ranges) {
            DesignerElement& element = request.elements[static_cast<std::size_t>(range.order)];
            element.start = range.start;
            element.end = range.end;
            element.count = range.count;
        }
        request.conditions = {{"Stability", 0.0, 1.0, std::nullopt}};
        request.wl_mm = c.model.wl_mm;
        request.keep = KeepRule::EveryAnswer;
        return calcSolutions(request);
    }();
    return solutions;
}

MyApp& window() {
    static MyApp* app = [] {
        auto* made = new MyApp;
        made->resize(1280, 800);
        made->show();
        made->tabWidget_plots->setCurrentIndex(4);
        QApplication::processEvents();
        return made;
    }();
    return *app;
}

// A new table in the window's solutions area, shown with the search's rows and painted.
void BM_showMillionRows(benchmark::State& state) {
    MyApp& app = window();
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DesignSolutions solutions = manyRows();
        state.ResumeTiming();
        auto* table = new SolutionsTab;
        app.designerSolutionsLayout->addWidget(table);
        rows = table->setSolutions(std::move(solutions));
        benchmark::DoNotOptimize(app.grab());
        state.PauseTiming();
        delete table;
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_showMillionRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A click on a column's header: the rows sorted by it, then the window painted. The argument is
// the column: 0 an element value, 4 the tangential stability.
void BM_sortMillionRows(benchmark::State& state) {
    MyApp& app = window();
    auto* table = new SolutionsTab;
    app.designerSolutionsLayout->addWidget(table);
    table->setSolutions(manyRows());
    const int column = static_cast<int>(state.range(0));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        table->header()->setSortIndicator(column, order);
        benchmark::DoNotOptimize(app.grab());
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["rows"] = static_cast<double>(table->model()->rowCount());
    state.counters["peak_MB"] = peakMegabytes();
    delete table;
}
BENCHMARK(BM_sortMillionRows)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The program as a user runs it: the Z-fold entered and calculated, the designer page opened,
// the ranges typed in and the search started from its button; its table then sorted. The time
// is the whole search with its table; peak_MB the program's peak resident memory.
void BM_WholeProgram(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        MyApp app;
        app.resize(1280, 800);
        app.show();
        for (const ZFoldElement& element : zFold)
            app.handle_button_addElement(element.type, element.entry1, element.entry2);
        app.handle_button_calcCavity();
        app.tabWidget_controls->setCurrentIndex(1);
        for (const Range& range : ranges) {
            DesignerWidget* row =
                app.designer->designerElements[static_cast<std::size_t>(range.order)].Widget;
            row->entry1->setText(QString::number(range.start));
            row->entry2->setText(QString::number(range.end));
            row->entry3->setText(QString::number(range.count));
        }
        app.handle_button_calcSolutions();
        benchmark::DoNotOptimize(app.grab());
        app.designer->solutionsBox->header()->setSortIndicator(4, Qt::DescendingOrder);
        benchmark::DoNotOptimize(app.grab());
        rows = static_cast<std::size_t>(app.designer->solutionsBox->model()->rowCount());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace orlenz
