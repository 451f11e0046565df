/*
 * Turns pairs of 2x2 matrices into captioned rows of Qt forms. addMatrixPair makes one
 * MatrixWidget per plane, fills its four labels with text from matrixValueText and hands it to
 * addFormContent, which picks the plane's form and adds the row. The title, forms and button box
 * come from setupUi, so the window's constructor calls that before it touches them.
 */
#include "ui/plots/matrixWidget.h"

#include "common/numberText.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace orlenz {

// Below this size an entry is the rounding of a sum that is 0 (1 - 2 L / R at L = R / 2): in
// mm, 1/mm or no unit, far below anything an optical bench resolves.
constexpr double roundingNoise = 1e-12;

QString matrixValueText(double value) {
    // Tested before rounding, because rounding to significant digits would keep a residue such as
    // 3e-17 as it is. NaN fails the comparison and goes on to formatNumber.
    if (std::fabs(value) < roundingNoise)
        return QStringLiteral("0.0");
    return QString::fromStdString(formatNumber(roundSignificant(value, matrixDigits)));
}

MatrixWidget::MatrixWidget() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(VLine(), 0, 0, 2, 1);
    grid->addWidget(VLine(), 0, 3, 2, 1);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(90);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Columns 0 and 3 hold the bars, so i = 2 (C) lands in row 1, column 1, right below A.
        grid->addWidget(label, i / 2, 1 + i % 2);
        abcd.push_back(label);
    }
}

QFrame* MatrixWidget::VLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

void MatrixWidget::setValues(const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size() && i < abcd.size(); ++i)
        abcd[i]->setText(matrixValueText(values[i]));
}

void MatrixWidget::setValues(const Matrix2& matrix) {
    setValues(std::vector<double>{matrix.A, matrix.B, matrix.C, matrix.D});
}

MainWidget::MainWidget() {
    setupUi(this);
    // Closing deletes the object, so it must be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    show();
}

void MainWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void MainWidget::setOutOfDate(bool outOfDate, const QString& note) {
    labelOutOfDate->setText(note);
    labelOutOfDate->setVisible(outOfDate);
    matricesContent->setEnabled(!outOfDate);
}

void MainWidget::title(const QString& text) {
    labelTitle->setText(text);
}

void MainWidget::addFormContent(int plane, const QString& text, QWidget* widget) {
    QFormLayout* layout = plane == Tangential ? formLayout_tan : plane == Sagittal ? formLayout_sag : nullptr;
    // Nothing has taken `widget` yet, so for another plane it stays with the caller.
    if (!layout)
        return;
    auto* label = new QLabel(text);
    label->setFixedHeight(100);
    label->setFixedWidth(80);
    label->setWordWrap(true);
    layout->addRow(label, widget);
}

void MainWidget::addMatrixPair(const QString& text, const MatrixPair& matrices) {
    for (const Plane plane : {Tangential, Sagittal}) {
        auto* display = new MatrixWidget;
        display->setValues(matrices[plane]);
        addFormContent(plane, text, display);
    }
}

} // namespace orlenz
