/*
 * Turns the input of two pages into sweeps of the shared cavity model and plots of their results.
 * Both calculations take the same path: check that elements are chosen, read the range, check the
 * varied quantity, run the sweep, then draw it. Each check that fails shows its own message and
 * ends the run, so the earlier plot stays. The element texts and parameter names are stored
 * separately, because either list can be renewed without the other.
 */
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
    // NaN keeps each sample at its index, so the radii still line up with the x values; dropping
    // the sample would shift the rest.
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
    elementTexts = comboItemsOf(lists.all);
    // The parameters from the last setParameters call are appended again, as the refill replaces
    // the whole list.
    setComboItems(*widgets.stabilityElement, elementTexts + parameterNames);
    fill(widgets.beamsizeWatched, lists.others);
    setComboItems(*widgets.beamsizeElement, elementTexts + parameterNames);
}

void SweepsController::setParameters(const QStringList& names) {
    parameterNames = names;
    for (const auto& [box, sweep] : {std::pair{widgets.stabilityElement, QStringLiteral("stability sweep")},
                                     std::pair{widgets.beamsizeElement, QStringLiteral("beam size sweep")}}) {
        // Only a vanished parameter yields a name here. By then the box already shows its new
        // choice, which the message quotes as what is varied now.
        const QString gone = offerChoices(*box, elementTexts, parameterNames);
        if (!gone.isEmpty())
            status.showMessage(
                QStringLiteral("The parameter %1 that the %2 varied is gone: it now varies %3.")
                    .arg(gone, sweep, box->currentText()),
                StatusBar::defaultTime, MessageKind::warning);
    }
}

std::optional<std::pair<double, double>> SweepsController::readVariationRange(QLineEdit* startField,
                                                                              QLineEdit* endField) {
    const EntryValue start = readNumericEntry(*startField);
    const EntryValue end = readNumericEntry(*endField);
    if (!start || !end) {
        status.showMessage(QStringLiteral("Please enter a variation range."), 5000, MessageKind::warning);
        return std::nullopt;
    }
    // Both ends can be valid numbers and the range still be refused, so this is tested apart from
    // the missing entries above.
    if (!isSweepRange(*start, *end)) {
        status.showMessage(
            QStringLiteral("Error: the values of this variation range are not all finite numbers."),
            StatusBar::defaultTime, MessageKind::error);
        return std::nullopt;
    }
    return std::make_pair(*start, *end);
}

bool SweepsController::variable(const VariedQuantity& quantity) {
    // Element entries pass without a set-up being run. For a parameter the set-up comes first, and
    // variationProblem is asked only once it has succeeded.
    if (!quantity.isParameter() || !model.basicSetup())
        return true; // a set-up that fails is reported as a failed sweep
    const std::optional<std::string> problem = variationProblem(model, quantity);
    if (problem)
        status.showMessage(QStringLiteral("Error: ") + QString::fromStdString(*problem),
                           StatusBar::defaultTime, MessageKind::error);
    return !problem;
}

void SweepsController::reportFailure() {
    // Console output appears only if the model recorded a set-up fault; the status message is
    // shown in either case.
    if (model.lastSetupFault()) {
        printSetupFault(model);
        std::cout << "Basics FAIL" << std::endl;
    }
    status.showMessage(QStringLiteral("Error: Please calculate a stable cavity first."),
                       StatusBar::defaultTime, MessageKind::error);
}

void SweepsController::calcStability() {
    if (widgets.stabilityElement->currentIndex() < 0) {
        status.showMessage(addElements, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto range = readVariationRange(widgets.stabilityStart, widgets.stabilityEnd);
    // No message is needed here, as whichever of the two refused has already shown one. The
    // quantity is not examined without a valid range.
    if (!range || !variable(widgets.stabilityEntry->quantity()))
        return;
    const std::optional<StabilitySweep> sweep =
        model.calcStability(widgets.stabilityEntry->quantity(), range->first, range->second);
    if (!sweep) {
        reportFailure();
        return;
    }
    // Emitted ahead of the drawing, so a directly connected slot runs while the canvas still holds
    // its earlier content.
    emit stabilityPlotted();
    widgets.stabilityPlot->setWavelength(model.wl_mm);
    SweepPlot plot{sweep->x, sweep->tangential, sweep->sagittal, {}};
    plot.axes.xLabel = QString::fromStdString(sweep->xLabel);
    // The axis is fixed from 0 to 1 whatever the samples are, so successive sweeps can be compared
    // by eye.
    plot.axes.yMin = 0.0;
    plot.axes.yMax = 1.0;
    widgets.stabilityPlot->plotSweep(plot);
}

void SweepsController::calcBeamsize() {
    // The number is read from the item's text, not its index: this box leaves some elements out,
    // so the two need not agree.
    const std::optional<int> watched = elementNumberOf(widgets.beamsizeWatched->currentText().toStdString());
    if (!watched || widgets.beamsizeElement->currentIndex() < 0) {
        status.showMessage(addElements, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto range = readVariationRange(widgets.beamsizeStart, widgets.beamsizeEnd);
    if (!range || !variable(widgets.beamsizeEntry->quantity()))
        return;
    const std::optional<BeamsizeSweep> sweep =
        model.calcBeamsize(*watched, widgets.beamsizeEntry->quantity(), range->first, range->second);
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
    // A range may run backwards: 5 to 2 gives an axis from 2 to 5. With equal ends the limits stay
    // unset, as the axis would have no width.
    if (start != end) {
        plot.axes.xMin = std::min(start, end);
        plot.axes.xMax = std::max(start, end);
    }
    widgets.beamsizePlot->plotSweep(plot);
}

} // namespace orlenz
