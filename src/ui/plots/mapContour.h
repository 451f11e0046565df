#pragma once
// The boundary of a region of a grid, as line segments: marching squares over the cells between
// four neighbouring grid points, each edge between a point inside and one outside crossed at its
// middle.

#include <QLineF>

#include <cstdint>
#include <vector>

namespace orlenz {

// Where a point of the grid lies.
enum class GridPoint : std::uint8_t {
    Outside,
    Inside,
    Unknown, // not calculated: the boundary stays out of the cells around it
};

// place[iy * x.size() + ix] says where the point (x[ix], y[iy]) lies. A saddle cell (two
// opposite corners inside) is split so that its inside corners stay apart.
std::vector<QLineF> regionBoundary(const std::vector<GridPoint>& place, const std::vector<double>& x,
                                   const std::vector<double>& y);

// The segments joined end to end into lines, each as its points in order; a closed line ends
// with its first point again. Every segment lies in exactly one line.
std::vector<std::vector<QPointF>> joinedLines(const std::vector<QLineF>& segments);

} // namespace orlenz
