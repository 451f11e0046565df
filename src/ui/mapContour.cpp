#include "ui/mapContour.h"

namespace orlenz {

std::vector<QLineF> regionBoundary(const std::vector<bool>& inside, const std::vector<double>& x,
                                   const std::vector<double>& y) {
    std::vector<QLineF> segments;
    const std::size_t nx = x.size();
    for (std::size_t iy = 0; iy + 1 < y.size(); ++iy) {
        for (std::size_t ix = 0; ix + 1 < nx; ++ix) {
            // The corners counter-clockwise from the lower left, and the middles of the edges
            // that follow each of them.
            const bool corner[4] = {inside[iy * nx + ix], inside[iy * nx + ix + 1],
                                    inside[(iy + 1) * nx + ix + 1], inside[(iy + 1) * nx + ix]};
            const double xm = (x[ix] + x[ix + 1]) / 2;
            const double ym = (y[iy] + y[iy + 1]) / 2;
            const QPointF middle[4] = {{xm, y[iy]}, {x[ix + 1], ym}, {xm, y[iy + 1]}, {x[ix], ym}};
            // The edges whose ends differ, in order around the cell, joined two by two: two
            // consecutive crossed edges cut off the corner between them. Starting at an edge that
            // leads into an inside corner makes a saddle's segments cut off its inside corners.
            std::vector<int> crossed;
            int start = 0;
            while (start < 4 && !(!corner[start] && corner[(start + 1) % 4]))
                ++start;
            for (int k = 0; k < 4; ++k) {
                const int edge = (start + k) % 4;
                if (corner[edge] != corner[(edge + 1) % 4])
                    crossed.push_back(edge);
            }
            for (std::size_t k = 0; k + 1 < crossed.size(); k += 2)
                segments.emplace_back(middle[crossed[k]], middle[crossed[k + 1]]);
        }
    }
    return segments;
}

} // namespace orlenz
