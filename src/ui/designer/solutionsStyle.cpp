/*
 * Reads colours, font and measures back from hidden sample labels, once for each kind of cell, and
 * keeps them for painting without widgets. The labels stay children of the styled widget, which
 * must already have its style sheet.
 */
#include "ui/designer/solutionsStyle.h"

#include <QVariant>

#include <algorithm>

namespace orlenz {

namespace {

// The order is that of the second index of cells_.
const QString groups[3] = {QString(), QStringLiteral("stab"), QStringLiteral("solution")};

// The look the style sheet gives `label`, which is made hidden inside the styled widget.
CellLook lookOf(QLabel* label) {
    label->hide();
    label->setText(QStringLiteral("0.00"));
    // A hidden label is otherwise not styled until shown, and its palette and font would be read
    // too early.
    label->ensurePolished();
    CellLook look;
    look.background = label->palette().color(label->backgroundRole());
    look.foreground = label->palette().color(label->foregroundRole());
    look.font = label->font();
    const QSize size = label->sizeHint();
    look.height = size.height();
    look.padding = std::max(0, size.width() - label->fontMetrics().horizontalAdvance(label->text()));
    return look;
}

} // namespace

SolutionsLooks::SolutionsLooks(QWidget* styled) {
    auto* title = new LabelTitle(styled);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setStyleHint(QFont::Serif);
    title->setFont(bold);
    title_ = lookOf(title);
    subtitle_ = lookOf(new LabelSubtitle(styled));
    for (int impar = 0; impar < 2; ++impar)
        for (int group = 0; group < 3; ++group) {
            auto* cell = new LabelCell(styled);
            // Properties are set before lookOf polishes the label, since the sheet's property
            // selectors are matched then.
            cell->setProperty("impar", impar == 1);
            if (!groups[group].isEmpty())
                cell->setProperty("grupo", groups[group]);
            cells_[static_cast<std::size_t>(impar)][static_cast<std::size_t>(group)] = lookOf(cell);
        }
}

const CellLook& SolutionsLooks::cell(bool impar, const QString& grupo) const {
    const auto& row = cells_[impar ? 1 : 0];
    for (int group = 0; group < 3; ++group)
        if (groups[group] == grupo)
            return row[static_cast<std::size_t>(group)];
    // An unknown group gets the plain look.
    return row[0];
}

} // namespace orlenz
