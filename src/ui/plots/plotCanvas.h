#pragma once
// PlotCanvas: one figure with one pair of axes, the plot widget of the main window. It draws
// each kind of plot through a call of its own: the beam along the cavity with a marker and a
// label for every element (plotCavity), the two sweeps (plotSweep), the beam's elliptical
// cross-section (plotCrossSection) and the map of two parameters (plotMap).
//
// This class is the program's only wrapper around the plotting library, which none of its
// headers include. Its code is split by concern: the axes and the curves (plotCanvas.cpp), the
// element and waist markers (plotItems.cpp), the colour map (plotMapLayer.cpp), the cursor and
// navigation (plotInteraction.cpp), image and CSV export (plotExport.cpp) and the summary of what
// is drawn (plotSummary.cpp).

#include "ui/plots/plotDrawings.h"
#include "ui/plots/plotSummary.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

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

class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Navigation { None, Pan, Zoom };

    // A figure of 5 x 4 inches at 100 dots per inch (its size hint), drawn at once by
    // plot_init with the two labels.
    explicit PlotCanvas(const QString& xlabel = QString(), const QString& ylabel = QString(),
                        QWidget* parent = nullptr);

    // The wavelength in mm that the title of the next drawing shows, in nm. The main window
    // sets it from the cavity model's wl_mm; until then it is the start value 0.001 mm.
    void setWavelength(double wl_mm);

    // Sets both axis labels, the axes to 0..1 (y starting at 0), the title "λ = " and the
    // dashed grid, and draws at once.
    void plot_init(const QString& xlabel, const QString& ylabel);

    // Each drawing call replaces the whole drawing, titles it with the wavelength and requests a
    // redraw for the next idle moment; what each draws is told with its argument's type.
    void plotCavity(const CavityPlot& plot);
    void plotSweep(const SweepPlot& plot);
    void plotCrossSection(const CrossSectionPlot& plot);
    // Points without a value (and, for a stability, points of stability 0) in neutral grey, the
    // boundary of the points with a value drawn as a line (never along points not calculated),
    // the current point marked with a cross, and a colour bar beside the axes.
    void plotMap(MapPlot map);
    // Gives the map drawn the colours of a Radius scale (MapPlot::colors) and redraws it; false
    // where they leave no range (colorRangeOf), and the map shows its automatic colours.
    bool setMapColors(const MapColors& colors);
    // The grid point of the map nearest to `position` (data units), where it lies on the map.
    std::optional<PlotMapPoint> mapPointAt(QPointF position) const;

    // The cursor: while a readout is set, a vertical line follows the mouse over the axes, and
    // the readout's text for the line's x shows in a box in the upper right corner. A left click
    // (with neither pan nor zoom on) pins the line where it is, the next one frees it again; a
    // pinned line stays through new drawings and shows their values. An empty readout removes
    // the cursor. The cursor is never part of a saved image.
    using CursorReadout = std::function<QString(double x)>;
    void setCursorReadout(CursorReadout readout);

    // Marks the drawing as out of date, or as current again: its curves are veiled in grey
    // under `note`. The next drawing makes it current.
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

    // Writes the plotted data as CSV (UTF-8, comma separated, one header row). The segments of a
    // cavity drawing give their columns as its segmentNames say; otherwise every curve gives two
    // columns, "<name>: <x label>" and "<name>: <y label>", where curves sharing a name are
    // numbered from 1 ("Tangential 2"); shorter curves leave their lower cells empty. A map gives
    // its grid as "x,y,value" lines, x changing fastest, "nan" where a point has no value. An
    // ellipse gives the four columns "Centre: <x label>", "Centre: <y label>", "Semi-axis: <x
    // label>" and "Semi-axis: <y label>" with one row. Numbers are the shortest texts that read
    // back to the same double. Returns false if nothing is plotted or the file could not be
    // written.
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
    struct View {
        double xLower = 0, xUpper = 1, yLower = 0, yUpper = 1;
    };

    // The steps every drawing call shares: clearing the last drawing before, and the labels, the
    // limits, the title and the cursor after.
    void clearDrawing();
    void finishDrawing(const PlotAxes& axes);
    void addCurve(const PlotPoints& x, const PlotPoints& y, const QString& name, const QColor& color);
    // The segments of one plane of a cavity drawing.
    void addSegments(const PlotTrace& trace, const QString& name, const QColor& color);
    void showLegendOfLastCurves();
    void addElementMarks(const std::vector<PlotElement>& elements);
    void addWaistMarks(const std::vector<PlotWaist>& waists);
    void fitAxes(const PlotAxes& axes);
    void setTitle();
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

    // The lines drawn, each segment of a cavity drawing as a line of its own, in drawing order.
    std::vector<PlotCurveInfo> curves() const;
    QString csvText() const;
    QByteArray pngImage() const;
    QByteArray pdfDocument() const;

    void drawColorMap(const MapPlot& map);
    void applyMapColors(const MapPlot& map);
    void removeColorMap();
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
    std::optional<MapPlot> m_map;
    std::vector<QLineF> m_mapBoundary;
    QCPColorScale* m_colorScale = nullptr;
    QCPMarginGroup* m_marginGroup = nullptr;
};

} // namespace orlenz
