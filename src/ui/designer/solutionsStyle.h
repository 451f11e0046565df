#pragma once
// How the solutions table looks, taken from the style sheet "style_designerSolutions.css". The
// sheet styles the label classes LabelTitle, LabelSubtitle and LabelCell, and LabelCell by its
// properties `impar` (alternate rows) and `grupo` ("stab" for stability cells, "solution" for
// answers); hidden labels of these classes are styled by the sheet and their looks read back, so
// the table view paints its header and cells as the sheet says.

#include <QColor>
#include <QFont>
#include <QLabel>

#include <array>

// The table's titles: "Varying elements", "Stability", "Conditions".
class LabelTitle : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// The element names, "Tangential", "Sagittal" and the condition names under the titles.
class LabelSubtitle : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A cell of the table.
class LabelCell : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

namespace orlenz {

// The look of one kind of cell.
struct CellLook {
    QColor background;
    QColor foreground;
    QFont font;
    int height = 0;  // of one line of text with the sheet's padding
    int padding = 0; // left and right together
};

class SolutionsLooks {
public:
    // Styles hidden labels inside `styled`, whose style sheet is the table's.
    explicit SolutionsLooks(QWidget* styled);

    const CellLook& title() const { return title_; }
    const CellLook& subtitle() const { return subtitle_; }
    const CellLook& cell(bool impar, const QString& grupo) const;

private:
    CellLook title_;
    CellLook subtitle_;
    // [impar][no group, "stab", "solution"]
    std::array<std::array<CellLook, 3>, 2> cells_;
};

} // namespace orlenz
