#pragma once
// SweepsController: the stability and beam-size pages. Each sweeps one entry of one element over
// a range and plots the result for both planes; the controller reads the page's element choices
// and range fields, runs the sweep on the cavity model and draws it.

#include "optics/physics.h"
#include "optics/variation.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;

namespace orlenz {

class EntryChoice;
class PlotCanvas;
class StatusBar;

// The widgets of both pages, which belong to the main window's form.
struct SweepWidgets {
    QComboBox* stabilityElement;
    EntryChoice* stabilityEntry;
    QLineEdit* stabilityStart;
    QLineEdit* stabilityEnd;
    PlotCanvas* stabilityPlot;
    QComboBox* beamsizeWatched;
    QComboBox* beamsizeElement;
    EntryChoice* beamsizeEntry;
    QLineEdit* beamsizeStart;
    QLineEdit* beamsizeEnd;
    PlotCanvas* beamsizePlot;
};

class SweepsController : public QObject {
    Q_OBJECT
public:
    SweepsController(cavity& model, StatusBar& status, const SweepWidgets& widgets,
                     QObject* parent = nullptr);

    // Offers the elements of `lists`: every element to vary (followed by the parameters), the
    // elements that are not length-bearing to watch. Earlier choices are lost.
    void setElements(const cavity::EntryTexts& lists);
    // Offers the parameters `names` to vary, after the elements. A choice still offered stays; a
    // parameter chosen that is gone gives way to the first element, and the status bar says so.
    void setParameters(const QStringList& names);
    void calcStability();
    void calcBeamsize();

signals:
    // A sweep of the cavity the rows show now has been drawn.
    void stabilityPlotted();
    void beamsizePlotted();

private:
    // The start and end of a sweep from its two fields; no value (and a message) when either is
    // empty or the range's values are not all finite.
    std::optional<std::pair<double, double>> readVariationRange(QLineEdit* start, QLineEdit* end);
    // Whether a parameter can be varied (the cavity has it, and an entry that changes the
    // calculation reads it); false with the reason in the status bar. Entries are the sweeps' own
    // to judge.
    bool variable(const VariedQuantity& quantity);
    // A sweep that did not run: the console says why, the status bar asks for a stable cavity.
    void reportFailure();

    cavity& model;
    StatusBar& status;
    const SweepWidgets widgets;
    QStringList elementTexts;
    QStringList parameterNames;
};

} // namespace orlenz
