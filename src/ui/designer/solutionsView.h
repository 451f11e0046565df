#pragma once
// The solutions table of the designer: a table view over the solutions model, with two header
// rows ("Varying elements", "Stability" and "Conditions" over their columns; the element names,
// "Tangential", "Sagittal" and the condition names under them), rows and header styled by
// "style_designerSolutions.css", sorting by a click on a column's header, row selection, Ctrl+C
// to copy the selected rows, export of the whole table as CSV, and the choice of one solution
// for the cavity (a double-click, Enter or "Use this solution").

#include "designer/solutionsTable.h"
#include "ui/common/statusBar.h"
#include "ui/designer/solutionsStyle.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace orlenz {

class OutOfDateNote;
class SolutionsModel;

// The horizontal header: titles over subtitles, each spanning its columns. A click on a column's
// subtitle sorts by it (ascending first, then alternating); a small triangle marks the sorted
// column. A click on a title, which stands over several columns, sorts nothing.
class SolutionsHeader : public QHeaderView {
    Q_OBJECT
public:
    SolutionsHeader(const SolutionsLooks& looks, QWidget* parent);

    void setCells(std::vector<HeaderCell> titles, std::vector<HeaderCell> subtitles);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool onTitles(const QMouseEvent* event) const;
    // The viewport rectangle of a cell in the header row from `top`, `height` high.
    QRect cellRect(const HeaderCell& cell, int top, int height) const;
    void paintCell(QPainter& painter, const HeaderCell& cell, int top, const CellLook& look);
    void paintSortIndicator(QPainter& painter, int bottom);

    const SolutionsLooks& looks;
    std::vector<HeaderCell> titles;
    std::vector<HeaderCell> subtitles;
};

// Paints a cell in the look of its row and group; a "Cav. length" total is painted as one cell
// over its two columns.
class SolutionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SolutionsDelegate(const SolutionsLooks& looks, QTableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const SolutionsLooks& looks;
    QTableView* view;
};

class SolutionsTab : public QWidget {
    Q_OBJECT
public:
    explicit SolutionsTab(QWidget* parent = nullptr);

    // Shows the combinations of a search that answered every condition, with the table's
    // headers; returns their number.
    std::size_t setSolutions(DesignSolutions solutions);

    SolutionsModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    SolutionsHeader* header() const { return header_; }
    const SolutionsLooks& looks() const { return *looks_; }

    // The selected rows, in the order shown.
    std::vector<int> selectedRows() const;
    // Puts the selected rows on the clipboard as tab-separated text after the column names.
    void copySelection();
    // Asks for a file and writes the whole table to it as CSV.
    void handle_button_exportCsv();
    // Writes the whole table as CSV; false when the file cannot be written.
    bool exportCsv(const QString& path);
    // Chooses the solution of the current row, if there is one.
    void useCurrentSolution();
    // Shows the table as computed for another cavity, under `note`, or as current; a table
    // without solutions shows no note.
    void setOutOfDate(bool outOfDate, const QString& note);
    // The note on show; empty while the table is current.
    QString outOfDateNote() const;

    // The save dialog, given its title and filter; an empty answer is a cancel.
    std::function<QString(const QString& title, const QString& filter)> askSaveFileName;

signals:
    void statusMessage(const QString& text, orlenz::MessageKind kind);
    // The user chose the solution shown at `row` for the cavity.
    void solutionChosen(int row);

private:
    void sortBy(int column, Qt::SortOrder order);
    void fitColumns();

    std::unique_ptr<SolutionsLooks> looks_;
    SolutionsModel* model_ = nullptr;
    OutOfDateNote* note_;
    QTableView* view_;
    SolutionsHeader* header_;
    QLabel* summary_;
    QPushButton* useButton_;
    QPushButton* exportButton_;
};

} // namespace orlenz
