#pragma once
// MapController: the Map page's commands. It computes the map the page asks for on a worker
// thread, with progress and Cancel, shows it, and turns a point chosen on it into values for the
// element rows, refused when the cavity's elements are no longer those the map was made for.

#include "document/snapshot.h"
#include "optics/physics.h"
#include "ui/common/entryValues.h"

#include <QObject>

#include <functional>

class QWidget;

namespace orlenz {

class MapPage;
struct PlotMapPoint;
class StatusBar;

class MapController : public QObject {
    Q_OBJECT
public:
    // `rowsDigest` gives the digest of the cavity the rows show; the controller belongs to
    // `window`, which its progress dialog is modal to.
    MapController(cavity& model, StatusBar& status, MapPage* page, std::function<Digest()> rowsDigest,
                  QWidget* window);

    // Offers the elements (their entry texts) for X, Y and the measured element.
    void setElements(const cavity::EntryTexts& lists);
    // Offers the parameters for X and Y; an axis whose parameter is gone says so.
    void setParameters(const QStringList& names);
    // Computes the map the page asks for and shows it.
    void calculate();
    // Puts a point of the map shown into the cavity rows.
    void usePoint(const PlotMapPoint& point);

signals:
    // A map made for the cavity `madeFor` is shown.
    void mapShown(const orlenz::Digest& madeFor);
    // The values of a point to write into the rows, as one edit named `text`, and calculate.
    void valuesChosen(const orlenz::ParameterValuesFor& parameters, const orlenz::EntryValues& values,
                      const QString& text);

private:
    cavity& model;
    StatusBar& status;
    MapPage* page;
    std::function<Digest()> rowsDigest;
    QWidget* window;
    // The elements (identity and type) of the cavity the map shown was made for.
    CavityElements mapCavity;
};

} // namespace orlenz
