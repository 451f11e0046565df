#include "ui/sweeps/sweepsController.h"

#include "ui/common/calculationFaults.h"
#include "ui/common/comboItems.h"
#include "ui/common/numericEntry.h"
#include "ui/common/statusBar.h"
#include "ui/plots/plotCanvas.h"
#include "ui/sweeps/entryChoice.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <iostream>
#include <limits>

namespace orlenz {

namespace {

const QString addElements = QStringLiteral("Error: Please add some optical elements.");

// Radii for a curve: a sample without a radius leaves a gap in the line.
PlotPoints withGaps(const std::vector<SweptRadius>& radii) {
    PlotPoints points;
    points.reserve(radii.size());
    for (const SweptRadius& radius : radii)
        points.push_back(radius.value_or(std::numeric_limits<double>::quiet_NaN()));
    return points;
}

void fill(QComboBox* box, const std::vector<std::string>& texts) {
    setComboItems(*box, comboItemsOf(texts));
}

} // namespace

SweepsController::SweepsController(cavity& model, StatusBar& status, const SweepWidgets& widgets,
                                   QObject* parent)
    : QObject(parent), model(model), status(status), widgets(widgets) {}

void SweepsController::setElements(const cavity::EntryTexts& lists) {
    fill(widgets.stabilityElement, lists.all);
    fill(widgets.beamsizeWatched, lists.others);
    fill(widgets.beamsizeElement, lists.all);
}

std::optional<std::pair<double, double>> SweepsController::readVariationRange(QLineEdit* startField,
                                                                              QLineEdit* endField) {
    const EntryValue start = readNumericEntry(*startField);
    const EntryValue end = readNumericEntry(*endField);
    if (!start || !end) {
        status.showMessage(QStringLiteral("Please enter a variation range."), 5000, MessageKind::warning);
        return std::nullopt;
    }
    if (!isSweepRange(*start, *end)) {
        status.showMessage(
            QStringLiteral("Error: the values of this variation range are not all finite numbers."),
            StatusBar::defaultTime, MessageKind::error);
        return std::nullopt;
    }
    return std::make_pair(*start, *end);
}

void SweepsController::reportFailure() {
    if (model.lastSetupFault()) {
        printSetupFault(model);
        std::cout << "Basics FAIL" << std::endl;
    }
    status.showMessage(QStringLiteral("Error: Please calculate a stable cavity first."),
                       StatusBar::defaultTime, MessageKind::error);
}

void SweepsController::calcStability() {
    const int element = widgets.stabilityElement->currentIndex();
    if (element < 0) {
        status.showMessage(addElements, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto range = readVariationRange(widgets.stabilityStart, widgets.stabilityEnd);
    if (!range)
        return;
    const std::optional<StabilitySweep> sweep =
        model.calcStability(element, range->first, range->second, widgets.stabilityEntry->field());
    if (!sweep) {
        reportFailure();
        return;
    }
    emit stabilityPlotted();
    widgets.stabilityPlot->setWavelength(model.wl_mm);
    SweepPlot plot{sweep->x, sweep->tangential, sweep->sagittal, {}};
    plot.axes.xLabel = QString::fromStdString(sweep->xLabel);
    plot.axes.yMin = 0.0;
    plot.axes.yMax = 1.0;
    widgets.stabilityPlot->plotSweep(plot);
}

void SweepsController::calcBeamsize() {
    const std::optional<int> watched = elementNumberOf(widgets.beamsizeWatched->currentText().toStdString());
    const int varied = widgets.beamsizeElement->currentIndex();
    if (!watched || varied < 0) {
        status.showMessage(addElements, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto range = readVariationRange(widgets.beamsizeStart, widgets.beamsizeEnd);
    if (!range)
        return;
    const std::optional<BeamsizeSweep> sweep =
        model.calcBeamsize(*watched, varied, range->first, range->second, widgets.beamsizeEntry->field());
    if (!sweep) {
        reportFailure();
        return;
    }
    emit beamsizePlotted();
    widgets.beamsizePlot->setWavelength(model.wl_mm);
    // The x axis shows the range asked for, also where the cavity is unstable and nothing is drawn.
    const auto [start, end] = *range;
    SweepPlot plot{sweep->x, withGaps(sweep->tangential), withGaps(sweep->sagittal), {}};
    plot.axes.xLabel = QString::fromStdString(sweep->xLabel);
    plot.axes.yLabel = QString::fromStdString(sweep->yLabel);
    if (start != end) {
        plot.axes.xMin = std::min(start, end);
        plot.axes.xMax = std::max(start, end);
    }
    widgets.beamsizePlot->plotSweep(plot);
}

} // namespace orlenz
