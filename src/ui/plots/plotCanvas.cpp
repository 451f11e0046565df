// The canvas itself: the figure and its axes, the drawing calls of the cavity, the sweeps and the
// cross-section, the fitting of the axes and the out-of-date veil.

#include "ui/plots/plotCanvas.h"

#include "common/numberText.h"
#include "ui/plots/plotParts.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {

const QColor ellipseColor("#1F77B4");
constexpr double autoMargin = 0.05;

// The smallest rectangle holding every finite point drawn.
struct Bounds {
    // The limits start inverted, so the first finite point sets all four. If none comes, the lower
    // limit stays above the upper one, which autoRange takes as "no data".
    double xMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();

    void include(double x, double y) {
        // A point with one bad coordinate counts for neither axis, and an infinite one cannot
        // stretch the range to infinity.
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
};

// An automatic axis range: the data's span with a margin at both ends; 0..1 without data.
QCPRange autoRange(double lower, double upper) {
    if (lower > upper)
        return QCPRange(0, 1);
    const double span = upper - lower;
    // Data from 2 to 6 gets a pad of 0.2 and shows as 1.8..6.2. Without a span the pad comes from
    // the value itself: 10 gives 9.5..10.5, and 0 gives -0.05..0.05, so the range never collapses
    // to a point for ordinary values.
    const double pad = span > 0 ? autoMargin * span : std::max(autoMargin * std::abs(lower), autoMargin);
    return QCPRange(lower - pad, upper + pad);
}

} // namespace

// Packs all segments of a trace into one graph, with a point without a value between neighbours to
// break the line, and notes each length in `sizes` so that segments() can take them apart again.
// The positions must have passed inKeyOrder.
SegmentsGraph::SegmentsGraph(QCPAxis* xAxis, QCPAxis* yAxis, const PlotTrace& trace)
    : QCPGraph(xAxis, yAxis) {
    QVector<double> keys;
    QVector<double> values;
    for (std::size_t i = 0; i < std::min(trace.z.size(), trace.w.size()); ++i) {
        const PlotPoints& z = trace.z[i];
        const PlotPoints& w = trace.w[i];
        const std::size_t size = std::min(z.size(), w.size());
        // The parting point repeats the last key, which keeps the keys in order. Segments of 3 and
        // 2 points are thus stored as 6. Nothing is parted while no point is stored, so leading
        // empty segments add none; segments() relies on the same condition.
        if (!keys.isEmpty()) {
            keys.append(keys.last());
            values.append(std::numeric_limits<double>::quiet_NaN());
        }
        keys.append(QVector<double>(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(size)));
        values.append(QVector<double>(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(size)));
        sizes.push_back(size);
    }
    // `true` declares the keys sorted already, so the library does not sort them. Sorting could
    // also exchange points of equal key, such as a parting point and its neighbour.
    setData(keys, values, true);
    setAdaptiveSampling(keys.size() >= manySamples);
}

std::vector<PlotCurveInfo> SegmentsGraph::segments() const {
    std::vector<PlotCurveInfo> curves;
    auto point = data()->constBegin();
    for (const std::size_t size : sizes) {
        // Mirrors the constructor's test: a parting point precedes every segment except those that
        // begin at the very start of the data.
        if (point != data()->constBegin())
            ++point; // the parting point
        PlotCurveInfo curve{name(), pen().color(), {}, {}};
        for (std::size_t k = 0; k < size; ++k, ++point) {
            curve.x.push_back(point->key);
            curve.y.push_back(point->value);
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

// Tells whether the positions never step back, within a segment or from one to the next, which a
// single graph needs. {0, 5} and {5, 8} pass, {0, 5} and {3, 8} do not.
bool SegmentsGraph::inKeyOrder(const PlotSegments& z) {
    double last = -std::numeric_limits<double>::infinity();
    for (const PlotPoints& segment : z) {
        for (const double position : segment) {
            // Negated so that a NaN position also fails; `position < last` would let it through.
            if (!(position >= last))
                return false;
            last = position;
        }
    }
    return true;
}

// Sampled, the line zigzags over every pixel column: drawn as separate pieces it costs a
// fraction of one long polyline, whose whole outline the painter would have to fill.
void SegmentsGraph::draw(QCPPainter* painter) {
    // The hints belong to the whole plot, so they are put back after this graph is drawn and the
    // other plottables keep theirs.
    const QCP::PlottingHints hints = mParentPlot->plottingHints();
    mParentPlot->setPlottingHint(QCP::phFastPolylines, adaptiveSampling());
    QCPGraph::draw(painter);
    mParentPlot->setPlottingHints(hints);
}

PlotCanvas::PlotCanvas(const QString& xlabel, const QString& ylabel, QWidget* parent)
    : QWidget(parent), m_plot(new QCustomPlot(this)), m_title(new QCPTextElement(m_plot)) {
    auto* layout = new QVBoxLayout(this);
    // Without margins the plot fills the canvas, so pixel positions in the plot are also positions
    // on this widget, as pixelOf assumes.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The new row pushes the axes down to row 1 and frees cell (0, 0) for the title.
    m_plot->plotLayout()->insertRow(0);
    m_plot->plotLayout()->addElement(0, 0, m_title);
    m_plot->axisRect()->setupFullAxesBox(true);
    const QPen gridPen(QColor(176, 176, 176), 0.8, Qt::DashLine);
    for (QCPAxis* axis : {m_plot->xAxis, m_plot->yAxis}) {
        axis->grid()->setVisible(true);
        axis->grid()->setPen(gridPen);
        // With no pen for the zero line, the line at 0 is drawn like the other grid lines.
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->grid()->setSubGridVisible(false);
    }
    // showLegendOfLastCurves picks the entries itself; automatic ones would list every segment
    // that is drawn as a curve of its own.
    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->legend->setBrush(QColor(255, 255, 255, 220));
    m_plot->legend->setBorderPen(QPen(QColor(160, 160, 160)));
    m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    m_plot->setInteraction(QCP::iRangeZoom, true);
    m_plot->setNoAntialiasingOnDrag(true);

    connect(m_plot, &QCustomPlot::afterLayout, this, &PlotCanvas::keepEqualAspect);
    // Connected before the relay to redrawn, so a slot of that signal already finds the request
    // cleared and can make a new one without its flag being wiped.
    connect(m_plot, &QCustomPlot::afterReplot, this, [this] { m_redrawRequested = false; });
    connect(m_plot, &QCustomPlot::afterReplot, this, &PlotCanvas::redrawn);
    connect(m_plot, &QCustomPlot::mouseMove, this, &PlotCanvas::reportCursor);
    connect(m_plot, &QCustomPlot::mousePress, this, &PlotCanvas::pinCursor);
    // The cursor has a buffered layer of its own, so that following the mouse redraws only it.
    m_plot->addLayer(cursorLayer, m_plot->layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    m_plot->layer(cursorLayer)->setMode(QCPLayer::lmBuffered);
    for (QCPAxis* axis : {m_plot->xAxis, m_plot->yAxis})
        connect(axis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this,
                &PlotCanvas::rememberRequestedView);

    updateGeometry();
    // Comes last because it sets ranges and replots at once, which already runs the connections
    // made above.
    plot_init(xlabel, ylabel);
}

void PlotCanvas::setWavelength(double wl_mm) {
    m_wavelength = wl_mm;
}

void PlotCanvas::plot_init(const QString& xlabel, const QString& ylabel) {
    m_plot->xAxis->setLabel(xlabel);
    m_plot->yAxis->setLabel(ylabel);
    m_title->setText(QStringLiteral("λ = "));
    m_home = View{};
    setView(m_home);
    m_plot->replot();
}

void PlotCanvas::plotCavity(const CavityPlot& plot) {
    clearDrawing();
    const PlotPoints origin{0.0};
    const auto& [tangential, sagittal] = plot.beam;
    // A plane without segments gets a single point at the origin, so that its name still appears
    // in the legend. addSegments then returns at once for it.
    if (tangential.z.empty())
        addCurve(origin, origin, tangentialName, tangentialColor);
    if (sagittal.z.empty())
        addCurve(origin, origin, sagittalName, sagittalColor);
    addSegments(tangential, tangentialName, tangentialColor);
    addSegments(sagittal, sagittalName, sagittalColor);
    showLegendOfLastCurves();
    // Must follow clearDrawing, which empties the names.
    m_segmentNames = plot.segmentNames;
    finishDrawing(plot.axes);
    // The marks are added after the axes are fitted, so they cannot influence the limits. They
    // still appear in the same redraw, since finishDrawing only queues it.
    addElementMarks(plot.elements);
    addWaistMarks(plot.waists);
}

void PlotCanvas::plotSweep(const SweepPlot& plot) {
    clearDrawing();
    addCurve(plot.x, plot.tangential, tangentialName, tangentialColor);
    addCurve(plot.x, plot.sagittal, sagittalName, sagittalColor);
    showLegendOfLastCurves();
    finishDrawing(plot.axes);
}

void PlotCanvas::plotCrossSection(const CrossSectionPlot& plot) {
    clearDrawing();
    // Set after clearDrawing, which switches equal aspect off for every new drawing.
    m_equalAspect = true;
    const QPointF centre = plot.centre;
    if (std::isfinite(centre.x()) && std::isfinite(centre.y()) && std::isfinite(plot.tangential) &&
        std::isfinite(plot.sagittal)) {
        auto* ellipse = new QCPItemEllipse(m_plot);
        // The two radii are semi-axes and y grows upwards, so the top left corner has the larger
        // y: centre (1, 2) with radii 3 and 1 gives corners (-2, 3) and (4, 1).
        ellipse->topLeft->setCoords(centre.x() - plot.tangential, centre.y() + plot.sagittal);
        ellipse->bottomRight->setCoords(centre.x() + plot.tangential, centre.y() - plot.sagittal);
        ellipse->setPen(Qt::NoPen);
        ellipse->setBrush(ellipseColor);
    }
    finishDrawing(plot.axes);
}

// Removes what the last drawing put on the plot and resets the pointers to it, since clearItems
// deletes the items. Dropping the veil is what makes the new drawing current. The cursor's
// position and pinned state are kept, so placeCursor can bring it back.
void PlotCanvas::clearDrawing() {
    m_plot->clearPlottables();
    removeColorMap();
    m_plot->clearItems();
    m_veil = nullptr;
    m_note = nullptr;
    m_segmentNames.clear();
    m_elementMarks = nullptr;
    m_waistMarks = nullptr;
    m_cursorLine = nullptr;
    m_cursorText = nullptr;
    m_plot->legend->clearItems();
    m_plot->legend->setVisible(false);
    m_equalAspect = false;
}

// Runs once the curves or the ellipse exist, because fitAxes measures what is on the plot. A label
// that `axes` leaves out keeps its previous text.
void PlotCanvas::finishDrawing(const PlotAxes& axes) {
    if (axes.xLabel)
        m_plot->xAxis->setLabel(*axes.xLabel);
    if (axes.yLabel)
        m_plot->yAxis->setLabel(*axes.yLabel);
    fitAxes(axes);
    setTitle();
    placeCursor();
    requestRedraw();
}

void PlotCanvas::setTitle() {
    m_title->setText(QStringLiteral("λ = ") + QString::fromStdString(formatNumber(m_wavelength * 1000000.0)) +
                     QStringLiteral(" nm"));
}

void PlotCanvas::addSegments(const PlotTrace& trace, const QString& name, const QColor& color) {
    if (trace.z.empty() || trace.w.empty())
        return;
    // A graph orders its points by key, so a trace that runs backwards is drawn as one curve per
    // segment, which keeps the points in the given order.
    if (!SegmentsGraph::inKeyOrder(trace.z)) {
        for (size_t i = 0; i < std::min(trace.z.size(), trace.w.size()); ++i)
            addCurve(trace.z[i], trace.w[i], name, color);
        return;
    }
    // The graph registers itself with the plot of its axes, which owns it from then on and deletes
    // it in clearPlottables.
    auto* graph = new SegmentsGraph(m_plot->xAxis, m_plot->yAxis, trace);
    graph->setName(name);
    graph->setPen(QPen(color, curveWidth));
}

void PlotCanvas::addCurve(const PlotPoints& x, const PlotPoints& y, const QString& name,
                          const QColor& color) {
    // The longer list is cut to the length of the shorter one.
    const int size = static_cast<int>(std::min(x.size(), y.size()));
    auto* curve = new QCPCurve(m_plot->xAxis, m_plot->yAxis);
    curve->setData(QVector<double>(x.begin(), x.begin() + size),
                   QVector<double>(y.begin(), y.begin() + size));
    curve->setName(name);
    curve->setPen(QPen(color, curveWidth));
    // One point makes no line, so it is shown as a disc.
    if (size == 1)
        curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
}

void PlotCanvas::showLegendOfLastCurves() {
    for (const QString& name : {tangentialName, sagittalName}) {
        // Searches from the newest plottable back and stops at the first match, so a plane drawn
        // as many curves gets one legend entry.
        for (int i = m_plot->plottableCount() - 1; i >= 0; --i) {
            if (m_plot->plottable(i)->name() == name) {
                m_plot->plottable(i)->addToLegend();
                break;
            }
        }
    }
    m_plot->legend->setVisible(m_plot->legend->itemCount() > 0);
}

void PlotCanvas::fitAxes(const PlotAxes& axes) {
    Bounds bounds;
    const auto includeData = [&bounds](const auto& data) {
        for (auto point = data->constBegin(); point != data->constEnd(); ++point)
            bounds.include(point->key, point->value);
    };
    // A graph's points that part its segments have no value, which bounds leave out.
    for (int i = 0; i < m_plot->plottableCount(); ++i) {
        // The cast also accepts SegmentsGraph, which derives from QCPGraph.
        if (const auto* graph = qobject_cast<QCPGraph*>(m_plot->plottable(i)))
            includeData(graph->data());
        else if (const auto* curve = qobject_cast<QCPCurve*>(m_plot->plottable(i)))
            includeData(curve->data());
    }
    for (int i = 0; i < m_plot->itemCount(); ++i) {
        // An ellipse is an item, not a plottable, and its two corners span all of it. Other kinds
        // of item do not affect the axes.
        if (const auto* ellipse = qobject_cast<QCPItemEllipse*>(m_plot->item(i))) {
            bounds.include(ellipse->topLeft->coords().x(), ellipse->topLeft->coords().y());
            bounds.include(ellipse->bottomRight->coords().x(), ellipse->bottomRight->coords().y());
        }
    }
    const QCPRange x = autoRange(bounds.xMin, bounds.xMax);
    const QCPRange y = autoRange(bounds.yMin, bounds.yMax);
    // Each given limit replaces only its own end: data from 2 to 6 with xMin = 0 shows 0..6.2.
    m_home = View{axes.xMin.value_or(x.lower), axes.xMax.value_or(x.upper), axes.yMin.value_or(y.lower),
                  axes.yMax.value_or(y.upper)};
    setView(m_home);
}

void PlotCanvas::setView(const View& view) {
    m_plot->xAxis->setRange(view.xLower, view.xUpper);
    m_plot->yAxis->setRange(view.yLower, view.yUpper);
    // Stored last and in full: while the ranges are set one by one, rememberRequestedView records
    // the new x with the old y, and a range that stays the same sends no signal at all.
    m_requestedView = view;
}

PlotCanvas::View PlotCanvas::currentView() const {
    const QCPRange x = m_plot->xAxis->range();
    const QCPRange y = m_plot->yAxis->range();
    return View{x.lower, x.upper, y.lower, y.upper};
}

void PlotCanvas::rememberRequestedView() {
    // Ranges set by keepEqualAspect are not requests. If they were recorded, each change of the
    // widget's shape would widen the already widened view further.
    if (!m_fittingAspect)
        m_requestedView = currentView();
}

// With equal aspect, the requested view is widened along one axis until a unit of x is as long
// on the screen as a unit of y; run after every layout, so it follows the widget's shape.
void PlotCanvas::keepEqualAspect() {
    const QRect rect = m_plot->axisRect()->rect();
    if (!m_equalAspect || rect.width() <= 0 || rect.height() <= 0)
        return;
    const View& view = m_requestedView;
    const double width = std::abs(view.xUpper - view.xLower);
    const double height = std::abs(view.yUpper - view.yLower);
    // The axis needing more units per pixel sets the scale for both. A view 4 wide and 2 high on
    // 400 x 400 pixels needs 0.01 and 0.005; with 0.01, x stays 4 long and y grows to 4 around its
    // middle.
    const double unitsPerPixel = std::max(width / rect.width(), height / rect.height());
    m_fittingAspect = true;
    m_plot->xAxis->setRange((view.xLower + view.xUpper) / 2, unitsPerPixel * rect.width(), Qt::AlignCenter);
    m_plot->yAxis->setRange((view.yLower + view.yUpper) / 2, unitsPerPixel * rect.height(), Qt::AlignCenter);
    m_fittingAspect = false;
    // The ticks were laid out for the requested view; lay them out again for the widened one.
    m_plot->axisRect()->update(QCPLayoutElement::upPreparation);
}

void PlotCanvas::requestRedraw() {
    m_redrawRequested = true;
    // Queued, so several requests made before the event loop runs end in a single replot.
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void PlotCanvas::setOutOfDate(bool outOfDate, const QString& note) {
    // Nothing to do if the state is the same and so is the note shown. A new note on a veiled
    // drawing passes this test, and both items are then rebuilt.
    if (outOfDate == (m_veil != nullptr) && (!m_note || m_note->text() == note))
        return;
    if (m_veil) {
        m_plot->removeItem(m_veil);
        m_plot->removeItem(m_note);
        m_veil = nullptr;
        m_note = nullptr;
    }
    if (outOfDate) {
        // Above the curves and the legend, so that both look greyed; the note above everything.
        m_veil = new QCPItemRect(m_plot);
        m_veil->setLayer(QStringLiteral("legend"));
        m_veil->setClipToAxisRect(true);
        // Ratios of the axis rectangle, from (0, 0) to (1, 1), keep the veil over the whole
        // drawing while the view is panned, zoomed or resized.
        m_veil->topLeft->setType(QCPItemPosition::ptAxisRectRatio);
        m_veil->bottomRight->setType(QCPItemPosition::ptAxisRectRatio);
        m_veil->topLeft->setCoords(0, 0);
        m_veil->bottomRight->setCoords(1, 1);
        m_veil->setPen(Qt::NoPen);
        m_veil->setBrush(QColor(235, 235, 235, 190));

        m_note = new QCPItemText(m_plot);
        m_note->setLayer(QStringLiteral("overlay"));
        m_note->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_note->position->setCoords(0.5, 0.5);
        m_note->setPositionAlignment(Qt::AlignCenter);
        m_note->setText(note);
        m_note->setColor(QColor(90, 90, 90));
        m_note->setBrush(QColor(255, 255, 255, 230));
        m_note->setPen(QPen(QColor(140, 140, 140)));
        m_note->setPadding(QMargins(8, 5, 8, 5));
    }
    requestRedraw();
}

QPoint PlotCanvas::pixelOf(QPointF point) const {
    // Uses the axis ranges as they stand. With equal aspect these are widened only during the next
    // layout, so the result for a fresh drawing holds after its redraw.
    return QPoint(static_cast<int>(std::lround(m_plot->xAxis->coordToPixel(point.x()))),
                  static_cast<int>(std::lround(m_plot->yAxis->coordToPixel(point.y()))));
}

QSize PlotCanvas::sizeHint() const {
    return QSize(500, 400);
}

QSize PlotCanvas::minimumSizeHint() const {
    return QSize(240, 180);
}

} // namespace orlenz
