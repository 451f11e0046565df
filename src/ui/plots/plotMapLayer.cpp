// The colour map of two parameters: its cells, its colour bar, the boundary of the points with a
// value and the mark of the cavity's own point.

#include "ui/plots/plotCanvas.h"

#include "common/numberText.h"
#include "ui/plots/mapContour.h"
#include "ui/plots/plotParts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlenz {

namespace {

const QColor noBeamColor("#BDBDBD");
const QColor boundaryColor("#D62728");

QCPColorGradient mapGradient(MapPlot::Scale scale) {
    QCPColorGradient gradient;
    gradient.clearColorStops();
    switch (scale) {
    case MapPlot::Scale::Stability:
        gradient.setColorStops(
            {{0.0, QColor("#FFF7BC")}, {0.5, QColor("#41B6C4")}, {1.0, QColor("#081D58")}});
        break;
    case MapPlot::Scale::Radius:
        gradient.setColorStops({{0.0, QColor("#440154")},
                                {0.25, QColor("#3B528B")},
                                {0.5, QColor("#21918C")},
                                {0.75, QColor("#5EC962")},
                                {1.0, QColor("#FDE725")}});
        break;
    case MapPlot::Scale::Ratio:
        gradient.setColorStops(
            {{0.0, QColor("#B2182B")}, {0.5, QColor("#F7F7F7")}, {1.0, QColor("#2166AC")}});
        break;
    }
    gradient.setNanHandling(QCPColorGradient::nhNanColor);
    gradient.setNanColor(noBeamColor);
    return gradient;
}

// Whether the colours of the map run on a logarithmic scale: a ratio's always, a radius's where
// its colours ask for one and have a range for it.
bool logarithmicColors(const MapPlot& map) {
    if (map.scale == MapPlot::Scale::Radius)
        return map.colors.logarithmic && colorRangeOf(map.colors, map.values).has_value();
    return map.scale == MapPlot::Scale::Ratio;
}

// The range the colours span: the stability's 0 to 1; for a radius, what its colours ask for
// (the automatic range where they leave none); for a ratio, a range whose logarithmic middle is 1.
QCPRange mapDataRange(const MapPlot& map) {
    switch (map.scale) {
    case MapPlot::Scale::Stability:
        return QCPRange(0.0, 1.0);
    case MapPlot::Scale::Radius: {
        const auto [lower, upper] =
            colorRangeOf(map.colors, map.values).value_or(automaticColorRange(map.values));
        return QCPRange(lower, upper);
    }
    case MapPlot::Scale::Ratio:
        break;
    }
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    for (const double value : map.values)
        if (std::isfinite(value) && value > 0) {
            lower = std::min(lower, value);
            upper = std::max(upper, value);
        }
    const double spread = lower > upper ? 2.0 : std::max({upper, 1.0 / lower, 1.01});
    return QCPRange(1.0 / spread, spread);
}

// Inside where the map has a value: a stability above 0, any other value that is a number;
// unknown where the point was not calculated.
std::vector<GridPoint> placesOfMap(const MapPlot& map) {
    std::vector<GridPoint> places(map.values.size());
    const bool stability = map.scale == MapPlot::Scale::Stability;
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

} // namespace

void PlotCanvas::plotMap(MapPlot map) {
    clearDrawing();
    m_map = std::move(map);
    const MapPlot& shown = *m_map;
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
    setTitle();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void PlotCanvas::removeColorMap() {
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
}

// The colour map of the grid with its colour bar beside the axes.
void PlotCanvas::drawColorMap(const MapPlot& map) {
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
    const bool stability = map.scale == MapPlot::Scale::Stability;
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
    m_colorScale->setGradient(mapGradient(map.scale));
    colorMap->setColorScale(m_colorScale);
    applyMapColors(map);
    m_marginGroup = new QCPMarginGroup(m_plot);
    m_plot->axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, m_marginGroup);
    m_colorScale->setMarginGroup(QCP::msTop | QCP::msBottom, m_marginGroup);
}

// The colour bar's scale and range, and the map's with it.
void PlotCanvas::applyMapColors(const MapPlot& map) {
    const bool logarithmic = logarithmicColors(map);
    m_colorScale->setDataScaleType(logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    m_colorScale->axis()->setTicker(logarithmic ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                                                : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    m_colorScale->setDataRange(mapDataRange(map));
}

bool PlotCanvas::setMapColors(const MapColors& colors) {
    if (!m_map)
        return false;
    m_map->colors = colors;
    applyMapColors(*m_map);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    return colorRangeOf(colors, m_map->values).has_value();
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
    const MapPlot& map = *m_map;
    std::string text = "x,y,value\n";
    for (std::size_t iy = 0; iy < map.y.size(); ++iy)
        for (std::size_t ix = 0; ix < map.x.size(); ++ix)
            text += formatNumber(map.x[ix]) + "," + formatNumber(map.y[iy]) + "," +
                    formatNumber(map.values[iy * map.x.size() + ix]) + "\n";
    return QString::fromStdString(text);
}

} // namespace orlenz
