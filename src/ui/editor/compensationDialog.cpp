/*
 * Lays out a finished compensation result as a summary text above a grid: a heading row, a row for
 * the angle as entered and a row for each criterion. The constructor turns the result and the
 * model into text once and keeps only the name of the unknown, so neither needs to outlive it. An
 * Apply button emits applyRequested and closes the dialog; the cavity itself is changed by whoever
 * receives the signal.
 */
#include "ui/editor/compensationDialog.h"

#include "common/numberText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orlenz {

namespace {

// The orders are used directly as indices into elementList, so they must come from a result
// calculated on this same list.
QString elementNames(const std::vector<int>& orders, const cavity& model) {
    QStringList names;
    for (const int order : orders)
        names << QString::fromStdString(entryText(model.elementList[static_cast<std::size_t>(order)]));
    return names.join(QStringLiteral(", "));
}

// One interval a line.
QString rangesText(const StableIntervals& intervals) {
    // This relies on a comma and a space between two intervals in stableIntervalsText; with
    // another separator they would all stay on one line.
    return QString::fromStdString(stableIntervalsText(intervals))
        .replace(QStringLiteral(", "), QStringLiteral("\n"));
}

QString degrees(double angle) {
    return QString::fromStdString(formatFixed(angle, 4)) + QStringLiteral("°");
}

// The label is made without a parent: the layout it is added to hands it to the dialog, which then
// owns it.
QLabel* cell(const QString& text, const QString& objectName = QString()) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CompensationDialog::CompensationDialog(const AstigmatismCompensation& result, const cavity& model,
                                       const QString& unknown, QWidget* parent)
    : QDialog(parent), unknown_(unknown) {
    setObjectName(QStringLiteral("compensationDialog"));
    setWindowTitle(QStringLiteral("Astigmatism compensation"));
    const CompensationArm& arm = result.arm;
    // Without a distance in the arm there is no length to give ranges over, and addRow then fills
    // only the name and angle columns.
    const bool withRanges = arm.distance.has_value();

    QString summary = QStringLiteral("Folding mirrors: %1\nBrewster element: %2, astigmatism N·t = %3 mm")
                          .arg(elementNames(arm.mirrors, model), elementNames(arm.brewster, model),
                               QString::fromStdString(formatFixed(result.astigmatism, 4)));
    if (!unknown.isEmpty())
        summary +=
            QStringLiteral("\nThe mirrors' angles read the parameter %1: applying sets it.").arg(unknown);
    if (withRanges)
        summary +=
            QStringLiteral("\nStable lengths of %1 in each plane:").arg(elementNames({*arm.distance}, model));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cell(summary, QStringLiteral("label_compensationArm")));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    const QStringList headings{QString(), QStringLiteral("Angle"), QStringLiteral("Tangential stable"),
                               QStringLiteral("Sagittal stable")};
    for (int column = 0; column < headings.size(); ++column)
        grid->addWidget(cell(QStringLiteral("<b>%1</b>").arg(headings[column])), 0, column);
    // The first mirror stands for all of them in the row of the entered angle, so the arm must
    // have at least one. An empty entry2 shows as zero.
    const ElementRecord& mirror = model.elementList[static_cast<std::size_t>(arm.mirrors.front())];
    addRow(grid, 1, QStringLiteral("As entered"), degrees(mirror.entry2.value_or(0.0)), result.currentRanges,
           withRanges);
    addCriterion(grid, 2, QStringLiteral("Inner stability limits coincide\n(Kogelnik et al. 1972)"),
                 QStringLiteral("InnerLimits"), result.innerLimits, withRanges);
    addCriterion(grid, 3, QStringLiteral("Stable ranges share their centre"), QStringLiteral("EqualCentres"),
                 result.equalCentres, withRanges);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it arrives as rejected and the dialog closes
    // without applying.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CompensationDialog::addRow(QGridLayout* grid, int row, const QString& name, const QString& angle,
                                const std::array<StableIntervals, 2>& ranges, bool withRanges) {
    grid->addWidget(cell(name), row, 0);
    grid->addWidget(cell(angle), row, 1);
    if (!withRanges)
        return;
    grid->addWidget(cell(rangesText(ranges[Tangential])), row, 2);
    grid->addWidget(cell(rangesText(ranges[Sagittal])), row, 3);
}

void CompensationDialog::addCriterion(QGridLayout* grid, int row, const QString& name,
                                      const QString& objectName, const CompensationAngle& angle,
                                      bool withRanges) {
    auto* apply = new QPushButton(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("button_apply") + objectName);
    // The button goes into column 4, beyond the ranges, before the outcome is known, so that a
    // criterion without a value has one too, disabled.
    grid->addWidget(apply, row, 4);
    // Without a value the reason takes columns 2 and 3, where the ranges would stand. Returning
    // here also keeps the code below from reading a value and angles that may not be there.
    if (!angle.value) {
        grid->addWidget(cell(name), row, 0);
        grid->addWidget(cell(QStringLiteral("none")), row, 1);
        auto* reason =
            cell(QString::fromStdString(angle.problem), QStringLiteral("label_problem") + objectName);
        reason->setWordWrap(true);
        grid->addWidget(reason, row, 2, 1, 2);
        apply->setEnabled(false);
        apply->setToolTip(reason->text());
        return;
    }
    QString angleText = degrees(angle.angles.front());
    // When the unknown is a parameter, its value need not equal the mirror's angle, so both are
    // shown: for a parameter p of 12.5 the second line reads (p = 12.5000).
    if (!unknown_.isEmpty())
        angleText +=
            QStringLiteral("\n(%1 = %2)").arg(unknown_, QString::fromStdString(formatFixed(*angle.value, 4)));
    addRow(grid, row, name, angleText, angle.ranges, withRanges);
    apply->setToolTip(
        unknown_.isEmpty()
            ? QStringLiteral("Set the folding mirrors' angles to %1").arg(degrees(angle.angles.front()))
            : QStringLiteral("Set the parameter %1 to %2")
                  .arg(unknown_, QString::fromStdString(formatNumber(*angle.value))));
    // The value is copied in full precision, not as the four decimals on show, and by value
    // because the result it comes from is gone when the button is clicked.
    const double value = *angle.value;
    // Only the first line of the name is passed on, without the source in brackets on the second;
    // it ends up in the name of the undo step.
    const QString criterion = name.section(QLatin1Char('\n'), 0, 0);
    connect(apply, &QPushButton::clicked, this, [this, value, criterion] {
        emit applyRequested(value, criterion);
        accept();
    });
}

} // namespace orlenz
