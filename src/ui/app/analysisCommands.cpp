// The main window's analysis commands: calculating and plotting the cavity, the two sweeps, the
// map of two parameters, the cross-section along the cavity and the matrices window.

#include "common/numberText.h"
#include "ui/app/myApp.h"
#include "ui/beamdata/beamDataPage.h"
#include "ui/beamdata/beamText.h"
#include "ui/common/numericEntry.h"
#include "ui/designer/searchRunner.h"
#include "ui/editor/elementWidget.h"
#include "ui/map/mapPage.h"
#include "ui/plots/matrixWidget.h"
#include "ui/plots/plotCanvas.h"
#include "ui/sweeps/entryChoice.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace orlenz {

namespace {

const QString pleaseCalculate = QStringLiteral("Error: Please calculate a stable cavity first.");
const QString addElements = QStringLiteral("Error: Please add some optical elements.");
const QString reportError = QStringLiteral("Error: Please report this error.");

// The rows of a beam table, multiplied by `scale`.
PlotCanvas::Segments segmentsOf(const std::vector<Segment>& rows, double scale = 1.0) {
    PlotCanvas::Segments segments;
    segments.reserve(rows.size());
    for (const Segment& row : rows) {
        PlotCanvas::Points points(row.begin(), row.end());
        for (double& value : points)
            value *= scale;
        segments.push_back(std::move(points));
    }
    return segments;
}

// Radii for a curve: a sample without a radius leaves a gap in the line.
PlotCanvas::Points withGaps(const std::vector<SweptRadius>& radii) {
    PlotCanvas::Points points;
    points.reserve(radii.size());
    for (const SweptRadius& radius : radii)
        points.push_back(radius.value_or(std::numeric_limits<double>::quiet_NaN()));
    return points;
}

// The point of the solution (segment * samplesPerSegment + point) nearest to the position z (mm);
// the first of equally near points.
int nearestPoint(const orlenz::cavity& model, double z) {
    int nearest = 0;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t segment = 0; segment < model.z_tan.size(); ++segment)
        for (std::size_t point = 0; point < samplesPerSegment; ++point)
            if (std::abs(model.z_tan[segment][point] - z) < distance) {
                distance = std::abs(model.z_tan[segment][point] - z);
                nearest = static_cast<int>(segment) * samplesPerSegment + static_cast<int>(point);
            }
    return nearest;
}

QString micrometres(double radius_um) {
    return QString::fromStdString(formatNumber(roundHalfEven(radius_um, 2))) + QStringLiteral(" µm");
}

// The console lines of a refused set-up: an element of a type the catalogue does not know is
// named with "Error: Element does not exist.".
void printSetupFault(const orlenz::cavity& model) {
    const std::optional<SetupFault>& fault = model.lastSetupFault();
    if (fault && fault->kind == SetupFault::UnknownType && fault->order >= 0 &&
        fault->order < static_cast<int>(model.elementList.size()))
        std::cout << model.elementList[static_cast<std::size_t>(fault->order)].Type
                  << "\nError: Element does not exist." << std::endl;
}

// A sweep that did not run: when its set-up check refused the cavity, the console says so.
void printSweepFailure(const orlenz::cavity& model) {
    if (!model.lastSetupFault())
        return;
    printSetupFault(model);
    std::cout << "Basics FAIL" << std::endl;
}

// Colours the entry that a refused set-up blames as a field without a valid number is coloured.
void markBlamedEntry(const orlenz::cavity& model) {
    const std::optional<SetupFault>& fault = model.lastSetupFault();
    if (!fault || !fault->field || fault->order < 0 ||
        fault->order >= static_cast<int>(model.elementList.size()))
        return;
    auto* row =
        dynamic_cast<ElementWidget*>(model.elementList[static_cast<std::size_t>(fault->order)].Widget);
    if (row)
        row->markInvalid(*fault->field == EntryField::entry1 ? "entry1" : "entry2");
}

// A mark for every waist that lies inside its element, in µm as plotted.
std::vector<PlotWaist> waistMarks(const CavityBeamData& data) {
    std::vector<PlotWaist> marks;
    for (const ElementBeam& element : data.elements) {
        if (!element.waist)
            continue;
        for (const Plane p : {Tangential, Sagittal}) {
            const ElementWaist& waist = (*element.waist)[p];
            if (waist.inside)
                marks.push_back(
                    {waist.z, waist.w0 * 1000.0, p == Tangential,
                     QString::fromStdString(formatFixed(waist.w0 * 1000.0, 1)) + QStringLiteral(" µm")});
        }
    }
    return marks;
}

} // namespace

bool MyApp::handle_button_calcCavity() {
    if (!digests.cavityChanges(cavity))
        return true;
    bottomBar->showMessage(QStringLiteral("Calculating cavity..."));
    if (!cavity.basicSetup()) {
        printSetupFault(cavity);
        bottomBar->showMessage(lastCalculationFault(cavity), StatusBar::defaultTime, MessageKind::error);
        markBlamedEntry(cavity);
        refreshOutOfDate();
        return false;
    }
    resultsFor.matrices = digests.cavityMD5;
    if (!cavity.calcCavity()) {
        if (cavity.lastBeamFault()->kind == BeamFault::NotStable)
            std::cout << "Error happened with stabilityBool" << std::endl;
        refreshOutOfDate();
        bottomBar->showMessage(lastCalculationFault(cavity), StatusBar::defaultTime, MessageKind::error);
        return false;
    }
    bottomBar->showMessage(QStringLiteral("Cavity calculated!"));
    bottomBar->showMessage(QStringLiteral("Plotting cavity..."));
    resultsFor.solution = digests.cavityMD5;
    ++calculationNumber;
    plotCavity();
    refreshOutOfDate();
    bottomBar->showMessage(QStringLiteral("Plot finished!"));
    if (!handle_button_crossSectionUpdate())
        return true;
    tabWidget_plots->setCurrentWidget(tab_cavity);
    bottomBar->showMessage(QStringLiteral("Done"));
    return true;
}

// The cross-section shows the same solution, so its title takes the same wavelength.
void MyApp::plotCavity() {
    cavityPlot->setWavelength(cavity.wl_mm);
    crossSectionPlot->setWavelength(cavity.wl_mm);
    cavityPlot->plotData(QStringLiteral("cavity"), segmentsOf(cavity.z_tan),
                         segmentsOf(cavity.wz_tan, 1000.0), segmentsOf(cavity.z_sag),
                         segmentsOf(cavity.wz_sag, 1000.0), std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, 0.0);
    QStringList names;
    for (const std::string& name : cavity.z_names_tan)
        names << QString::fromStdString(name);
    cavityPlot->plotVerticals(cavity.z_limits_tan, names);
    // One segment per length-bearing element, in cavity order.
    QStringList segments;
    for (const ElementRecord& record : cavity.elementList)
        if (record.isVector)
            segments << QString::fromStdString(entryText(record));
    cavityPlot->setSegmentNames(segments);
    showBeamData();
}

// The waists on the cavity plot, the cursor's readout and the beam-data page, all from the
// calculation just plotted (the cursor keeps its own copy, as the plot keeps its curves).
void MyApp::showBeamData() {
    const CavityBeamData& data = *cavity.beamData;
    std::vector<std::string> names;
    for (const ElementRecord& record : cavity.elementList)
        names.push_back(entryText(record));
    cavityPlot->plotWaists(waistMarks(data));
    cavityPlot->setCursorReadout([data, names](double z) { return beamReadout(data, names, z); });
    beamDataPage->showBeamData(data, names);
}

std::optional<std::pair<double, double>> MyApp::readVariationRange(QLineEdit* startField,
                                                                   QLineEdit* endField) {
    const EntryValue start = readEntry(startField);
    const EntryValue end = readEntry(endField);
    if (!start || !end) {
        bottomBar->showMessage(QStringLiteral("Please enter a variation range."), 5000, MessageKind::warning);
        return std::nullopt;
    }
    if (!isSweepRange(*start, *end)) {
        bottomBar->showMessage(
            QStringLiteral("Error: the values of this variation range are not all finite numbers."),
            StatusBar::defaultTime, MessageKind::error);
        return std::nullopt;
    }
    return std::make_pair(*start, *end);
}

void MyApp::handle_button_calcStability() {
    const int element = stability_comboBox->currentIndex();
    if (element < 0) {
        bottomBar->showMessage(addElements, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto range = readVariationRange(stability_xstart, stability_xend);
    if (!range)
        return;
    const std::optional<StabilitySweep> sweep =
        cavity.calcStability(element, range->first, range->second, stabilityEntry->field());
    if (!sweep) {
        printSweepFailure(cavity);
        bottomBar->showMessage(pleaseCalculate, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    resultsFor.stability = rowsDigest();
    stabilityPlot->setWavelength(cavity.wl_mm);
    stabilityPlot->plotData(QStringLiteral("stability"), {sweep->x}, {sweep->tangential}, {sweep->x},
                            {sweep->sagittal}, QString::fromStdString(sweep->xLabel), std::nullopt,
                            std::nullopt, std::nullopt, 0.0, 1.0);
}

void MyApp::handle_button_calcBeamsize() {
    const std::optional<int> watched = elementNumberOf(beamsize_comboBox_watch->currentText().toStdString());
    const int varied = beamsize_comboBox_var->currentIndex();
    if (!watched || varied < 0) {
        bottomBar->showMessage(addElements, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto range = readVariationRange(beamsize_xstart, beamsize_xend);
    if (!range)
        return;
    const std::optional<BeamsizeSweep> sweep =
        cavity.calcBeamsize(*watched, varied, range->first, range->second, beamsizeEntry->field());
    if (!sweep) {
        printSweepFailure(cavity);
        bottomBar->showMessage(pleaseCalculate, StatusBar::defaultTime, MessageKind::error);
        return;
    }
    resultsFor.beamsize = rowsDigest();
    beamsizePlot->setWavelength(cavity.wl_mm);
    // The x axis shows the range asked for, also where the cavity is unstable and nothing is drawn.
    const auto [start, end] = *range;
    const std::optional<double> from = start != end ? std::optional(std::min(start, end)) : std::nullopt;
    const std::optional<double> to = start != end ? std::optional(std::max(start, end)) : std::nullopt;
    beamsizePlot->plotData(QStringLiteral("beamsize"), {sweep->x}, {withGaps(sweep->tangential)}, {sweep->x},
                           {withGaps(sweep->sagittal)}, QString::fromStdString(sweep->xLabel),
                           QString::fromStdString(sweep->yLabel), from, to);
}

void MyApp::handle_button_calcMap() {
    const std::optional<MapSettings> settings = mapPage->settings();
    if (!settings) {
        bottomBar->showMessage(QStringLiteral("Please enter the ranges and numbers of values of X and Y."),
                               5000, MessageKind::warning);
        return;
    }
    if (!cavity.basicSetup()) {
        bottomBar->showMessage(
            QString::fromStdString(setupFaultMessage(*cavity.lastSetupFault(), cavity.elementList)),
            StatusBar::defaultTime, MessageKind::error);
        return;
    }
    if (const std::optional<std::string> problem = mapSettingsProblem(cavity, *settings)) {
        bottomBar->showMessage(QStringLiteral("Error: ") + QString::fromStdString(*problem),
                               StatusBar::defaultTime, MessageKind::error);
        return;
    }
    const auto record = [this](const MapAxis& axis) -> const ElementRecord& {
        return cavity.elementList[static_cast<std::size_t>(axis.element)];
    };
    const auto entry = [&](const MapAxis& axis) {
        return *(axis.field == EntryField::entry1 ? record(axis).entry1 : record(axis).entry2);
    };
    const QPointF current(entry(settings->x), entry(settings->y));
    const QString xLabel = QString::fromStdString(variationLabel(record(settings->x), settings->x.field));
    const QString yLabel = QString::fromStdString(variationLabel(record(settings->y), settings->y.field));
    const Digest madeFor = rowsDigest();
    const auto elements = currentElements();
    const MapRequest request = mapRequest(cavity, *settings);
    // The window goes on while the map is calculated: no second map meanwhile.
    mapPage->calculateButton()->setEnabled(false);
    ParameterMap map = runMapWithProgress(request, this);
    mapPage->calculateButton()->setEnabled(true);
    resultsFor.map = madeFor;
    mapCavity = elements;
    const bool cancelled = map.status == SearchStatus::Cancelled;
    mapPage->canvas()->setWavelength(request.wl_mm);
    mapPage->showMap(std::move(map), xLabel, yLabel, current);
    refreshOutOfDate();
    if (cancelled)
        bottomBar->showMessage(QStringLiteral("Map cancelled: the points not calculated are grey."),
                               StatusBar::defaultTime, MessageKind::warning);
}

void MyApp::useMapPoint(const PlotMapPoint& point) {
    const std::optional<MapSettings> shown = mapPage->shownSettings();
    if (!shown)
        return;
    if (currentElements() != mapCavity) {
        bottomBar->showMessage(
            QStringLiteral("Error: this map was made for another cavity: elements have been "
                           "added, removed, moved or retyped since. Calculate the map again "
                           "to use its values."),
            StatusBar::defaultTime, MessageKind::error);
        return;
    }
    std::vector<EntryValueFor> values;
    for (const auto& [axis, value] : {std::pair{shown->x, point.x}, std::pair{shown->y, point.y}})
        values.push_back({mapCavity[static_cast<std::size_t>(axis.element)].first,
                          axis.field == EntryField::entry1 ? "entry1" : "entry2", value});
    writeEntryValues(values, QStringLiteral("Use map point"));
    handle_button_calcCavity();
}

bool MyApp::handle_button_crossSectionUpdate() {
    if (!cavity.hasSolution()) {
        bottomBar->showMessage(pleaseCalculate, StatusBar::defaultTime, MessageKind::error);
        return false;
    }
    const int segments = static_cast<int>(cavity.z_tan.size());
    if (segments == 0) {
        bottomBar->showMessage(reportError);
        return false;
    }
    const int maximum = segments * samplesPerSegment - 1;
    crossSectionSlider->setMaximum(maximum);
    crossSectionSlider->setTickInterval(static_cast<int>(std::lround(maximum / 10.0)));
    return modified_crossSectionSlider(0);
}

bool MyApp::modified_crossSectionSlider(int value) {
    if (!cavity.hasSolution()) {
        bottomBar->showMessage(pleaseCalculate, StatusBar::defaultTime, MessageKind::warning);
        return false;
    }
    const std::size_t segment = static_cast<std::size_t>(value / samplesPerSegment);
    const std::size_t point = static_cast<std::size_t>(value % samplesPerSegment);
    if (value < 0 || segment >= cavity.z_tan.size() || segment >= cavity.wz_tan.size() ||
        segment >= cavity.wz_sag.size()) {
        bottomBar->showMessage(reportError);
        return false;
    }
    update_crossSectionBox(cavity.z_tan[segment][point]);

    // Both axes span 1.1 times the larger radius of this cross-section, in µm, so that a small spot
    // fills the plot as well as a large one.
    const double tangential = cavity.wz_tan[segment][point] * 1000.0;
    const double sagittal = cavity.wz_sag[segment][point] * 1000.0;
    const double larger = std::max(tangential, sagittal) * 1.1;
    const double extent = std::isfinite(larger) && larger > 0.0 ? larger : 1000000.0;
    label_crossSectionRadii->setText(QStringLiteral("w tangential = %1, w sagittal = %2")
                                         .arg(micrometres(tangential), micrometres(sagittal)));
    crossSectionPlot->plotData(QStringLiteral("crossSection"), {{0.0}}, {{tangential}}, {{0.0}}, {{sagittal}},
                               std::nullopt, std::nullopt, -extent, extent, -extent, extent);
    refreshOutOfDate();
    return true;
}

void MyApp::handle_crossSectionBox_entered() {
    const EntryValue z = readEntry(crossSectionBox);
    if (!z || !cavity.hasSolution())
        return;
    const int point = nearestPoint(cavity, *z);
    if (point == crossSectionSlider->value())
        modified_crossSectionSlider(point);
    else
        crossSectionSlider->setValue(point);
}

void MyApp::update_crossSectionBox(double z) {
    crossSectionBox->setText(QString::fromStdString(formatNumber(std::nearbyint(z * 100.0) / 100.0)));
}

bool MyApp::showABCD() {
    auto* matrices = new MainWidget;
    matrixWindows.erase(std::remove_if(matrixWindows.begin(), matrixWindows.end(),
                                       [](const MatricesWindow& open) { return !open.window; }),
                        matrixWindows.end());
    matrixWindows.push_back({matrices, resultsFor.matrices});
    matrices->title(QStringLiteral("ABCD Matrices"));
    refreshOutOfDate();
    if (!cavity.cavityMatrix) {
        bottomBar->showMessage(QStringLiteral("Error: No matrices calculated yet."), StatusBar::defaultTime,
                               MessageKind::error);
        return false;
    }
    matrices->addMatrixPair(QStringLiteral("Cavity matrix"), *cavity.cavityMatrix);
    for (const ElementRecord& record : cavity.elementList)
        if (record.matrix)
            matrices->addMatrixPair(QString::fromStdString(entryText(record)), *record.matrix);
    return true;
}

std::vector<MainWidget*> MyApp::matricesWindows() const {
    std::vector<MainWidget*> open;
    for (const MatricesWindow& matrices : matrixWindows)
        if (matrices.window)
            open.push_back(matrices.window.data());
    return open;
}

bool lastCalculationSucceeded(const orlenz::cavity& model) {
    return !model.lastSetupFault() && !model.lastBeamFault() && model.cavityMatrix &&
           orlenz::cavity::stabilityBool(*model.cavityMatrix) && model.hasSolution();
}

QString lastCalculationFault(const orlenz::cavity& model) {
    if (const auto fault = model.lastSetupFault())
        return QString::fromStdString(setupFaultMessage(*fault, model.elementList));
    if (const auto fault = model.lastBeamFault())
        return QString::fromStdString(beamFaultMessage(*fault, *model.cavityMatrix));
    return QString();
}

void MyApp::cavityEdited() {
    refreshWindowTitle();
    refreshOutOfDate();
}

void MyApp::refreshOutOfDate() {
    const QString note = QStringLiteral("Out of date: the cavity has changed since this calculation");
    const Digest shown = rowsDigest();
    const auto outOfDate = [&shown](const std::optional<Digest>& madeFor) {
        return madeFor && *madeFor != shown;
    };
    cavityPlot->setOutOfDate(outOfDate(resultsFor.solution), note);
    beamDataPage->setOutOfDate(outOfDate(resultsFor.solution), note);
    crossSectionPlot->setOutOfDate(outOfDate(resultsFor.solution), note);
    stabilityPlot->setOutOfDate(outOfDate(resultsFor.stability), note);
    beamsizePlot->setOutOfDate(outOfDate(resultsFor.beamsize), note);
    mapPage->canvas()->setOutOfDate(outOfDate(resultsFor.map), note);
    for (const MatricesWindow& matrices : matrixWindows)
        if (matrices.window)
            matrices.window->setOutOfDate(outOfDate(matrices.madeFor), note);
    refreshMatching();
}

} // namespace orlenz
