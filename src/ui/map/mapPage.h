#pragma once
// MapPage: the "Map" plot page. Its controls choose the X and Y parameters (an element, its
// entry, a range and a number of values), the quantity, its plane and the element it is measured
// at; the colours of a beam-radius map (their range and scale), which apply to the map shown as
// they are entered; under them the map with its toolbar, and under that the readout of the point
// under the mouse with "Use these values". The main window computes the map and puts a chosen point into
// the cavity.

#include "designer/parameterMap.h"
#include "ui/plots/plotCanvas.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orlenz {

class EntryChoice;

// A value of the axis's grid as far as the grid resolves it: rounded to the place of a tenth of
// the power of ten at or below the step between its values (225.13 for 225.1256281 on a step of
// 0.2513, 267.0 for 266.6666667 on a step of 33.3), which keeps it within a twentieth of a step
// of its grid point. An axis of one value, or of one repeated, keeps it as it is.
double roundedToAxis(const MapAxis& axis, double value);

// The significant digits the readout shows of a map's value.
inline constexpr int mapValueDigits = 4;

class MapPage : public QWidget {
    Q_OBJECT
public:
    explicit MapPage(QWidget* parent = nullptr);

    PlotCanvas* canvas() const { return m_canvas; }
    QPushButton* calculateButton() const { return m_calculate; }

    // Offers the elements (their entry texts, "2 Curved Mirror") for X, Y and the measured element.
    void setElements(const QStringList& entryTexts);
    // Offers the parameters by name for X and Y, after the elements. An axis keeps its choice
    // where it is still offered; returns the parameters chosen that are gone (those axes are on
    // the first element now).
    QStringList setParameters(const QStringList& names);
    // What the controls ask for; no value when a field holds no number (the field is coloured).
    std::optional<MapSettings> settings();
    // Draws `map`, the cavity's own point marked at `current`; the canvas keeps its grid.
    void showMap(ParameterMap map, const QString& xLabel, const QString& yLabel,
                 std::optional<QPointF> current);
    // The map's X and Y parameters, while a map is shown.
    std::optional<MapSettings> shownSettings() const { return m_shown; }

signals:
    // The user asks to put a point of the map into the cavity: a click on it, or "Use these
    // values" for the point the readout shows.
    void pointChosen(const PlotMapPoint& point);

private:
    struct AxisControls {
        QComboBox* element;
        EntryChoice* entry;
        QLineEdit* from;
        QLineEdit* to;
        QLineEdit* count;
        QLabel* unit;
    };
    AxisControls addAxisRow(QGridLayout* grid, int row, const QString& name);
    std::optional<MapAxis> readAxis(const AxisControls& axis);
    QLayout* colorRow();
    // The colours the fields ask for; a field without a number is coloured and left automatic.
    MapColors readColors();
    // Gives a beam-radius map shown the colours asked for; where they leave no range, the fields
    // given are coloured and the map keeps its automatic colours.
    void applyColors();
    void showReadout(QPointF position);
    void quantityChanged();

    AxisControls m_x, m_y;
    QComboBox* m_quantity;
    QComboBox* m_plane;
    QComboBox* m_element;
    QPushButton* m_calculate;
    QLineEdit* m_colorsFrom;
    QLineEdit* m_colorsTo;
    QCheckBox* m_logColors;
    QWidget* m_colors; // the row of the three
    PlotCanvas* m_canvas;
    QLabel* m_readout;
    QPushButton* m_use;
    std::optional<PlotMapPoint> m_pointed; // the point the readout shows
    QStringList m_elementTexts;
    QStringList m_parameterNames;
    std::optional<MapSettings> m_shown;
};

} // namespace orlenz
