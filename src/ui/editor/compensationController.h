#pragma once
// The cavity page's astigmatism compensation: runs both criteria on the cavity as its rows show
// it, shows them in the compensation dialog and applies the angle the user chooses as one edit.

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
    void apply(const std::vector<int>& mirrorIDs, double angle, const QString& criterion);

    cavity& model;
    CavityEditor& editor;
    StatusBar& status;
    QWidget* window;
};

} // namespace orlenz
