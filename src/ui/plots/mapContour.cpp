#include "ui/plots/mapContour.h"

#include <algorithm>
#include <array>
#include <optional>

namespace orlenz {

namespace {

// The corners of a cell are numbered counter-clockwise from the lower left, and edge k runs from
// corner k to corner k + 1. A cell's case has bit k set where corner k is inside.
struct CellCuts {
    int segments = 0;
    int edges[4] = {}; // the crossed edges, joined two by two
};

// The edges whose ends differ, in order around the cell, joined two by two: two consecutive
// crossed edges cut off the corner between them. Starting at an edge that leads into an inside
// corner makes a saddle's segments cut off its inside corners.
constexpr CellCuts cutsOf(int cellCase) {
    const auto inside = [cellCase](int corner) { return (cellCase >> (corner % 4) & 1) != 0; };
    int start = 0;
    while (start < 4 && !(!inside(start) && inside(start + 1)))
        ++start;
    CellCuts cuts;
    int crossed = 0;
    for (int k = 0; k < 4; ++k) {
        const int edge = (start + k) % 4;
        if (inside(edge) != inside(edge + 1))
            cuts.edges[crossed++] = edge;
    }
    cuts.segments = crossed / 2;
    return cuts;
}

constexpr std::array<CellCuts, 16> cellCuts = [] {
    std::array<CellCuts, 16> table{};
    for (int cellCase = 0; cellCase < 16; ++cellCase)
        table[static_cast<std::size_t>(cellCase)] = cutsOf(cellCase);
    return table;
}();

} // namespace

std::vector<QLineF> regionBoundary(const std::vector<GridPoint>& place, const std::vector<double>& x,
                                   const std::vector<double>& y) {
    std::vector<QLineF> segments;
    const std::size_t nx = x.size();
    for (std::size_t iy = 0; iy + 1 < y.size(); ++iy) {
        const GridPoint* lower = place.data() + iy * nx;
        const GridPoint* upper = lower + nx;
        for (std::size_t ix = 0; ix + 1 < nx; ++ix) {
            const GridPoint corners[4] = {lower[ix], lower[ix + 1], upper[ix + 1], upper[ix]};
            unsigned cellCase = 0;
            bool known = true;
            for (unsigned k = 0; k < 4; ++k) {
                if (corners[k] == GridPoint::Inside)
                    cellCase |= 1u << k;
                known = known && corners[k] != GridPoint::Unknown;
            }
            if (!known || cellCase == 0 || cellCase == 15)
                continue;
            // The middles of the edges.
            const double xm = (x[ix] + x[ix + 1]) / 2;
            const double ym = (y[iy] + y[iy + 1]) / 2;
            const QPointF middle[4] = {{xm, y[iy]}, {x[ix + 1], ym}, {xm, y[iy + 1]}, {x[ix], ym}};
            const CellCuts& cuts = cellCuts[cellCase];
            for (int k = 0; k < cuts.segments; ++k)
                segments.emplace_back(middle[cuts.edges[2 * k]], middle[cuts.edges[2 * k + 1]]);
        }
    }
    return segments;
}

namespace {

// One end of a segment: ends 2 s and 2 s + 1 are the first and second point of segment s.
struct SegmentEnd {
    QPointF point;
    std::size_t end;
};

// For every end of a segment, the end of another segment at the same point, or none. Ends are
// linked two by two, so that each end has one link at the most even where more share a point.
std::vector<std::optional<std::size_t>> linkedEnds(const std::vector<QLineF>& segments) {
    std::vector<SegmentEnd> ends;
    ends.reserve(2 * segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
        ends.push_back({segments[s].p1(), 2 * s});
        ends.push_back({segments[s].p2(), 2 * s + 1});
    }
    std::sort(ends.begin(), ends.end(), [](const SegmentEnd& a, const SegmentEnd& b) {
        return a.point.x() < b.point.x() || (a.point.x() == b.point.x() && a.point.y() < b.point.y());
    });
    std::vector<std::optional<std::size_t>> link(ends.size());
    for (std::size_t k = 0; k + 1 < ends.size(); ++k)
        if (ends[k].point == ends[k + 1].point) {
            link[ends[k].end] = ends[k + 1].end;
            link[ends[k + 1].end] = ends[k].end;
            ++k;
        }
    return link;
}

} // namespace

std::vector<std::vector<QPointF>> joinedLines(const std::vector<QLineF>& segments) {
    const std::vector<std::optional<std::size_t>> link = linkedEnds(segments);
    const auto point = [&segments](std::size_t end) {
        return end % 2 == 0 ? segments[end / 2].p1() : segments[end / 2].p2();
    };
    std::vector<bool> drawn(segments.size(), false);
    std::vector<std::vector<QPointF>> lines;
    // From each end without a link first (the open lines), then from any end (the closed ones).
    for (const bool openOnly : {true, false})
        for (std::size_t start = 0; start < link.size(); ++start) {
            if (drawn[start / 2] || (openOnly && link[start]))
                continue;
            std::vector<QPointF> line{point(start)};
            std::optional<std::size_t> end = start;
            while (end && !drawn[*end / 2]) {
                drawn[*end / 2] = true;
                const std::size_t other = *end ^ 1; // the segment's far end
                line.push_back(point(other));
                end = link[other];
            }
            lines.push_back(std::move(line));
        }
    return lines;
}

} // namespace orlenz
