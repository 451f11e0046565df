#pragma once
// The solutions table as a Qt item model: one row per combination that answered every condition,
// in the order shown, with the cell texts of the engine's table and the roles a delegate styles
// the cells by. Texts are made only for the cells on screen, so the model holds millions of rows.

#include "designer/solutionsTable.h"

#include <QAbstractTableModel>

#include <vector>

namespace orlenz {

class SolutionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ImparRole = Qt::UserRole, // bool: alternates from row to row, false on the first row shown
        GrupoRole,                // QString: "stab", "solution" or empty for element values
        SpanRole,                 // int: 1; 2 for a "Cav. length" total; 0 for the column it covers
    };

    explicit SolutionsModel(SolutionsTable table, QObject* parent = nullptr);

    const SolutionsTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The shown text (two decimals), its full value as tool tip, centred, and the style roles.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Columns are named as in CSV ("Waist Tangential"); rows are numbered from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by a column; equal values keep the search's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The shown rows (in the order given) as tab-separated lines of shown texts, after a line of
    // column names; a total is one value.
    QString rowsText(const std::vector<int>& rows) const;

private:
    SolutionsTable table_;
};

} // namespace orlenz
