#pragma once
// The boundary of a region of a grid, as line segments: marching squares over the cells between
// four neighbouring grid points, each edge between a point inside and one outside crossed at its
// middle.

#include <QLineF>

#include <vector>

namespace orlenz {

// inside[iy * x.size() + ix] tells whether the point (x[ix], y[iy]) lies in the region. A saddle
// cell (two opposite corners inside) is split so that its inside corners stay apart.
std::vector<QLineF> regionBoundary(const std::vector<bool>& inside, const std::vector<double>& x,
                                   const std::vector<double>& y);

} // namespace orlenz
