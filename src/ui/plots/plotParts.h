#pragma once
// The pieces of the plotting library that the files of PlotCanvas share: the colours and names
// of the planes, the graph that draws a plane's segments, and the element and waist markers
// with the placing of their texts. Included by the canvas's own files alone, so that no header
// outside them includes the plotting library.

#include "ui/plots/plotDrawings.h"

#include <qcustomplot.h>

#include <cstddef>
#include <vector>

namespace orlenz {

struct PlotCurveInfo;

inline const QColor tangentialColor{"#008000"};
inline const QColor sagittalColor{"#0000FF"};
inline const QString tangentialName = QStringLiteral("Tangential");
inline const QString sagittalName = QStringLiteral("Sagittal");
constexpr double curveWidth = 1.5;
// The buffered layer of the cursor, above the legend.
inline const QString cursorLayer = QStringLiteral("cursor");

QColor withAlpha(QColor color, double alpha);
// The element markers' orange.
QColor markerColor();
constexpr double markerWidth = 0.7;

// How a text stands at its anchor and how it looks. The box is the text's rectangle widened
// by the padding; it is aligned at the anchor by `alignment` and then turned about the anchor by
// `rotation` (degrees, clockwise on the screen, so -90 reads upwards).
struct TextLook {
    QFont font;
    double rotation = 0;
    Qt::Alignment alignment = Qt::AlignCenter;
    QColor color = Qt::black;
    QBrush brush = Qt::NoBrush;
    QPen pen = Qt::NoPen;
    QMargins padding;
    // A box with rounded corners placed to fractions of a pixel, or, as the plotting widget
    // places its text items, a plain box put on whole pixels.
    bool rounded = true;
};

// A text to be drawn at an anchor given in data units, moved by a distance in pixels.
struct PlacedText {
    QString text;
    QPointF anchor;
    const TextLook* look;
    QPointF pixelOffset;
};

// Where texts stand on the widget, and which of them are drawn: each one whose bounding
// rectangle on the widget meets no text drawn before it, so that texts never cover each other.
// Where all fit, all are drawn.
struct TextPlaces {
    std::vector<QPointF> anchorPixels;
    std::vector<QRectF> pixelRects;
    std::vector<bool> drawn;
    std::vector<QRectF> boxes; // before the turn, about the anchor
};

// A text left out by `candidates` (where it is not empty) is neither placed nor drawn; `gap`
// pixels at least part the texts drawn.
TextPlaces placeTexts(const std::vector<PlacedText>& texts, const QCustomPlot& plot, const QRectF& visible,
                      const std::vector<bool>& candidates = {}, double gap = 0);

// Of marks at the pixel columns `x`, those drawn between `left` and `right`: all of them where
// they are no more than the room gives at one per `spacing` pixels. Otherwise, so that a long
// cavity shows as many as the pixels can tell apart, each one `kept` (where that is not empty),
// and each other at least `spacing` pixels from the one drawn before it and from the next one
// kept, or where the one drawn before it stands (a lens where a distance ends). The marks run
// along the axis in order.
struct ShownMarks {
    std::vector<bool> drawn;
    bool thinned = false; // whether some in view are left out (marksCrowd)
};
// Whether more of the marks stand between `left` and `right` than one per `spacing` pixels.
bool marksCrowd(const std::vector<double>& x, double left, double right, double spacing);
ShownMarks marksShown(const std::vector<double>& x, double left, double right, double spacing,
                      const std::vector<bool>& kept = {});

// The segments of one plane of a cavity drawing as one graph, each segment parted from the next
// by a point without a value, where the plotting widget draws no line. With many points, a graph
// draws only as many as the pixels can show, where a curve draws every one: a long cavity has
// hundreds of thousands. A sampled pixel column shows the span of its values, so a jump between
// two segments that share a column is drawn as a stroke; below manySamples points every point
// is drawn, exactly as separate curves are. The positions must run in order (inKeyOrder).
class SegmentsGraph : public QCPGraph {
public:
    SegmentsGraph(QCPAxis* xAxis, QCPAxis* yAxis, const PlotTrace& trace);

    // The segments as they were given, as curves named and coloured as the graph.
    std::vector<PlotCurveInfo> segments() const;

    // Whether the segments' positions run in order, each segment starting where the one before
    // it ended or later, as a graph needs them.
    static bool inKeyOrder(const PlotSegments& z);

protected:
    void draw(QCPPainter* painter) override;

private:
    // A hundred segments of a hundred points.
    static constexpr int manySamples = 10000;
    std::vector<std::size_t> sizes;
};

// The element markers of a cavity drawing as one item: an orange line at every element, each
// followed by the element's name where it has one; the names are drawn as placeTexts says. A
// long cavity's names stand apart by a gap, and its lines are thinned to one per markerSpacing
// pixels (marksShown), keeping those of the names drawn.
class ElementMarks : public QCPAbstractItem {
public:
    // The names stand by the limits of the y axis as they are now.
    ElementMarks(QCustomPlot* plot, const std::vector<PlotElement>& elements);

    std::vector<double> positions;
    std::vector<PlacedText> names;

    // What the present view shows: the names drawn, apart by a gap where the lines are
    // thinned, and the lines drawn, with those of the names drawn; the lines' pixel columns.
    struct Shown {
        TextPlaces names;
        ShownMarks lines;
        std::vector<double> linePixels;
    };
    Shown shown() const;
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

protected:
    void draw(QCPPainter* painter) override;

private:
    std::vector<double> linePixels() const;
    QRectF lineSpan() const;

    std::vector<std::size_t> nameMarker; // the marker each name belongs to
};

// The waist markers of a cavity drawing as one item: a small circle at each waist in its plane's
// colour and its text beside it, above the circle for the tangential plane and below it for the
// sagittal one; the texts are drawn as placeTexts says. Each plane's circles are thinned as the
// element lines are, to one per waistSpacing pixels.
class WaistMarks : public QCPAbstractItem {
public:
    WaistMarks(QCustomPlot* plot, const std::vector<PlotWaist>& waists);

    const std::vector<PlotWaist> waists;

    // The circles drawn in the present view, each plane's thinned as element lines are, and the
    // texts: only those of the circles drawn (`symbols`, as symbolsShown gives them).
    std::vector<bool> symbolsShown() const;
    TextPlaces placeTexts(const std::vector<bool>& symbols) const;
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

protected:
    void draw(QCPPainter* painter) override;

private:
    TextLook looks[2];
    std::vector<PlacedText> texts;
};

} // namespace orlenz
