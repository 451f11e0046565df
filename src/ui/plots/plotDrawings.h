#pragma once
// What each kind of plot draws: the one argument of each of PlotCanvas's drawing calls. The
// canvas draws whatever units it is given; the window passes positions in mm and beam radii in µm.

#include <QLineF>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orlenz {

struct BeamTrace;
class cavity;

using PlotPoints = std::vector<double>;
using PlotSegments = std::vector<PlotPoints>;

// The axes of a drawing. A label that is given replaces the current one, an absent one stays as
// it is. Each absent limit is fitted to what is drawn, with a margin of 5% of the data's span at
// either end.
struct PlotAxes {
    std::optional<QString> xLabel;
    std::optional<QString> yLabel;
    std::optional<double> xMin, xMax, yMin, yMax;
};

// The beam of one plane: each segment a line of its own, positions along x and radii along y.
struct PlotTrace {
    PlotSegments z;
    PlotSegments w;
};

// An element's marker: an orange vertical line at its position, with its name (none if empty).
struct PlotElement {
    double position = 0;
    QString name;
};

// A waist marker: a small circle at (x, y) in its plane's colour, its text beside it.
struct PlotWaist {
    double x = 0;
    double y = 0;
    bool tangential = true;
    QString text;
};

// The beam along a cavity (or a mode-matching chain) with its elements and waists.
struct CavityPlot {
    // Green "Tangential" lines, then blue "Sagittal" ones, one legend entry per plane in the upper
    // left; a plane without segments is drawn as one point at the origin.
    std::array<PlotTrace, 2> beam;
    // Mirror and lens names read upwards at the bottom, left of their line; other names stand at
    // the top, centred between the previous element's position and their own (the first centred
    // on its own line). A name that would cover one drawn before it is left out of the view (a
    // long cavity, or a zoomed-out one); zooming in brings it back.
    std::vector<PlotElement> elements;
    // Above the circle for the tangential plane, below it for the sagittal one; a text that would
    // cover one drawn before it is left out, as the element names are.
    std::vector<PlotWaist> waists;
    // One name per segment, in order, for the CSV: "3 Distance: z (mm)", "3 Distance: w tangential
    // (µm)", "3 Distance: w sagittal (µm)". Without them every curve gives its own two columns.
    QStringList segmentNames;
    PlotAxes axes;
};

// A traced beam as the cavity plot shows it, tangential trace first: positions in mm, radii in µm
// from 0 up, and an element at each of the tangential trace's limits with its name.
CavityPlot cavityPlotOf(const std::array<BeamTrace, 2>& beamTrace);
// The beam of a calculated cavity (one that hasSolution), its segments named by their elements'
// entry texts and a mark at every waist that lies inside its element.
CavityPlot cavityPlotOf(const cavity& model);

// A sweep (the stability or the beam size over the values of one entry): a green "Tangential"
// and a blue "Sagittal" line over the same x, legend in the upper left. A value that is not a
// number leaves a gap.
struct SweepPlot {
    PlotPoints x;
    PlotPoints tangential;
    PlotPoints sagittal;
    PlotAxes axes;
};

// The beam's cross-section: an ellipse about `centre` with the tangential radius as its semi-axis
// along x and the sagittal radius along y, filled and without outline, on axes of equal aspect; no
// legend. An ellipse with a value that is not finite is not drawn.
struct CrossSectionPlot {
    QPointF centre;
    double tangential = 0;
    double sagittal = 0;
    PlotAxes axes;
};

// The colours of a beam-radius map: the range they span, from the first colour of the scale to
// its last (values beyond take the colour of their end), and whether the scale is logarithmic.
// A limit not given is the map's own (automaticColorRange).
struct MapColors {
    std::optional<double> lower;
    std::optional<double> upper;
    bool logarithmic = false;
};

// The percentiles of the finite values that span the automatic colours of a beam-radius map: by
// the edge of stability the beam grows without bound, and a few such points would otherwise take
// the whole scale.
inline constexpr double lowerColorPercentile = 2;
inline constexpr double upperColorPercentile = 98;

// The range the colours of a beam-radius map of `values` span by themselves: from the
// lowerColorPercentile-th to the upperColorPercentile-th percentile of the finite values (linear
// between the two nearest values), the whole range where the two are equal, a single value
// widened by 0.5 either way, 0 to 1 without a finite value.
std::pair<double, double> automaticColorRange(const std::vector<double>& values);

// The range `colors` asks of a beam-radius map of `values`, each limit not given taken from
// automaticColorRange; none where that leaves no range, a lower limit at or above the upper one,
// or a logarithmic scale reaching 0 or below.
std::optional<std::pair<double, double>> colorRangeOf(const MapColors& colors,
                                                      const std::vector<double>& values);

// A map of one quantity over a grid of two parameters.
struct MapPlot {
    enum class Scale {
        Stability, // from the edge of stability (0, pale) to the most stable (1, deep blue)
        Radius,    // sequential over the values' range
        Ratio,     // diverging around 1 on a logarithmic scale
    };
    std::vector<double> x; // evenly spaced, ascending or descending
    std::vector<double> y;
    std::vector<double> values; // values[iy * x.size() + ix]; not a number where there is no beam
    // 0 where the point was not calculated (a cancelled map), drawn grey and left out of the
    // boundary; empty when every point was.
    std::vector<std::uint8_t> calculated;
    QString xLabel, yLabel;
    QString quantity; // the colour bar's label
    Scale scale = Scale::Stability;
    std::optional<QPointF> current; // the cavity's own point, marked
    // The colours of a Radius scale; where they leave no range (colorRangeOf), the automatic
    // ones on a linear scale.
    MapColors colors;
};

// A point of the grid of a map and its value.
struct PlotMapPoint {
    double x = 0;
    double y = 0;
    double value = 0;
    bool calculated = true; // false: a cancelled map stopped before this point
};

} // namespace orlenz
