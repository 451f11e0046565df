/*
 * Builds the parameter table with its two buttons and keeps them in step with the model and the
 * selection. Edits are left to the model, which is handed the document and the undo stack; the
 * panel keeps no parameter data of its own. A model reset leads to updateButtons and fitTable, a
 * change of selection to updateButtons alone. The constructor makes the model and the table first,
 * because the connections and both of those methods use them.
 */
#include "ui/editor/parameterPanel.h"

#include "ui/editor/parameterModel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace orlenz {

namespace {

// The widths of the name and value columns; the formulas and the comments share the rest.
constexpr int nameWidth = 64;
constexpr int valueWidth = 66;
// The table grows with its rows up to this many, then scrolls.
constexpr int mostRowsShown = 4;

} // namespace

ParameterPanel::ParameterPanel(CavityRows& document, QUndoStack& undoStack, QWidget* parent)
    : QGroupBox(parent) {
    setObjectName(QStringLiteral("groupBox_parameters"));
    model = new ParameterModel(document, undoStack, this);
    // Made without a parent, like the buttons and the title: the panel becomes their owner when
    // its layout takes them in.
    table = new QTableView;
    table->setObjectName(QStringLiteral("table_parameters"));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    table->setWordWrap(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->verticalHeader()->hide();
    // Each row has this one height and, with the Fixed mode below, keeps it; fitTable relies on
    // that when it multiplies it by the number of rows.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(ParameterModel::nameColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(ParameterModel::textColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ParameterModel::valueColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(ParameterModel::commentColumn, QHeaderView::Stretch);
    header->resizeSection(ParameterModel::nameColumn, nameWidth);
    header->resizeSection(ParameterModel::valueColumn, valueWidth);
    table->setToolTip(QStringLiteral("Double-click or type into a cell to change it"));

    addButton = new QPushButton(QStringLiteral("Add"));
    addButton->setToolTip(QStringLiteral("Add a parameter at the end of the table"));
    removeButton = new QPushButton(QStringLiteral("Remove"));
    removeButton->setToolTip(QStringLiteral("Remove the parameters of the selected cells"));
    // The title and the buttons share one line, so that the panel takes little of the list's room.
    auto* title = new QLabel(QStringLiteral("Parameters, used as =name"));
    title->setObjectName(QStringLiteral("label_parameters"));
    auto* heading = new QHBoxLayout;
    heading->addWidget(title, 1);
    heading->addWidget(addButton);
    heading->addWidget(removeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addLayout(heading);
    layout->addWidget(table);

    connect(addButton, &QPushButton::clicked, this, &ParameterPanel::addParameter);
    connect(removeButton, &QPushButton::clicked, this, &ParameterPanel::removeSelected);
    connect(model, &ParameterModel::refused, this,
            [this](const QString& message) { emit statusMessage(message, MessageKind::error); });
    // The selection model exists only after setModel, so this connection has to follow it.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ParameterPanel::updateButtons);
    // A reset clears the selection without a selectionChanged signal, so the Remove button has to
    // be updated here too.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        updateButtons();
        fitTable();
    });
    updateButtons();
    // This can show the table, which would open as a window of its own if the layout had not given
    // it a parent before.
    fitTable();
}

void ParameterPanel::fitTable() {
    // Without parameters the panel is its title and the Add button, leaving the room to the rows.
    table->setVisible(model->rowCount() > 0);
    // 3 rows give 3, 9 rows give 4, and 0 gives 1, a height that does not show because the table
    // is hidden then.
    const int rows = std::clamp(model->rowCount(), 1, mostRowsShown);
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                          rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
}

void ParameterPanel::addParameter() {
    const int row = model->addParameter();
    const QModelIndex name = model->index(row, ParameterModel::nameColumn);
    table->setCurrentIndex(name);
    // The new row can lie below the rows on screen, so it is scrolled into view before its editor
    // opens.
    table->scrollTo(name);
    table->edit(name);
}

void ParameterPanel::removeSelected() {
    // Cells are selected singly, so two selected cells of row 2 put 2 in the list twice; the rows
    // go to the model in selection order with such repeats.
    std::vector<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    model->removeParameters(rows);
}

void ParameterPanel::updateButtons() {
    removeButton->setEnabled(table->selectionModel()->hasSelection());
}

} // namespace orlenz
