#include "ui/plots/plotCanvas.h"

#include "common/numberText.h"
#include "document/safeSave.h"
#include "ui/plots/mapContour.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {

const QColor tangentialColor("#008000");
const QColor sagittalColor("#0000FF");
const QColor ellipseColor("#1F77B4");
const QString tangentialName = QStringLiteral("Tangential");
const QString sagittalName = QStringLiteral("Sagittal");
constexpr double curveWidth = 1.5;
constexpr double boxOpacity = 0.65;
constexpr double labelOffset = 5; // data units between a label and the bottom or top of the axes
constexpr double autoMargin = 0.05;
const QString cursorLayer = QStringLiteral("cursor");
constexpr double imageScale = 2.0; // a PNG image has twice the widget's pixels
constexpr double imageDotsPerInch = 192.0;
constexpr double waistSymbolSize = 7; // pixels
constexpr double waistTextOffset = 6; // pixels between a waist's symbol and its text

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

QColor markerColor() {
    return withAlpha(QColor("#FFA500"), 0.7);
}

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

// The box of `text` about its anchor at the origin, before the turn.
QRectF textBox(const QString& text, const TextLook& look) {
    const QRect textRect = QFontMetrics(look.font).boundingRect(
        0, 0, 0, 0, Qt::TextDontClip | Qt::AlignTop | Qt::AlignHCenter, text);
    QRectF box = QRectF(textRect).marginsAdded(QMarginsF(look.padding));
    QPointF topLeft;
    if (look.alignment & Qt::AlignHCenter)
        topLeft.rx() -= box.width() / 2;
    else if (look.alignment & Qt::AlignRight)
        topLeft.rx() -= box.width();
    if (look.alignment & Qt::AlignVCenter)
        topLeft.ry() -= box.height() / 2;
    else if (look.alignment & Qt::AlignBottom)
        topLeft.ry() -= box.height();
    box.moveTopLeft(look.rounded ? topLeft : QPointF(topLeft.toPoint()));
    return box;
}

QTransform textTransform(const QTransform& base, QPointF anchorPixel, const TextLook& look) {
    QTransform transform = base;
    transform.translate(anchorPixel.x(), anchorPixel.y());
    transform.rotate(look.rotation);
    return transform;
}

void drawText(QCPPainter* painter, const QString& text, QPointF anchorPixel, const QRectF& box,
              const TextLook& look) {
    painter->save();
    painter->setTransform(textTransform(painter->transform(), anchorPixel, look));
    painter->setFont(look.font);
    if (look.brush.style() != Qt::NoBrush || look.pen.style() != Qt::NoPen) {
        painter->setPen(look.pen);
        painter->setBrush(look.brush);
        if (look.rounded) {
            const double radius = std::min(box.width(), box.height()) / 4;
            painter->drawRoundedRect(box, radius, radius);
        } else {
            painter->drawRect(box);
        }
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(look.color));
    painter->drawText(box.marginsRemoved(QMarginsF(look.padding)),
                      Qt::TextDontClip | Qt::AlignTop | Qt::AlignHCenter, text);
    painter->restore();
}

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

TextPlaces placeTexts(const std::vector<PlacedText>& texts, const QCustomPlot& plot, const QRectF& visible) {
    const auto toPixel = [&plot](QPointF point) {
        return QPointF(plot.xAxis->coordToPixel(point.x()), plot.yAxis->coordToPixel(point.y()));
    };
    TextPlaces places;
    std::map<std::pair<const TextLook*, QString>, QRectF> boxes; // a long cavity repeats its names
    std::vector<QRectF> taken;
    for (const PlacedText& text : texts) {
        const auto key = std::make_pair(text.look, text.text);
        auto box = boxes.find(key);
        if (box == boxes.end())
            box = boxes.emplace(key, textBox(text.text, *text.look)).first;
        const QPointF anchorPixel = toPixel(text.anchor) + text.pixelOffset;
        const QRectF pixelRect = textTransform(QTransform(), anchorPixel, *text.look).mapRect(box->second);
        const bool drawn = pixelRect.intersects(visible) &&
                           std::none_of(taken.begin(), taken.end(), [&pixelRect](const QRectF& other) {
                               return other.intersects(pixelRect);
                           });
        if (drawn)
            taken.push_back(pixelRect);
        places.anchorPixels.push_back(anchorPixel);
        places.pixelRects.push_back(pixelRect);
        places.drawn.push_back(drawn);
        places.boxes.push_back(box->second);
    }
    return places;
}

// The looks of the element names: mirrors and lenses in plain text reading upwards, blocks in
// white on a dark box, the others on a light box reading upwards.
const TextLook& uprightLook() {
    static const TextLook look{QFont(),
                               -90,
                               Qt::AlignLeft | Qt::AlignBottom,
                               Qt::black,
                               Qt::NoBrush,
                               Qt::NoPen,
                               QMargins(3, 2, 3, 2)};
    return look;
}
const TextLook& darkBoxLook() {
    static const TextLook look{QFont(),
                               0,
                               Qt::AlignHCenter | Qt::AlignTop,
                               Qt::white,
                               withAlpha(Qt::black, boxOpacity),
                               Qt::NoPen,
                               QMargins(3, 2, 3, 2)};
    return look;
}
const TextLook& lightBoxLook() {
    static const TextLook look{QFont(),
                               -90,
                               Qt::AlignRight | Qt::AlignVCenter,
                               Qt::black,
                               withAlpha(Qt::white, boxOpacity),
                               QPen(withAlpha(Qt::black, boxOpacity), 0.5),
                               QMargins(3, 2, 3, 2)};
    return look;
}

// The segments of one plane of a cavity drawing as one graph, each segment parted from the next
// by a point without a value, where the plotting widget draws no line. With many points, a graph
// draws only as many as the pixels can show, where a curve draws every one: a long cavity has
// hundreds of thousands. A sampled pixel column shows the span of its values, so a jump between
// two segments that share a column is drawn as a stroke; below manySamples points every point
// is drawn, exactly as separate curves are. The positions must run in order (inKeyOrder).
class SegmentsGraph : public QCPGraph {
public:
    SegmentsGraph(QCPAxis* xAxis, QCPAxis* yAxis, const PlotCanvas::Segments& x,
                  const PlotCanvas::Segments& y)
        : QCPGraph(xAxis, yAxis) {
        QVector<double> keys;
        QVector<double> values;
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            const std::size_t size = std::min(x[i].size(), y[i].size());
            if (!keys.isEmpty()) {
                keys.append(keys.last());
                values.append(std::numeric_limits<double>::quiet_NaN());
            }
            keys.append(QVector<double>(x[i].begin(), x[i].begin() + static_cast<std::ptrdiff_t>(size)));
            values.append(QVector<double>(y[i].begin(), y[i].begin() + static_cast<std::ptrdiff_t>(size)));
            sizes.push_back(size);
        }
        setData(keys, values, true);
        setAdaptiveSampling(keys.size() >= manySamples);
    }

    // The segments as they were given, as curves named and coloured as the graph.
    std::vector<PlotCurveInfo> segments() const {
        std::vector<PlotCurveInfo> curves;
        auto point = data()->constBegin();
        for (const std::size_t size : sizes) {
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

    // Whether the segments' positions run in order, each segment starting where the one before
    // it ended or later, as a graph needs them.
    static bool inKeyOrder(const PlotCanvas::Segments& x) {
        double last = -std::numeric_limits<double>::infinity();
        for (const PlotCanvas::Points& segment : x) {
            for (const double position : segment) {
                if (!(position >= last))
                    return false;
                last = position;
            }
        }
        return true;
    }

protected:
    // Sampled, the line zigzags over every pixel column: drawn as separate pieces it costs a
    // fraction of one long polyline, whose whole outline the painter would have to fill.
    void draw(QCPPainter* painter) override {
        const QCP::PlottingHints hints = mParentPlot->plottingHints();
        mParentPlot->setPlottingHint(QCP::phFastPolylines, adaptiveSampling());
        QCPGraph::draw(painter);
        mParentPlot->setPlottingHints(hints);
    }

private:
    // A hundred segments of a hundred points.
    static constexpr int manySamples = 10000;
    std::vector<std::size_t> sizes;
};

// The smallest rectangle holding every finite point drawn.
struct Bounds {
    double xMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();

    void include(double x, double y) {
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
    const double pad = span > 0 ? autoMargin * span : std::max(autoMargin * std::abs(lower), autoMargin);
    return QCPRange(lower - pad, upper + pad);
}

// A gap in a curve (a sample without a value) is an empty cell.
QString csvNumber(double value) {
    return std::isnan(value) ? QString() : QString::fromStdString(formatNumber(value));
}

QString csvField(const QString& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n'))
        return text;
    return '"' + QString(text).replace('"', QStringLiteral("\"\"")) + '"';
}

struct CsvColumn {
    QString header;
    std::vector<double> values;
};

// "w (µm)" for the tangential plane gives "w tangential (µm)".
QString withPlane(const QString& label, const QString& plane) {
    const int unit = label.lastIndexOf(QLatin1String(" ("));
    return unit < 0 ? label + ' ' + plane : label.left(unit) + ' ' + plane + label.mid(unit);
}

// Two columns per curve, named by the curve; curves sharing a name are numbered from 1.
std::vector<CsvColumn> curveColumns(const PlotSummary& shown, const QString& xName, const QString& yName) {
    QHash<QString, int> curvesNamed;
    for (const PlotCurveInfo& curve : shown.curves)
        ++curvesNamed[curve.name];
    std::vector<CsvColumn> columns;
    QHash<QString, int> numbered;
    for (const PlotCurveInfo& curve : shown.curves) {
        QString name = curve.name;
        if (curvesNamed[name] > 1)
            name += ' ' + QString::number(++numbered[curve.name]);
        columns.push_back({name + ": " + xName, curve.x});
        columns.push_back({name + ": " + yName, curve.y});
    }
    return columns;
}

// The columns of the named segments of a cavity drawing, whose curves are the tangential ones
// and then the sagittal ones, one each per segment: the position (once where both planes share
// it) and the radius in each plane. None when the curves do not match the names.
std::vector<CsvColumn> segmentColumns(const PlotSummary& shown, const QStringList& names,
                                      const QString& xName, const QString& yName) {
    const auto segments = static_cast<std::size_t>(names.size());
    if (segments == 0 || shown.curves.size() != 2 * segments)
        return {};
    std::vector<CsvColumn> columns;
    for (std::size_t i = 0; i < segments; ++i) {
        const QString name = names[static_cast<int>(i)] + QStringLiteral(": ");
        const PlotCurveInfo& tangential = shown.curves[i];
        const PlotCurveInfo& sagittal = shown.curves[segments + i];
        if (tangential.x == sagittal.x) {
            columns.push_back({name + xName, tangential.x});
        } else {
            columns.push_back({name + withPlane(xName, QStringLiteral("tangential")), tangential.x});
            columns.push_back({name + withPlane(xName, QStringLiteral("sagittal")), sagittal.x});
        }
        columns.push_back({name + withPlane(yName, QStringLiteral("tangential")), tangential.y});
        columns.push_back({name + withPlane(yName, QStringLiteral("sagittal")), sagittal.y});
    }
    return columns;
}

const QColor noBeamColor("#BDBDBD");
const QColor boundaryColor("#D62728");

QCPColorGradient mapGradient(PlotMap::Scale scale) {
    QCPColorGradient gradient;
    gradient.clearColorStops();
    switch (scale) {
    case PlotMap::Scale::Stability:
        gradient.setColorStops(
            {{0.0, QColor("#FFF7BC")}, {0.5, QColor("#41B6C4")}, {1.0, QColor("#081D58")}});
        break;
    case PlotMap::Scale::Radius:
        gradient.setColorStops({{0.0, QColor("#440154")},
                                {0.25, QColor("#3B528B")},
                                {0.5, QColor("#21918C")},
                                {0.75, QColor("#5EC962")},
                                {1.0, QColor("#FDE725")}});
        break;
    case PlotMap::Scale::Ratio:
        gradient.setColorStops(
            {{0.0, QColor("#B2182B")}, {0.5, QColor("#F7F7F7")}, {1.0, QColor("#2166AC")}});
        break;
    }
    gradient.setNanHandling(QCPColorGradient::nhNanColor);
    gradient.setNanColor(noBeamColor);
    return gradient;
}

// The range the colours span: the stability's 0 to 1; the values' range for a radius; for a
// ratio, a range whose logarithmic middle is 1.
QCPRange mapDataRange(const PlotMap& map) {
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    for (const double value : map.values)
        if (std::isfinite(value) && (map.scale != PlotMap::Scale::Ratio || value > 0)) {
            lower = std::min(lower, value);
            upper = std::max(upper, value);
        }
    switch (map.scale) {
    case PlotMap::Scale::Stability:
        return QCPRange(0.0, 1.0);
    case PlotMap::Scale::Radius:
        if (lower > upper)
            return QCPRange(0.0, 1.0);
        return lower < upper ? QCPRange(lower, upper) : QCPRange(lower - 0.5, upper + 0.5);
    case PlotMap::Scale::Ratio:
        break;
    }
    const double spread = lower > upper ? 2.0 : std::max({upper, 1.0 / lower, 1.01});
    return QCPRange(1.0 / spread, spread);
}

// Inside where the map has a value: a stability above 0, any other value that is a number;
// unknown where the point was not calculated.
std::vector<GridPoint> placesOfMap(const PlotMap& map) {
    std::vector<GridPoint> places(map.values.size());
    const bool stability = map.scale == PlotMap::Scale::Stability;
    std::transform(map.values.begin(), map.values.end(), places.begin(), [stability](double value) {
        return value > 0 || (!stability && std::isfinite(value)) ? GridPoint::Inside : GridPoint::Outside;
    });
    for (std::size_t k = 0; k < map.calculated.size(); ++k)
        if (!map.calculated[k])
            places[k] = GridPoint::Unknown;
    return places;
}

// The coordinates of the first and last grid points along an axis, ascending; a single value
// is widened so that its cell has a size.
QCPRange gridRange(const std::vector<double>& values) {
    const double first = values.front();
    const double last = values.back();
    if (first != last)
        return QCPRange(std::min(first, last), std::max(first, last));
    const double half = std::max(std::abs(first) * 0.05, 0.5);
    return QCPRange(first - half, first + half);
}

// The index of the grid point nearest to `coordinate` along an axis; none outside the cells.
std::optional<std::size_t> nearestIndex(const std::vector<double>& values, double coordinate) {
    const double n = static_cast<double>(values.size());
    if (values.size() == 1) {
        const QCPRange range = gridRange(values);
        return range.contains(coordinate) ? std::optional<std::size_t>(0) : std::nullopt;
    }
    const double step = (values.back() - values.front()) / (n - 1);
    const double index = std::round((coordinate - values.front()) / step);
    if (!(index >= 0 && index < n))
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

// Where an element's name stands and how it looks: a mirror's or a lens's name reads upwards
// from just above the bottom, left of its line; the others stand at the top, centred between the
// previous position and their own, a block's level on a dark box, the others upwards on a light
// box.
PlacedText elementName(const QString& name, double position, double previous, double y0, double y1) {
    if (name.contains(QLatin1String("Mirror")) || name.contains(QLatin1String("Lens")))
        return {name, QPointF(position, y0 + labelOffset), &uprightLook(), QPointF()};
    const QPointF anchor((position + previous) / 2, y1 - labelOffset);
    return {name, anchor, name.contains(QLatin1String("Block")) ? &darkBoxLook() : &lightBoxLook(),
            QPointF()};
}

} // namespace

// The element markers of a cavity drawing as one item: an orange line at every element, each
// followed by the element's name where it has one; the names are drawn as placeTexts says.
class ElementMarks : public QCPAbstractItem {
public:
    explicit ElementMarks(QCustomPlot* plot) : QCPAbstractItem(plot) {}

    std::vector<double> positions;
    std::vector<PlacedText> names;
    std::vector<std::size_t> nameMarker; // the marker each name belongs to

    TextPlaces placeNames() const { return placeTexts(names, *mParentPlot, clipRect()); }
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

protected:
    void draw(QCPPainter* painter) override {
        const TextPlaces places = placeNames();
        const QRectF lineSpan = QRectF(clipRect()).adjusted(-1, -1, 1, 1);
        std::size_t name = 0;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const double x = mParentPlot->xAxis->coordToPixel(positions[i]);
            if (x >= lineSpan.left() && x <= lineSpan.right()) {
                painter->setPen(QPen(markerColor(), 0.7));
                painter->drawLine(QLineF(x, lineSpan.top(), x, lineSpan.bottom()));
            }
            for (; name < names.size() && nameMarker[name] == i; ++name)
                if (places.drawn[name])
                    drawText(painter, names[name].text, places.anchorPixels[name], places.boxes[name],
                             *names[name].look);
        }
    }
};

// The waist markers of a cavity drawing as one item: a small circle at each waist in its plane's
// colour and its text beside it, above the circle for the tangential plane and below it for the
// sagittal one; the texts are drawn as placeTexts says.
class WaistMarks : public QCPAbstractItem {
public:
    explicit WaistMarks(QCustomPlot* plot) : QCPAbstractItem(plot) {
        QFont font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        for (const bool tangential : {true, false}) {
            TextLook& look = looks[tangential ? 0 : 1];
            look.font = font;
            look.alignment = Qt::AlignHCenter | (tangential ? Qt::AlignBottom : Qt::AlignTop);
            look.color = tangential ? tangentialColor : sagittalColor;
            look.rounded = false;
        }
    }

    void add(const std::vector<PlotWaist>& more) {
        for (const PlotWaist& waist : more) {
            waists.push_back(waist);
            texts.push_back({waist.text, QPointF(waist.x, waist.y), &looks[waist.tangential ? 0 : 1],
                             QPointF(0, waist.tangential ? -waistTextOffset : waistTextOffset)});
        }
    }

    std::vector<PlotWaist> waists;

    TextPlaces placeTexts() const { return orlenz::placeTexts(texts, *mParentPlot, clipRect()); }
    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

protected:
    void draw(QCPPainter* painter) override {
        const TextPlaces places = placeTexts();
        const double radius = waistSymbolSize / 2;
        for (std::size_t i = 0; i < waists.size(); ++i) {
            const QPointF centre(mParentPlot->xAxis->coordToPixel(waists[i].x),
                                 mParentPlot->yAxis->coordToPixel(waists[i].y));
            const QRectF symbol(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
            if (clipRect().intersects(symbol.toRect())) {
                painter->setPen(QPen(waists[i].tangential ? tangentialColor : sagittalColor, 1.5));
                painter->setBrush(Qt::white);
                painter->drawEllipse(centre, radius, radius);
            }
            if (places.drawn[i])
                drawText(painter, texts[i].text, places.anchorPixels[i], places.boxes[i], *texts[i].look);
        }
    }

private:
    TextLook looks[2];
    std::vector<PlacedText> texts;
};

PlotCanvas::PlotCanvas(const QString& xlabel, const QString& ylabel, QWidget* parent)
    : QWidget(parent), m_plot(new QCustomPlot(this)), m_title(new QCPTextElement(m_plot)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_plot->plotLayout()->insertRow(0);
    m_plot->plotLayout()->addElement(0, 0, m_title);
    m_plot->axisRect()->setupFullAxesBox(true);
    const QPen gridPen(QColor(176, 176, 176), 0.8, Qt::DashLine);
    for (QCPAxis* axis : {m_plot->xAxis, m_plot->yAxis}) {
        axis->grid()->setVisible(true);
        axis->grid()->setPen(gridPen);
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->grid()->setSubGridVisible(false);
    }
    m_plot->setAutoAddPlottableToLegend(false);
    m_plot->legend->setBrush(QColor(255, 255, 255, 220));
    m_plot->legend->setBorderPen(QPen(QColor(160, 160, 160)));
    m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    m_plot->setInteraction(QCP::iRangeZoom, true);
    m_plot->setNoAntialiasingOnDrag(true);

    connect(m_plot, &QCustomPlot::afterLayout, this, &PlotCanvas::keepEqualAspect);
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

bool PlotCanvas::plotData(const QString& plotType, const Segments& x1, const Segments& y1, const Segments& x2,
                          const Segments& y2, const std::optional<QString>& xlabel,
                          const std::optional<QString>& ylabel, std::optional<double> hmin,
                          std::optional<double> hmax, std::optional<double> vmin,
                          std::optional<double> vmax) {
    clearDrawing();
    if (plotType == QLatin1String("cavity"))
        drawCavity(x1, y1, x2, y2);
    else if (plotType == QLatin1String("crossSection"))
        drawCrossSection(x1, y1, x2, y2);
    else
        drawLines(x1, y1, x2, y2);

    if (xlabel)
        m_plot->xAxis->setLabel(*xlabel);
    if (ylabel)
        m_plot->yAxis->setLabel(*ylabel);
    fitAxes(Limits{hmin, hmax, vmin, vmax});
    m_title->setText(QStringLiteral("λ = ") + QString::fromStdString(formatNumber(m_wavelength * 1000000.0)) +
                     QStringLiteral(" nm"));
    placeCursor();
    requestRedraw();
    return true;
}

void PlotCanvas::clearDrawing() {
    m_plot->clearPlottables();
    if (m_colorScale) {
        m_plot->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, nullptr);
        m_plot->plotLayout()->remove(m_colorScale);
        m_plot->plotLayout()->simplify();
        delete m_marginGroup;
        m_colorScale = nullptr;
        m_marginGroup = nullptr;
    }
    m_map.reset();
    m_mapBoundary.clear();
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

void PlotCanvas::drawCavity(const Segments& x1, const Segments& y1, const Segments& x2, const Segments& y2) {
    const Points origin{0.0};
    if (x1.empty())
        addCurve(origin, origin, tangentialName, tangentialColor);
    if (x2.empty())
        addCurve(origin, origin, sagittalName, sagittalColor);
    addSegments(x1, y1, tangentialName, tangentialColor);
    addSegments(x2, y2, sagittalName, sagittalColor);
    showLegendOfLastCurves();
}

void PlotCanvas::addSegments(const Segments& x, const Segments& y, const QString& name, const QColor& color) {
    if (x.empty() || y.empty())
        return;
    if (!SegmentsGraph::inKeyOrder(x)) {
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            addCurve(x[i], y[i], name, color);
        return;
    }
    auto* graph = new SegmentsGraph(m_plot->xAxis, m_plot->yAxis, x, y);
    graph->setName(name);
    graph->setPen(QPen(color, curveWidth));
}

void PlotCanvas::drawLines(const Segments& x1, const Segments& y1, const Segments& x2, const Segments& y2) {
    for (size_t i = 0; i < std::min(x1.size(), y1.size()); ++i)
        addCurve(x1[i], y1[i], tangentialName, tangentialColor);
    for (size_t i = 0; i < std::min(x2.size(), y2.size()); ++i)
        addCurve(x2[i], y2[i], sagittalName, sagittalColor);
    showLegendOfLastCurves();
}

void PlotCanvas::drawCrossSection(const Segments& x1, const Segments& y1, const Segments& x2,
                                  const Segments& y2) {
    m_equalAspect = true;
    auto first = [](const Segments& values) {
        return values.empty() || values[0].empty() ? std::numeric_limits<double>::quiet_NaN() : values[0][0];
    };
    const QPointF centre(first(x1), first(x2));
    const double semiAxisX = first(y1);
    const double semiAxisY = first(y2);
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(semiAxisX) ||
        !std::isfinite(semiAxisY))
        return;
    auto* ellipse = new QCPItemEllipse(m_plot);
    ellipse->topLeft->setCoords(centre.x() - semiAxisX, centre.y() + semiAxisY);
    ellipse->bottomRight->setCoords(centre.x() + semiAxisX, centre.y() - semiAxisY);
    ellipse->setPen(Qt::NoPen);
    ellipse->setBrush(ellipseColor);
}

void PlotCanvas::addCurve(const Points& x, const Points& y, const QString& name, const QColor& color) {
    const int size = static_cast<int>(std::min(x.size(), y.size()));
    auto* curve = new QCPCurve(m_plot->xAxis, m_plot->yAxis);
    curve->setData(QVector<double>(x.begin(), x.begin() + size),
                   QVector<double>(y.begin(), y.begin() + size));
    curve->setName(name);
    curve->setPen(QPen(color, curveWidth));
    if (size == 1)
        curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
}

void PlotCanvas::showLegendOfLastCurves() {
    for (const QString& name : {tangentialName, sagittalName}) {
        for (int i = m_plot->plottableCount() - 1; i >= 0; --i) {
            if (m_plot->plottable(i)->name() == name) {
                m_plot->plottable(i)->addToLegend();
                break;
            }
        }
    }
    m_plot->legend->setVisible(m_plot->legend->itemCount() > 0);
}

void PlotCanvas::plotVerticals(const std::vector<double>& xpoints, const QStringList& xnames) {
    if (!m_elementMarks)
        m_elementMarks = new ElementMarks(m_plot);
    const double y0 = m_plot->yAxis->range().lower;
    const double y1 = m_plot->yAxis->range().upper;
    const size_t count = std::min(xpoints.size(), static_cast<size_t>(xnames.size()));
    for (size_t i = 0; i < count; ++i) {
        const double position = xpoints[i];
        const double previous = i > 0 ? xpoints[i - 1] : position;
        m_elementMarks->positions.push_back(position);
        const QString& name = xnames[static_cast<int>(i)];
        if (name.isEmpty())
            continue;
        m_elementMarks->names.push_back(elementName(name, position, previous, y0, y1));
        m_elementMarks->nameMarker.push_back(m_elementMarks->positions.size() - 1);
    }
    requestRedraw();
}

void PlotCanvas::fitAxes(const Limits& limits) {
    Bounds bounds;
    const auto includeData = [&bounds](const auto& data) {
        for (auto point = data->constBegin(); point != data->constEnd(); ++point)
            bounds.include(point->key, point->value);
    };
    // A graph's points that part its segments have no value, which bounds leave out.
    for (int i = 0; i < m_plot->plottableCount(); ++i) {
        if (const auto* graph = qobject_cast<QCPGraph*>(m_plot->plottable(i)))
            includeData(graph->data());
        else if (const auto* curve = qobject_cast<QCPCurve*>(m_plot->plottable(i)))
            includeData(curve->data());
    }
    for (int i = 0; i < m_plot->itemCount(); ++i) {
        if (const auto* ellipse = qobject_cast<QCPItemEllipse*>(m_plot->item(i))) {
            bounds.include(ellipse->topLeft->coords().x(), ellipse->topLeft->coords().y());
            bounds.include(ellipse->bottomRight->coords().x(), ellipse->bottomRight->coords().y());
        }
    }
    const QCPRange x = autoRange(bounds.xMin, bounds.xMax);
    const QCPRange y = autoRange(bounds.yMin, bounds.yMax);
    m_home = View{limits.hmin.value_or(x.lower), limits.hmax.value_or(x.upper), limits.vmin.value_or(y.lower),
                  limits.vmax.value_or(y.upper)};
    setView(m_home);
}

void PlotCanvas::setView(const View& view) {
    m_plot->xAxis->setRange(view.xLower, view.xUpper);
    m_plot->yAxis->setRange(view.yLower, view.yUpper);
    m_requestedView = view;
}

PlotCanvas::View PlotCanvas::currentView() const {
    const QCPRange x = m_plot->xAxis->range();
    const QCPRange y = m_plot->yAxis->range();
    return View{x.lower, x.upper, y.lower, y.upper};
}

void PlotCanvas::rememberRequestedView() {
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
    const double unitsPerPixel = std::max(width / rect.width(), height / rect.height());
    m_fittingAspect = true;
    m_plot->xAxis->setRange((view.xLower + view.xUpper) / 2, unitsPerPixel * rect.width(), Qt::AlignCenter);
    m_plot->yAxis->setRange((view.yLower + view.yUpper) / 2, unitsPerPixel * rect.height(), Qt::AlignCenter);
    m_fittingAspect = false;
    // The ticks were laid out for the requested view; lay them out again for the widened one.
    m_plot->axisRect()->update(QCPLayoutElement::upPreparation);
}

void PlotCanvas::plotWaists(const std::vector<PlotWaist>& waists) {
    if (!m_waistMarks)
        m_waistMarks = new WaistMarks(m_plot);
    m_waistMarks->add(waists);
    requestRedraw();
}

void PlotCanvas::requestRedraw() {
    m_redrawRequested = true;
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void PlotCanvas::setCursorReadout(CursorReadout readout) {
    m_readout = std::move(readout);
    if (!m_readout) {
        m_cursorX.reset();
        m_cursorPinned = false;
    }
    showCursor();
}

void PlotCanvas::showCursor() {
    placeCursor();
    // A full redraw to come draws the cursor too; redrawing its layer alone after a new drawing
    // would draw the whole plot at once, and then again.
    if (!m_redrawRequested)
        m_plot->layer(cursorLayer)->replot();
}

void PlotCanvas::placeCursor() {
    const bool shown = m_readout && m_cursorX;
    if (shown && !m_cursorLine) {
        m_cursorLine = new QCPItemStraightLine(m_plot);
        m_cursorLine->setLayer(cursorLayer);
        m_cursorText = new QCPItemText(m_plot);
        m_cursorText->setLayer(cursorLayer);
        m_cursorText->setClipToAxisRect(false);
        m_cursorText->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_cursorText->position->setCoords(0.99, 0.02);
        m_cursorText->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
        m_cursorText->setTextAlignment(Qt::AlignLeft);
        m_cursorText->setColor(Qt::black);
        m_cursorText->setBrush(QColor(255, 255, 255, 235));
        m_cursorText->setPadding(QMargins(6, 4, 6, 4));
    }
    if (m_cursorLine) {
        m_cursorLine->setVisible(shown);
        m_cursorText->setVisible(shown);
    }
    if (shown) {
        m_cursorLine->point1->setCoords(*m_cursorX, 0);
        m_cursorLine->point2->setCoords(*m_cursorX, 1);
        m_cursorLine->setPen(QPen(QColor(80, 80, 80), 1, m_cursorPinned ? Qt::SolidLine : Qt::DashLine));
        m_cursorText->setPen(QPen(m_cursorPinned ? QColor(80, 80, 80) : QColor(170, 170, 170)));
        m_cursorText->setText(m_readout(*m_cursorX));
    }
}

bool PlotCanvas::isCursorItem(const QCPAbstractItem* item) const {
    return item && (item == m_cursorLine || item == m_cursorText);
}

void PlotCanvas::setOutOfDate(bool outOfDate, const QString& note) {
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

void PlotCanvas::setNavigation(Navigation mode) {
    m_navigation = mode;
    m_plot->setInteraction(QCP::iRangeDrag, mode == Navigation::Pan);
    m_plot->setSelectionRectMode(mode == Navigation::Zoom ? QCP::srmZoom : QCP::srmNone);
    switch (mode) {
    case Navigation::Pan:
        m_plot->setCursor(Qt::OpenHandCursor);
        break;
    case Navigation::Zoom:
        m_plot->setCursor(Qt::CrossCursor);
        break;
    case Navigation::None:
        m_plot->unsetCursor();
        break;
    }
}

void PlotCanvas::resetView() {
    setView(m_home);
    requestRedraw();
}

void PlotCanvas::reportCursor(QMouseEvent* event) {
    const double x = m_plot->xAxis->pixelToCoord(event->pos().x());
    emit cursorMoved(QPointF(x, m_plot->yAxis->pixelToCoord(event->pos().y())));
    if (!m_readout || m_cursorPinned)
        return;
    if (m_plot->axisRect()->rect().contains(event->pos()))
        m_cursorX = x;
    else
        m_cursorX.reset();
    showCursor();
}

void PlotCanvas::pinCursor(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_navigation == Navigation::None &&
        m_plot->axisRect()->rect().contains(event->pos()))
        emit clicked(QPointF(m_plot->xAxis->pixelToCoord(event->pos().x()),
                             m_plot->yAxis->pixelToCoord(event->pos().y())));
    if (!m_readout || event->button() != Qt::LeftButton || m_navigation != Navigation::None ||
        !m_plot->axisRect()->rect().contains(event->pos()))
        return;
    m_cursorPinned = !m_cursorPinned;
    m_cursorX = m_plot->xAxis->pixelToCoord(event->pos().x());
    showCursor();
}

void PlotCanvas::leaveEvent(QEvent* event) {
    emit cursorLeft();
    if (!m_cursorPinned) {
        m_cursorX.reset();
        showCursor();
    }
    QWidget::leaveEvent(event);
}

bool PlotCanvas::saveImage(const QString& path) {
    QCPLayer* cursor = m_plot->layer(cursorLayer);
    cursor->setVisible(false);
    const bool pdf = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    const QByteArray bytes = pdf ? pdfDocument() : pngImage();
    cursor->setVisible(true);
    return !bytes.isEmpty() && saveFileSafely(path, bytes);
}

QByteArray PlotCanvas::pngImage() const {
    QImage image = m_plot->toPixmap(0, 0, imageScale).toImage();
    const int dotsPerMeter = qRound(imageDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// One page of the widget's size in points, the plot drawn as vectors.
QByteArray PlotCanvas::pdfDocument() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(
            QPageLayout(QPageSize(m_plot->size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QCPPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.setMode(QCPPainter::pmVectorized);
        painter.setWindow(m_plot->rect());
        m_plot->toPainter(&painter);
        painter.end();
    }
    return bytes;
}

bool PlotCanvas::exportCsv(const QString& path) const {
    const QString text = csvText();
    if (text.isEmpty())
        return false;
    return saveFileSafely(path, text.toUtf8());
}

void PlotCanvas::setSegmentNames(const QStringList& names) {
    m_segmentNames = names;
}

QString PlotCanvas::csvText() const {
    if (m_map)
        return mapCsvText();
    const PlotSummary shown = summary();
    const QString xName = shown.xLabel.isEmpty() ? QStringLiteral("x") : shown.xLabel;
    const QString yName = shown.yLabel.isEmpty() ? QStringLiteral("y") : shown.yLabel;
    std::vector<CsvColumn> columns = segmentColumns(shown, m_segmentNames, xName, yName);
    if (columns.empty())
        columns = curveColumns(shown, xName, yName);
    if (shown.ellipse) {
        const PlotEllipseInfo& ellipse = *shown.ellipse;
        columns.push_back({"Centre: " + xName, {ellipse.centre.x()}});
        columns.push_back({"Centre: " + yName, {ellipse.centre.y()}});
        columns.push_back({"Semi-axis: " + xName, {ellipse.semiAxisX}});
        columns.push_back({"Semi-axis: " + yName, {ellipse.semiAxisY}});
    }
    if (columns.empty())
        return QString();

    size_t rows = 0;
    QStringList headers;
    for (const CsvColumn& column : columns) {
        rows = std::max(rows, column.values.size());
        headers << csvField(column.header);
    }
    QString text = headers.join(',') + '\n';
    for (size_t row = 0; row < rows; ++row) {
        QStringList cells;
        for (const CsvColumn& column : columns)
            cells << (row < column.values.size() ? csvNumber(column.values[row]) : QString());
        text += cells.join(',') + '\n';
    }
    return text;
}

std::vector<PlotCurveInfo> PlotCanvas::curves() const {
    std::vector<PlotCurveInfo> shown;
    for (int i = 0; i < m_plot->plottableCount(); ++i) {
        if (const auto* graph = dynamic_cast<const SegmentsGraph*>(m_plot->plottable(i))) {
            for (PlotCurveInfo& segment : graph->segments())
                shown.push_back(std::move(segment));
        } else if (const auto* curve = qobject_cast<QCPCurve*>(m_plot->plottable(i))) {
            PlotCurveInfo info{curve->name(), curve->pen().color(), {}, {}};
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
    shown.xPixelsPerUnit = m_plot->axisRect()->width() / x.size();
    shown.yPixelsPerUnit = m_plot->axisRect()->height() / y.size();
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
    if (m_elementMarks) {
        for (const double position : m_elementMarks->positions)
            shown.markers.push_back({position, markerColor(), 0.7});
        const TextPlaces places = m_elementMarks->placeNames();
        for (std::size_t i = 0; i < m_elementMarks->names.size(); ++i) {
            const PlacedText& name = m_elementMarks->names[i];
            const TextLook& look = *name.look;
            const bool boxed = look.brush.style() != Qt::NoBrush;
            const bool edged = look.pen.style() != Qt::NoPen;
            shown.labels.push_back({name.text, name.anchor, -look.rotation, look.color,
                                    boxed ? look.brush.color() : QColor(Qt::transparent),
                                    edged ? look.pen.color() : QColor(Qt::transparent),
                                    edged ? look.pen.widthF() : 0.0, places.anchorPixels[i],
                                    places.pixelRects[i], places.drawn[i]});
        }
    }
    if (m_waistMarks) {
        const TextPlaces places = m_waistMarks->placeTexts();
        for (std::size_t i = 0; i < m_waistMarks->waists.size(); ++i) {
            const PlotWaist& waist = m_waistMarks->waists[i];
            shown.waists.push_back({QPointF(waist.x, waist.y),
                                    waist.tangential ? tangentialColor : sagittalColor, waist.text,
                                    places.drawn[i]});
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
            shown.ellipse = PlotEllipseInfo{(topLeft + bottomRight) / 2, (bottomRight.x() - topLeft.x()) / 2,
                                            (topLeft.y() - bottomRight.y()) / 2, ellipse->brush().color(),
                                            ellipse->pen().style() != Qt::NoPen};
        }
    }
    return shown;
}

void PlotCanvas::plotMap(PlotMap map) {
    clearDrawing();
    m_map = std::move(map);
    const PlotMap& shown = *m_map;
    drawColorMap(shown);
    m_mapBoundary = regionBoundary(placesOfMap(shown), shown.x, shown.y);
    drawMapBoundary(m_mapBoundary);
    if (shown.current)
        drawMapMark(*shown.current);

    m_plot->xAxis->setLabel(shown.xLabel);
    m_plot->yAxis->setLabel(shown.yLabel);
    // The axes span the cells, each centred on its grid point.
    const QCPRange x = gridRange(shown.x);
    const QCPRange y = gridRange(shown.y);
    const std::size_t nx = shown.x.size();
    const std::size_t ny = shown.y.size();
    const double halfX = nx > 1 ? x.size() / (2.0 * static_cast<double>(nx - 1)) : 0.0;
    const double halfY = ny > 1 ? y.size() / (2.0 * static_cast<double>(ny - 1)) : 0.0;
    m_home = View{x.lower - halfX, x.upper + halfX, y.lower - halfY, y.upper + halfY};
    setView(m_home);
    m_title->setText(QStringLiteral("λ = ") + QString::fromStdString(formatNumber(m_wavelength * 1000000.0)) +
                     QStringLiteral(" nm"));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// The colour map of the grid with its colour bar beside the axes.
void PlotCanvas::drawColorMap(const PlotMap& map) {
    const std::size_t nx = map.x.size();
    const std::size_t ny = map.y.size();
    // A single value is drawn as two equal cells, so that its cell has a width.
    const int columns = static_cast<int>(std::max<std::size_t>(nx, 2));
    const int rows = static_cast<int>(std::max<std::size_t>(ny, 2));
    const bool xDescending = map.x.front() > map.x.back();
    const bool yDescending = map.y.front() > map.y.back();

    auto* colorMap = new QCPColorMap(m_plot->xAxis, m_plot->yAxis);
    QCPColorMapData* data = colorMap->data();
    data->setSize(columns, rows);
    data->setRange(gridRange(map.x), gridRange(map.y));
    // An unstable point (stability 0) is drawn as a point without a beam.
    const bool stability = map.scale == PlotMap::Scale::Stability;
    const double noBeam = std::numeric_limits<double>::quiet_NaN();
    for (int row = 0; row < rows; ++row) {
        const std::size_t iy = ny == 1 ? 0 : static_cast<std::size_t>(yDescending ? rows - 1 - row : row);
        const double* values = map.values.data() + iy * nx;
        for (int column = 0; column < columns; ++column) {
            const std::size_t ix =
                nx == 1 ? 0 : static_cast<std::size_t>(xDescending ? columns - 1 - column : column);
            const double value = values[ix];
            data->setCell(column, row, stability && !(value > 0) ? noBeam : value);
        }
    }
    colorMap->setInterpolate(false);

    // The bar holds the gradient, the scale and the range; the map takes them from it.
    m_colorScale = new QCPColorScale(m_plot);
    m_plot->plotLayout()->addElement(1, 1, m_colorScale);
    m_colorScale->setType(QCPAxis::atRight);
    m_colorScale->setLabel(map.quantity);
    m_colorScale->setDataScaleType(map.scale == PlotMap::Scale::Ratio ? QCPAxis::stLogarithmic
                                                                      : QCPAxis::stLinear);
    if (map.scale == PlotMap::Scale::Ratio)
        m_colorScale->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    m_colorScale->setGradient(mapGradient(map.scale));
    m_colorScale->setDataRange(mapDataRange(map));
    colorMap->setColorScale(m_colorScale);
    m_marginGroup = new QCPMarginGroup(m_plot);
    m_plot->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, m_marginGroup);
    m_colorScale->setMarginGroup(QCP::msTop | QCP::msBottom, m_marginGroup);
}

// One curve through the segments joined into lines, broken between the lines.
void PlotCanvas::drawMapBoundary(const std::vector<QLineF>& boundary) {
    QVector<double> x, y;
    const double gap = std::numeric_limits<double>::quiet_NaN();
    for (const std::vector<QPointF>& line : joinedLines(boundary)) {
        for (const QPointF& point : line) {
            x << point.x();
            y << point.y();
        }
        x << gap;
        y << gap;
    }
    auto* curve = new QCPCurve(m_plot->xAxis, m_plot->yAxis);
    curve->setData(x, y);
    curve->setName(QStringLiteral("Stability boundary"));
    curve->setPen(QPen(boundaryColor, curveWidth));
}

void PlotCanvas::drawMapMark(QPointF point) {
    auto* mark = new QCPCurve(m_plot->xAxis, m_plot->yAxis);
    mark->setData(QVector<double>{point.x()}, QVector<double>{point.y()});
    mark->setName(QStringLiteral("Current cavity"));
    mark->setPen(QPen(Qt::black, 2));
    mark->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCrossCircle, QPen(Qt::black, 2), Qt::white, 12));
}

std::optional<PlotMapPoint> PlotCanvas::mapPointAt(QPointF position) const {
    if (!m_map)
        return std::nullopt;
    const auto ix = nearestIndex(m_map->x, position.x());
    const auto iy = nearestIndex(m_map->y, position.y());
    if (!ix || !iy)
        return std::nullopt;
    const std::size_t k = *iy * m_map->x.size() + *ix;
    const bool calculated = m_map->calculated.empty() || m_map->calculated[k] != 0;
    return PlotMapPoint{m_map->x[*ix], m_map->y[*iy], m_map->values[k], calculated};
}

// The grid as orlenz-cli map writes it: "x,y,value" lines, x changing fastest; "nan" where there
// is no value.
QString PlotCanvas::mapCsvText() const {
    const PlotMap& map = *m_map;
    std::string text = "x,y,value\n";
    for (std::size_t iy = 0; iy < map.y.size(); ++iy)
        for (std::size_t ix = 0; ix < map.x.size(); ++ix)
            text += formatNumber(map.x[ix]) + "," + formatNumber(map.y[iy]) + "," +
                    formatNumber(map.values[iy * map.x.size() + ix]) + "\n";
    return QString::fromStdString(text);
}

QPoint PlotCanvas::pixelOf(QPointF point) const {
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
