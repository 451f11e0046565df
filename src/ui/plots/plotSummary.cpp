// What a canvas shows, read back from the plotting widget.

#include "ui/plots/plotCanvas.h"
#include "ui/plots/plotParts.h"

namespace orlenz {

// Turns the live state of the plotting widget into plain values that can be examined without
// touching its objects. The summary takes its curves from the plottables, and its axes, legend and
// texts from the widget's own elements, so it reports what is set there rather than what was once
// asked for. Markers and waist texts depend on the pixels available, so their visibility is worked
// out afresh for the present view. Parts that a drawing may lack are read only where their
// pointers are set. Nothing here changes the canvas.
std::vector<PlotCurveInfo> PlotCanvas::curves() const {
    std::vector<PlotCurveInfo> shown;
    for (int i = 0; i < m_plot->plottableCount(); ++i) {
        // One graph holds a whole plane, so it is split back into its segments, each reported as a
        // curve of its own. Plottables of other kinds, such as the colour map, match neither cast
        // and are passed over.
        if (const auto* graph = dynamic_cast<const SegmentsGraph*>(m_plot->plottable(i))) {
            for (PlotCurveInfo& segment : graph->segments())
                shown.push_back(std::move(segment));
        } else if (const auto* curve = qobject_cast<QCPCurve*>(m_plot->plottable(i))) {
            PlotCurveInfo info{curve->name(), curve->pen().color(), {}, {}};
            // The points keep their drawing order, and a map boundary keeps the NaN points that
            // part its lines.
            for (auto point = curve->data()->constBegin(); point != curve->data()->constEnd(); ++point) {
                info.x.push_back(point->key);
                info.y.push_back(point->value);
            }
            shown.push_back(std::move(info));
        }
    }
    return shown;
}

PlotSummary PlotCanvas::summary() const {
    PlotSummary shown;
    shown.title = m_title->text();
    shown.xLabel = m_plot->xAxis->label();
    shown.yLabel = m_plot->yAxis->label();
    const QCPRange x = m_plot->xAxis->range();
    const QCPRange y = m_plot->yAxis->range();
    shown.xMin = x.lower;
    shown.xMax = x.upper;
    shown.yMin = y.lower;
    shown.yMax = y.upper;
    // Pixels per data unit: an axis rectangle 600 pixels wide over a range of 0 to 3 gives 200.
    shown.xPixelsPerUnit = m_plot->axisRect()->width() / x.size();
    shown.yPixelsPerUnit = m_plot->axisRect()->height() / y.size();
    // Starts true and is cleared by either axis whose grid is hidden or not dashed.
    shown.dashedGrid = true;
    for (const QCPAxis* axis : {m_plot->xAxis, m_plot->yAxis})
        shown.dashedGrid &= axis->grid()->visible() && axis->grid()->pen().style() == Qt::DashLine;
    shown.equalAspect = m_equalAspect;
    shown.legendVisible = m_plot->legend->visible();
    shown.legendAlignment = m_plot->axisRect()->insetLayout()->insetAlignment(0);
    for (int i = 0; i < m_plot->legend->itemCount(); ++i) {
        if (auto* entry = qobject_cast<QCPPlottableLegendItem*>(m_plot->legend->item(i)))
            shown.legend.push_back({entry->plottable()->name(), entry->plottable()->pen().color()});
    }
    shown.curves = curves();
    if (m_note)
        shown.outOfDateNote = m_note->text();
    // The colour bar exists whenever a map does: plotMap makes both and removeColorMap drops both.
    // Its range and scale include later changes by setMapColors.
    if (m_map) {
        const QCPRange range = m_colorScale->dataRange();
        const QCPColorGradient gradient = m_colorScale->gradient();
        shown.map = PlotMapInfo{static_cast<int>(m_map->x.size()),
                                static_cast<int>(m_map->y.size()),
                                m_colorScale->label(),
                                range.lower,
                                range.upper,
                                m_colorScale->dataScaleType() == QCPAxis::stLogarithmic,
                                gradient.nanColor(),
                                m_mapBoundary,
                                m_map->current};
    }
    // Asked once, so that the lines and names reported belong to the same view.
    if (m_elementMarks) {
        const ElementMarks::Shown marks = m_elementMarks->shown();
        const TextPlaces& places = marks.names;
        for (std::size_t i = 0; i < m_elementMarks->positions.size(); ++i)
            shown.markers.push_back(
                {m_elementMarks->positions[i], markerColor(), markerWidth, marks.lines.drawn[i]});
        for (std::size_t i = 0; i < m_elementMarks->names.size(); ++i) {
            const PlacedText& name = m_elementMarks->names[i];
            const TextLook& look = *name.look;
            // An unset brush or pen still has a colour, so its style decides whether the box or
            // edge is reported as transparent.
            const bool boxed = look.brush.style() != Qt::NoBrush;
            const bool edged = look.pen.style() != Qt::NoPen;
            // The sign is turned so that angles count anticlockwise: a text drawn at -90, reading
            // upwards, is reported as 90.
            shown.labels.push_back({name.text, name.anchor, -look.rotation, look.color,
                                    boxed ? look.brush.color() : QColor(Qt::transparent),
                                    edged ? look.pen.color() : QColor(Qt::transparent),
                                    edged ? look.pen.widthF() : 0.0, places.anchorPixels[i],
                                    places.pixelRects[i], places.drawn[i]});
        }
    }
    if (m_waistMarks) {
        // The circles come first, because only the texts of circles drawn are placed.
        const std::vector<bool> symbols = m_waistMarks->symbolsShown();
        const TextPlaces places = m_waistMarks->placeTexts(symbols);
        for (std::size_t i = 0; i < m_waistMarks->waists.size(); ++i) {
            const PlotWaist& waist = m_waistMarks->waists[i];
            shown.waists.push_back({QPointF(waist.x, waist.y),
                                    waist.tangential ? tangentialColor : sagittalColor, waist.text,
                                    places.drawn[i], symbols[i]});
        }
    }
    if (m_cursorLine && m_cursorLine->visible())
        shown.cursor =
            PlotCursorInfo{m_cursorLine->point1->coords().x(), m_cursorPinned, m_cursorText->text()};
    for (int i = 0; i < m_plot->itemCount(); ++i) {
        QCPAbstractItem* item = m_plot->item(i);
        if (const auto* ellipse = qobject_cast<QCPItemEllipse*>(item)) {
            const QPointF topLeft = ellipse->topLeft->coords();
            const QPointF bottomRight = ellipse->bottomRight->coords();
            // Half the differences of the corners give the half-axes: corners (-2, 1) and (2, -1)
            // give centre (0, 0), 2 and 1. With several ellipses the last one is kept.
            shown.ellipse = PlotEllipseInfo{(topLeft + bottomRight) / 2, (bottomRight.x() - topLeft.x()) / 2,
                                            (topLeft.y() - bottomRight.y()) / 2, ellipse->brush().color(),
                                            ellipse->pen().style() != Qt::NoPen};
        }
    }
    return shown;
}

} // namespace orlenz
