#pragma once
// MapPage: the "Map" plot page. Its controls choose the X and Y parameters (an element, its
// entry, a range and a number of values), the quantity, its plane and the element it is measured
// at; under them the map with its toolbar, and under that the readout of the point under the
// mouse with "Use these values". The main window computes the map and puts a chosen point into
// the cavity.

#include "designer/parameterMap.h"
#include "ui/plots/plotCanvas.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orlenz {

class EntryChoice;

class MapPage : public QWidget {
    Q_OBJECT
public:
    explicit MapPage(QWidget* parent = nullptr);

    PlotCanvas* canvas() const { return m_canvas; }
    QPushButton* calculateButton() const { return m_calculate; }

    // Offers the elements (their entry texts, "2 Curved Mirror") for X, Y and the measured element.
    void setElements(const QStringList& entryTexts);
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
    void showReadout(QPointF position);
    void quantityChanged();

    AxisControls m_x, m_y;
    QComboBox* m_quantity;
    QComboBox* m_plane;
    QComboBox* m_element;
    QPushButton* m_calculate;
    PlotCanvas* m_canvas;
    QLabel* m_readout;
    QPushButton* m_use;
    std::optional<PlotMapPoint> m_pointed; // the point the readout shows
    std::optional<MapSettings> m_shown;
};

} // namespace orlenz
