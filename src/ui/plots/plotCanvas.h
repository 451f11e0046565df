#pragma once
// PlotCanvas: one figure with one pair of axes, the plot widget of the main window. It draws
// the four kinds of plot: the beam radius along the cavity with a marker and a label for every
// element ("cavity"), the two sweeps (any other kind: one tangential and one sagittal line) and
// the beam's elliptical cross-section ("crossSection").
//
// This class is the program's only wrapper around the plotting library: its header is included
// by plotCanvas.cpp alone. Callers hand in plain numbers and read back what is drawn through
// summary(). The canvas draws whatever units it is given; the main window passes positions in
// mm and beam radii in µm.

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCPAbstractItem;
class QCustomPlot;
class QCPItemStraightLine;
class QCPItemRect;
class QCPItemText;
class QCPTextElement;
class QCPColorScale;
class QCPMarginGroup;

namespace orlenz {

class ElementMarks;
class WaistMarks;

// What a canvas shows, read back from the plotting widget. Data and labels are exact as soon
// as a drawing call returns; the pixel figures (pixelRect, anchorPixel, the pixels per unit)
// and the ranges of an equal-aspect plot hold after the next redraw (see PlotCanvas::redrawn).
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
    bool textDrawn = true; // as a label's drawn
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

// A map of one quantity over a grid of two parameters.
struct PlotMap {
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
};

// A point of the grid of a map and its value.
struct PlotMapPoint {
    double x = 0;
    double y = 0;
    double value = 0;
    bool calculated = true; // false: a cancelled map stopped before this point
};

// A waist marker of the cavity plot.
struct PlotWaist {
    double x = 0;
    double y = 0;
    bool tangential = true;
    QString text;
};

class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    using Points = std::vector<double>;
    using Segments = std::vector<Points>;

    enum class Navigation { None, Pan, Zoom };

    // A figure of 5 x 4 inches at 100 dots per inch (its size hint), drawn at once by
    // plot_init with the two labels.
    explicit PlotCanvas(const QString& xlabel = QString(), const QString& ylabel = QString(),
                        QWidget* parent = nullptr);

    // The wavelength in mm that the title of the next plotData shows, in nm. The main window
    // sets it from the cavity model's wl_mm; until then it is the start value 0.001 mm.
    void setWavelength(double wl_mm);

    // Sets both axis labels, the axes to 0..1 (y starting at 0), the title "λ = " and the
    // dashed grid, and draws at once.
    void plot_init(const QString& xlabel, const QString& ylabel);

    // Replaces the whole drawing and requests a redraw for the next idle moment. Returns true.
    //  "cavity": x1/y1 are the tangential positions and radii, x2/y2 the sagittal ones, one row
    //      per segment; each row is a line of its own (green "Tangential", blue "Sagittal"),
    //      with one legend entry per plane in the upper left. With no segments at all each
    //      plane is drawn as one point at the origin.
    //  "crossSection": an ellipse centred at (x1[0][0], x2[0][0]) with the tangential radius
    //      y1[0][0] as its semi-axis along x and the sagittal radius y2[0][0] as its semi-axis
    //      along y, filled and without outline, on axes of equal aspect; no legend. An ellipse
    //      with a value that is not finite is not drawn.
    //  any other kind: the rows of x1/y1 as green "Tangential" lines and of x2/y2 as blue
    //      "Sagittal" lines (the sweeps pass one row each), legend in the upper left.
    // A label that is given replaces the current one, an absent one stays. Each absent limit
    // is fitted to what is drawn, with a margin of 5% of the data's span at either end.
    bool plotData(const QString& plotType, const Segments& x1, const Segments& y1, const Segments& x2,
                  const Segments& y2, const std::optional<QString>& xlabel = std::nullopt,
                  const std::optional<QString>& ylabel = std::nullopt,
                  std::optional<double> hmin = std::nullopt, std::optional<double> hmax = std::nullopt,
                  std::optional<double> vmin = std::nullopt, std::optional<double> vmax = std::nullopt);

    // The element markers of the cavity plot, after plotData: for each pair, as far as the
    // shorter list reaches, an orange vertical line at the position and the element's name
    // (nothing for an empty name). Mirror and lens names read upwards at the bottom, left of
    // their line; other names stand at the top, centred between the previous position and
    // their own (the first pair is centred on its own line). A name that would cover a name
    // drawn before it is left out of the view (a long cavity, or a zoomed-out one); zooming in
    // brings it back. Requests a redraw.
    void plotVerticals(const std::vector<double>& xpoints, const QStringList& xnames);

    // The waist markers of the cavity plot, after plotData: a small circle at each point in its
    // plane's colour with its text beside it, above the circle for the tangential plane and below
    // it for the sagittal one; a text that would cover one drawn before it is left out, as the
    // element names are. They last until the next plotData. Requests a redraw.
    void plotWaists(const std::vector<PlotWaist>& waists);

    // The cursor: while a readout is set, a vertical line follows the mouse over the axes, and
    // the readout's text for the line's x shows in a box in the upper right corner. A left click
    // (with neither pan nor zoom on) pins the line where it is, the next one frees it again; a
    // pinned line stays through new drawings and shows their values. An empty readout removes
    // the cursor. The cursor is never part of a saved image.
    using CursorReadout = std::function<QString(double x)>;
    void setCursorReadout(CursorReadout readout);

    // Replaces the drawing with a colour map of `map` with its colour bar: points without a
    // value (and, for a stability, points of stability 0) in neutral grey, the boundary of the points with a
    // value drawn as a line (never along points not calculated), the current point marked with a
    // cross. Requests a redraw.
    void plotMap(PlotMap map);
    // The grid point of the map nearest to `position` (data units), where it lies on the map.
    std::optional<PlotMapPoint> mapPointAt(QPointF position) const;

    // Marks the drawing as out of date, or as current again: its curves are veiled in grey
    // under `note`. The next plotData makes it current.
    void setOutOfDate(bool outOfDate, const QString& note = QString());

    PlotSummary summary() const;
    // Where a point given in data units lies on the widget, in pixels.
    QPoint pixelOf(QPointF point) const;

    // Navigation: pan drags the view, zoom selects a rectangle to show; the mouse wheel always
    // zooms. resetView returns to the view of the last drawing.
    void setNavigation(Navigation mode);
    Navigation navigation() const { return m_navigation; }
    void resetView();

    // Writes the plot as a PDF file when the path ends in ".pdf", otherwise as a PNG image at
    // twice the widget's resolution. The image is made in memory first and then saved whole or
    // not at all: false leaves any old file at `path` as it was.
    bool saveImage(const QString& path);

    // Names the segments of a "cavity" drawing, one per row of its data, after plotData: its CSV
    // then names each segment's columns by them ("3 Distance: z (mm)", "3 Distance: w tangential
    // (µm)", "3 Distance: w sagittal (µm)"). The next plotData forgets them.
    void setSegmentNames(const QStringList& names);

    // Writes the plotted data as CSV (UTF-8, comma separated, one header row). Named segments
    // give their columns as setSegmentNames says; otherwise every curve gives two columns, "<name>: <x
    // label>" and "<name>: <y label>", where curves sharing a name are numbered from 1 ("Tangential 2");
    // shorter curves leave their lower cells empty. A map gives its grid as "x,y,value" lines, x changing
    // fastest, "nan" where a point has no value. An ellipse gives the four columns "Centre: <x label>",
    // "Centre: <y label>", "Semi-axis: <x label>" and "Semi-axis: <y label>" with one row. Numbers are the
    // shortest texts that read back to the same double. Returns false if nothing is plotted or the file could
    // not be written.
    bool exportCsv(const QString& path) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After every redraw of the canvas.
    void redrawn();
    // The data coordinates under the mouse pointer, and its leaving the canvas.
    void cursorMoved(QPointF position);
    void cursorLeft();
    // A left click on the axes with neither pan nor zoom on, in data coordinates.
    void clicked(QPointF position);

protected:
    void leaveEvent(QEvent* event) override;

private:
    struct Limits {
        std::optional<double> hmin, hmax, vmin, vmax;
    };
    struct View {
        double xLower = 0, xUpper = 1, yLower = 0, yUpper = 1;
    };

    void clearDrawing();
    void drawCavity(const Segments& x1, const Segments& y1, const Segments& x2, const Segments& y2);
    void drawLines(const Segments& x1, const Segments& y1, const Segments& x2, const Segments& y2);
    void drawCrossSection(const Segments& x1, const Segments& y1, const Segments& x2, const Segments& y2);
    void addCurve(const Points& x, const Points& y, const QString& name, const QColor& color);
    // The segments of one plane of a cavity drawing.
    void addSegments(const Segments& x, const Segments& y, const QString& name, const QColor& color);
    // The lines drawn, each segment of a cavity drawing as a line of its own, in drawing order.
    std::vector<PlotCurveInfo> curves() const;
    void showLegendOfLastCurves();
    void fitAxes(const Limits& limits);
    void setView(const View& view);
    View currentView() const;
    void rememberRequestedView();
    void keepEqualAspect();
    void reportCursor(QMouseEvent* event);
    void pinCursor(QMouseEvent* event);
    // Puts the cursor at m_cursorX with the readout's text, or hides it; showCursor also redraws
    // the cursor's layer.
    void placeCursor();
    void showCursor();
    // Redraws the whole plot once the event loop runs again.
    void requestRedraw();
    bool isCursorItem(const QCPAbstractItem* item) const;
    QString csvText() const;
    QByteArray pngImage() const;
    QByteArray pdfDocument() const;

    void drawColorMap(const PlotMap& map);
    void drawMapBoundary(const std::vector<QLineF>& boundary);
    void drawMapMark(QPointF point);
    QString mapCsvText() const;

    QCustomPlot* m_plot;
    QCPTextElement* m_title;
    // The veil and the note of an out-of-date drawing; none while it is current.
    QCPItemRect* m_veil = nullptr;
    QCPItemText* m_note = nullptr;
    QStringList m_segmentNames;
    // The element markers and names, and the waist markers, of a cavity drawing; none until
    // they are drawn.
    ElementMarks* m_elementMarks = nullptr;
    WaistMarks* m_waistMarks = nullptr;
    CursorReadout m_readout;
    std::optional<double> m_cursorX; // where the cursor shows; none while hidden
    bool m_cursorPinned = false;
    bool m_redrawRequested = false;
    QCPItemStraightLine* m_cursorLine = nullptr;
    QCPItemText* m_cursorText = nullptr;
    double m_wavelength = 0.001;
    bool m_equalAspect = false;
    bool m_fittingAspect = false;
    View m_home;          // the view of the last drawing, for resetView
    View m_requestedView; // the last view asked for; equal aspect widens it to fit the axes
    Navigation m_navigation = Navigation::None;
    // The map drawn, its colour bar and the group that aligns the bar with the axes.
    std::optional<PlotMap> m_map;
    std::vector<QLineF> m_mapBoundary;
    QCPColorScale* m_colorScale = nullptr;
    QCPMarginGroup* m_marginGroup = nullptr;
};

} // namespace orlenz
