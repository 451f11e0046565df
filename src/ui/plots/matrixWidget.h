#pragma once
// The window that lists the ray-transfer matrices of a calculation: the round trip first, then
// every element, each in the tangential and the sagittal plane. It shows a snapshot and does not
// follow later calculations.

#include "optics/ABCD.h"

#include "ui_matrixWidget.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace orlenz {

// One 2x2 matrix between two vertical bars.
class MatrixWidget : public QWidget {
    Q_OBJECT
public:
    MatrixWidget();
    // Fills A, B, C, D in this order, each as matrixValueText gives it; labels without a value
    // keep their text.
    void setValues(const std::vector<double>& values);
    void setValues(const Matrix2& matrix);

    // The labels A, B, C, D.
    std::vector<QLabel*> abcd;

private:
    static QFrame* VLine();
};

// The matrices window: a top-level window without parent, shown as soon as it is made; it
// deletes itself when closed, by its Close button or Escape.
class MainWidget : public QWidget, public Ui::MatrixWindow {
    Q_OBJECT
public:
    MainWidget();
    void title(const QString& text);
    // Adds `widget` under the row label `text` to the layout of `plane` (0 tangential,
    // 1 sagittal); any other plane adds nothing.
    void addFormContent(int plane, const QString& text, QWidget* widget);
    // One row per plane for the matrix pair named `text`, tangential first.
    void addMatrixPair(const QString& text, const MatrixPair& matrices);
    // Marks the matrices as out of date under `note` (greyed), or as current again.
    void setOutOfDate(bool outOfDate, const QString& note = QString());

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The significant digits a matrix entry shows.
inline constexpr int matrixDigits = 6;

// "1.0", "-0.000737412", "0.333333", "1.5e-07": a matrix entry rounded to matrixDigits
// significant digits, as text; "0.0" for an entry below 1e-12, the rounding of a sum that is 0.
QString matrixValueText(double value);

} // namespace orlenz
