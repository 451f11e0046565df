#include "ui/crosssection/crossSectionController.h"

#include "common/numberText.h"
#include "common/units.h"
#include "ui/common/numericEntry.h"
#include "ui/common/statusBar.h"
#include "ui/plots/plotCanvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {

const QString pleaseCalculate = QStringLiteral("Error: Please calculate a stable cavity first.");
const QString reportError = QStringLiteral("Error: Please report this error.");

// The point of the solution (segment * samplesPerSegment + point) nearest to the position z (mm);
// the first of equally near points.
int nearestPoint(const cavity& model, double z) {
    const std::vector<Segment>& positions = model.beamTrace[Tangential].z;
    int nearest = 0;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t segment = 0; segment < positions.size(); ++segment)
        for (std::size_t point = 0; point < samplesPerSegment; ++point)
            if (std::abs(positions[segment][point] - z) < distance) {
                distance = std::abs(positions[segment][point] - z);
                nearest = static_cast<int>(segment) * samplesPerSegment + static_cast<int>(point);
            }
    return nearest;
}

QString micrometres(double radius_um) {
    return QString::fromStdString(formatNumber(roundHalfEven(radius_um, 2))) + QStringLiteral(" µm");
}

// The path of segment `segment` in the plane's trace of the solution; none without one.
const ElementPassage* segmentPassage(const cavity& model, Plane plane, std::size_t segment) {
    if (!model.beamData)
        return nullptr;
    return lengthBearingPassage(model.beamData->traces[plane], static_cast<int>(segment));
}

// The physical radius (mm) of a sampled one of segment `segment`: n / nOutside times larger in
// the tangential plane of a Brewster element.
double physicalRadius(const cavity& model, Plane plane, std::size_t segment, double sampled) {
    const ElementPassage* passage = segmentPassage(model, plane, segment);
    return passage ? physicalFromReduced(sampled, *passage->path) : sampled;
}

} // namespace

CrossSectionController::CrossSectionController(const cavity& model, StatusBar& status,
                                               const CrossSectionWidgets& widgets, QObject* parent)
    : QObject(parent), model(model), status(status), widgets(widgets) {}

bool CrossSectionController::update() {
    if (!model.hasSolution()) {
        status.showMessage(pleaseCalculate, StatusBar::defaultTime, MessageKind::error);
        return false;
    }
    const int segments = static_cast<int>(model.beamTrace[Tangential].z.size());
    if (segments == 0) {
        status.showMessage(reportError);
        return false;
    }
    const int maximum = segments * samplesPerSegment - 1;
    widgets.slider->setMaximum(maximum);
    widgets.slider->setTickInterval(static_cast<int>(std::lround(maximum / 10.0)));
    return showPoint(0);
}

bool CrossSectionController::showPoint(int value) {
    if (!model.hasSolution()) {
        status.showMessage(pleaseCalculate, StatusBar::defaultTime, MessageKind::warning);
        return false;
    }
    const std::size_t segment = static_cast<std::size_t>(value / samplesPerSegment);
    const std::size_t point = static_cast<std::size_t>(value % samplesPerSegment);
    const BeamTrace& tangentialTrace = model.beamTrace[Tangential];
    const BeamTrace& sagittalTrace = model.beamTrace[Sagittal];
    if (value < 0 || segment >= tangentialTrace.z.size() || segment >= tangentialTrace.w.size() ||
        segment >= sagittalTrace.w.size()) {
        status.showMessage(reportError);
        return false;
    }
    showPosition(tangentialTrace.z[segment][point]);

    // The spot as it is: inside a Brewster element the physical radii, not the reduced tangential
    // one the cavity plot draws. Both axes span 1.1 times the larger radius of this cross-section,
    // in µm, so that a small spot fills the plot as well as a large one.
    const double reduced = toMicrometres(tangentialTrace.w[segment][point]);
    const double tangential = physicalRadius(model, Tangential, segment, reduced);
    const double sagittal =
        physicalRadius(model, Sagittal, segment, toMicrometres(sagittalTrace.w[segment][point]));
    const double larger = std::max(tangential, sagittal) * 1.1;
    const double extent = std::isfinite(larger) && larger > 0.0 ? larger : 1000000.0;
    QString radii = QStringLiteral("w tangential = %1, w sagittal = %2")
                        .arg(micrometres(tangential), micrometres(sagittal));
    const ElementPassage* passage = segmentPassage(model, Tangential, segment);
    if (passage && hasReducedBeam(model.elementList[passage->element].Type)) {
        const ElementRecord& element = model.elementList[passage->element];
        radii = QStringLiteral("Physical radii inside %1 %2: %3 (the cavity plot draws the reduced "
                               "tangential radius, %4)")
                    .arg(QString::number(element.Order), QString::fromStdString(element.Type), radii,
                         micrometres(reduced));
    }
    widgets.radii->setText(radii);
    CrossSectionPlot plot{QPointF(0.0, 0.0), tangential, sagittal, {}};
    plot.axes.xMin = plot.axes.yMin = -extent;
    plot.axes.xMax = plot.axes.yMax = extent;
    widgets.plot->plotCrossSection(plot);
    emit redrawn();
    return true;
}

void CrossSectionController::positionEntered() {
    const EntryValue z = readNumericEntry(*widgets.positionBox);
    if (!z || !model.hasSolution())
        return;
    const int point = nearestPoint(model, *z);
    if (point == widgets.slider->value())
        showPoint(point);
    else
        widgets.slider->setValue(point);
}

void CrossSectionController::showPosition(double z) {
    widgets.positionBox->setText(QString::fromStdString(formatNumber(std::nearbyint(z * 100.0) / 100.0)));
}

} // namespace orlenz
