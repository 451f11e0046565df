#pragma once
// CrossSectionController: the cross-section page. The beam's ellipse at one point of the last
// solution, chosen with the slider (value v is point v mod 100 of segment v div 100) or typed as
// a position into the position box; the page also shows both radii.

#include "optics/physics.h"

#include <QObject>

class QLabel;
class QLineEdit;
class QSlider;

namespace orlenz {

class PlotCanvas;
class StatusBar;

// The page's widgets, which belong to the main window's form.
struct CrossSectionWidgets {
    QSlider* slider;
    QLineEdit* positionBox;
    QLabel* radii;
    PlotCanvas* plot;
};

class CrossSectionController : public QObject {
    Q_OBJECT
public:
    CrossSectionController(const cavity& model, StatusBar& status, const CrossSectionWidgets& widgets,
                           QObject* parent = nullptr);

    // Fits the slider to the solution's segments and shows the cross-section at slider value 0;
    // false (with a message) when there is no solution to show.
    bool update();
    // Shows the cross-section at slider value `value`; false (with a message) when there is none.
    bool showPoint(int value);
    // Writes the position z (mm) into the position box, to two decimals.
    void showPosition(double z);
    // A position typed into the position box: the slider goes to the nearest point.
    void positionEntered();

signals:
    // A cross-section has been drawn afresh.
    void redrawn();

private:
    const cavity& model;
    StatusBar& status;
    const CrossSectionWidgets widgets;
};

} // namespace orlenz
