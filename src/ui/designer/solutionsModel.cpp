/*
 * Serves the solutions table to Qt's views from the one SolutionsTable it owns, making each text
 * when a view asks for it. Sorting reorders that table in place, so a row number means the row as
 * shown at that moment and not the search's row. The roles tell the delegate which look a cell
 * takes and whether it shares a total with its neighbour.
 */
#include "ui/designer/solutionsModel.h"

#include "common/numberText.h"

#include <utility>

namespace orlenz {

SolutionsModel::SolutionsModel(SolutionsTable table, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)) {}

int SolutionsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children, so only the root reports rows.
    return parent.isValid() ? 0 : static_cast<int>(table_.rowCount());
}

int SolutionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant SolutionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(table_.cellText(row, column));
    case Qt::ToolTipRole: {
        const std::optional<double> value = table_.cellValue(row, column);
        // A cell without a value returns an empty variant, so no tool tip appears.
        return value ? QVariant(QString::fromStdString(formatNumber(*value))) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case ImparRole:
        return table_.cellStyle(row, column).impar;
    case GrupoRole:
        return QString::fromStdString(table_.cellStyle(row, column).grupo);
    case SpanRole:
        return table_.column(column).span;
    default:
        return {};
    }
}

QVariant SolutionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole) &&
        section >= 0 && section < columnCount())
        return QString::fromStdString(table_.columnName(section));
    // The base class numbers the rows, section 0 as 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SolutionsModel::sort(int column, Qt::SortOrder order) {
    // Column -1 means no sort column and leaves the order as it is.
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Indexes kept by views (the current cell, the selection) follow their rows.
    const QModelIndexList kept = persistentIndexList();
    // Shown rows change in the sort, search rows do not, so each kept index is noted by its search
    // row first.
    std::vector<std::size_t> keptRows;
    for (const QModelIndex& index : kept)
        keptRows.push_back(table_.searchRow(static_cast<std::size_t>(index.row())));
    table_.sortByColumn(column, order == Qt::AscendingOrder);
    if (!kept.isEmpty()) {
        // The inverse of searchRow: if row 0 now shows search row 7, shownAt[7] is 0, and an index
        // kept on search row 7 moves to row 0.
        std::vector<int> shownAt(table_.solutions().size(), -1);
        for (std::size_t row = 0; row < table_.rowCount(); ++row)
            shownAt[table_.searchRow(row)] = static_cast<int>(row);
        QModelIndexList moved;
        for (int i = 0; i < kept.size(); ++i)
            moved << index(shownAt[keptRows[static_cast<std::size_t>(i)]], kept[i].column());
        changePersistentIndexList(kept, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString SolutionsModel::rowsText(const std::vector<int>& rows) const {
    QStringList names;
    // The column a total covers is left out here and in the cells below, so names and values stay
    // aligned: spans 1, 2, 0 give two fields per line.
    for (int c = 0; c < columnCount(); ++c)
        if (table_.column(c).span != 0)
            names << QString::fromStdString(table_.columnName(c));
    QString text = names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const int row : rows) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            if (table_.column(c).span != 0)
                cells << QString::fromStdString(table_.cellText(static_cast<std::size_t>(row), c));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace orlenz
