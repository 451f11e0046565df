#pragma once
// The cavity page's astigmatism compensation: runs both criteria on the cavity as its rows show
// it, shows them in the compensation dialog and applies the angle the user chooses as one edit:
// the folding mirrors' angles, or the parameter that ties them.

#include "optics/physics.h"

#include <QObject>
#include <QString>

class QWidget;

namespace orlenz {

class CavityEditor;
class StatusBar;

class CompensationController : public QObject {
    Q_OBJECT
public:
    CompensationController(cavity& model, CavityEditor& editor, StatusBar& status, QWidget* window);

    // Opens the dialog; a cavity that cannot be set up, or that has nothing to compensate, is
    // reported in the status bar instead.
    void open();

signals:
    // An angle was applied: the cavity has changed.
    void applied();

private:
    // Sets the unknown: the parameter that ties the mirrors' angles, or else their angles.
    void apply(const std::string& parameter, const std::vector<int>& mirrorIDs, double value,
               const QString& criterion);

    cavity& model;
    CavityEditor& editor;
    StatusBar& status;
    QWidget* window;
};

} // namespace orlenz
