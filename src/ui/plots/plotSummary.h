#pragma once
// What a plot canvas shows, read back from the plotting widget (PlotCanvas::summary), for the
// tests and the screenshots. Data and labels are exact as soon as a drawing call returns; the
// pixel figures (pixelRect, anchorPixel, the pixels per unit) and the ranges of an equal-aspect
// plot hold after the next redraw (see PlotCanvas::redrawn).

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace orlenz {

struct PlotCurveInfo {
    QString name;
    QColor color;
    std::vector<double> x;
    std::vector<double> y;
};

struct PlotLegendEntry {
    QString name;
    QColor color;
};

struct PlotMarkerInfo {
    double x = 0;
    QColor color;
    double width = 0;
    // Whether the line is drawn in the present view: one outside the axes, or one of a long
    // cavity closer to the line drawn before it than the pixels tell apart, is left out.
    bool drawn = true;
};

struct PlotLabelInfo {
    QString text;
    QPointF anchor;      // data units
    double rotation = 0; // degrees counter-clockwise: 90 reads upwards
    QColor textColor;
    QColor boxColor;  // fill of the box behind the text; alpha 0 when there is no box
    QColor edgeColor; // alpha 0 when the box has no edge
    double edgeWidth = 0;
    QPointF anchorPixel; // the anchor on the widget
    QRectF pixelRect;    // bounding rectangle of the text and its box on the widget
    // Whether the label is drawn in the present view: one that would cover a label drawn before
    // it, or that lies outside the axes, is left out.
    bool drawn = true;
};

struct PlotEllipseInfo {
    QPointF centre;
    double semiAxisX = 0;
    double semiAxisY = 0;
    QColor fill;
    bool outlined = false;
};

struct PlotWaistInfo {
    QPointF position; // data units
    QColor color;
    QString text;
    bool textDrawn = true;   // as a label's drawn
    bool symbolDrawn = true; // as a marker's drawn
};

struct PlotCursorInfo {
    double x = 0;
    bool pinned = false;
    QString text;
};

// What a map drawing shows (plotMap).
struct PlotMapInfo {
    int columns = 0; // grid points along x
    int rows = 0;    // along y
    QString quantity;
    double lower = 0, upper = 0; // the colour scale's range
    bool logarithmic = false;
    QColor noBeamColor;             // of the points without a value
    std::vector<QLineF> boundary;   // the boundary of the points with a value
    std::optional<QPointF> current; // the marked point
};

struct PlotSummary {
    QString title;
    QString xLabel;
    QString yLabel;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double xPixelsPerUnit = 0, yPixelsPerUnit = 0;
    bool dashedGrid = false;
    bool equalAspect = false;
    bool legendVisible = false;
    Qt::Alignment legendAlignment;
    std::vector<PlotLegendEntry> legend;
    std::vector<PlotCurveInfo> curves; // in drawing order
    std::vector<PlotMarkerInfo> markers;
    std::vector<PlotLabelInfo> labels;
    std::optional<PlotEllipseInfo> ellipse;
    // The note over a drawing that no longer matches the cavity; empty while it is current.
    QString outOfDateNote;
    std::vector<PlotWaistInfo> waists;
    std::optional<PlotCursorInfo> cursor; // while the cursor shows
    std::optional<PlotMapInfo> map;       // while a map is drawn
};

} // namespace orlenz
