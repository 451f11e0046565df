#pragma once
// The dialog of the astigmatism compensation: the folding mirrors and the Brewster element of the
// arm, both criteria's angles and the stable ranges of both planes over the arm's distance as
// entered and at each angle, with a button that applies either angle.

#include "optics/astigmatismCompensation.h"

#include <QDialog>
#include <QString>

class QGridLayout;

namespace orlenz {

class CompensationDialog : public QDialog {
    Q_OBJECT
public:
    // `unknown` names what is applied: empty for the mirrors' angles, else the parameter their
    // angles read.
    CompensationDialog(const AstigmatismCompensation& result, const cavity& model, const QString& unknown,
                       QWidget* parent);

signals:
    // The user applies the value of the criterion named `criterion`.
    void applyRequested(double value, const QString& criterion);

private:
    void addRow(QGridLayout* grid, int row, const QString& name, const QString& angle,
                const std::array<StableIntervals, 2>& ranges, bool withRanges);
    void addCriterion(QGridLayout* grid, int row, const QString& name, const QString& objectName,
                      const CompensationAngle& angle, bool withRanges);

    QString unknown_;
};

} // namespace orlenz
