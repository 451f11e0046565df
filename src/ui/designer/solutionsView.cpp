/*
 * Shows a search's solutions in a table with a two-line header, and lets the user sort, copy,
 * export or choose a row. SolutionsTab reads the looks from the style sheet first, then hands them
 * to the header and the delegate, which paint with them. Each search brings a new SolutionsModel,
 * and setSolutions swaps it in and fits the columns to it. Clicks on the header reach the model
 * through sortBy, and a chosen row leaves as the signal solutionChosen with its number as shown.
 * Until the first search there is no model, so the methods that need one test for it.
 */
#include "ui/designer/solutionsView.h"

#include "document/safeSave.h"
#include "ui/common/outOfDateNote.h"
#include "ui/common/resourcePath.h"
#include "ui/designer/solutionsModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <ostream>

namespace orlenz {

namespace {

// Rows whose texts decide the columns' widths: the first ones and some spread over the rest.
std::vector<std::size_t> sampleRows(std::size_t rows) {
    // At most 400 rows are measured, so fitting takes about as long for a million rows as for a
    // thousand.
    constexpr std::size_t first = 200;
    constexpr std::size_t spread = 200;
    std::vector<std::size_t> sample;
    for (std::size_t row = 0; row < std::min(rows, first); ++row)
        sample.push_back(row);
    // With 1000 rows the spread takes 200, 204, 208 and so on to 996. With fewer than 400 rows
    // some are sampled twice, which does not change a maximum.
    if (rows > first)
        for (std::size_t k = 0; k < spread; ++k)
            sample.push_back(first + (rows - first) * k / spread);
    return sample;
}

// Widens the columns first .. first + span - 1 evenly until together they are `needed` wide.
void widen(std::vector<int>& widths, int first, int span, int needed) {
    int total = 0;
    for (int c = first; c < first + span; ++c)
        total += widths[static_cast<std::size_t>(c)];
    // Each share is the missing width divided by the columns left, rounded up, so the last column
    // closes the gap exactly. Two columns of 48 that need 101 get 3 and then 2, making 51 and 50.
    // Columns already wide enough together are left alone.
    for (int c = first; c < first + span && total < needed; ++c) {
        const int share = (needed - total + (first + span - c) - 1) / (first + span - c);
        widths[static_cast<std::size_t>(c)] += share;
        total += share;
    }
}

// The width a cell needs for `text`: the text, the sheet's padding, the gap between cells and a
// little room for rounding.
int textWidth(const CellLook& look, const std::string& text) {
    return QFontMetrics(look.font).horizontalAdvance(QString::fromStdString(text)) + look.padding + 4;
}

// The width in pixels that fitColumns starts each column from; its later steps only widen.
constexpr int minimumColumnWidth = 48;

} // namespace

// ---------------------------------------------------------------------------------------------
// Header

SolutionsHeader::SolutionsHeader(const SolutionsLooks& looks, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), looks(looks) {
    // A header view made by hand does not react to clicks by default, and sorting starts from
    // them.
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    // No column is marked at first: the rows stand in the search's order.
    setSortIndicator(-1, Qt::AscendingOrder);
    setHighlightSections(false);
    // Painting adds up neighbouring columns by their numbers, for titles as for totals, so the
    // columns must stay in the model's order.
    setSectionsMovable(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
}

// The cells must name columns of the model that the view shows, so setSolutions calls this for
// each new model. updateGeometry and update make the layout and the painting follow.
void SolutionsHeader::setCells(std::vector<HeaderCell> titleCells, std::vector<HeaderCell> subtitleCells) {
    titles = std::move(titleCells);
    subtitles = std::move(subtitleCells);
    updateGeometry();
    viewport()->update();
}

QSize SolutionsHeader::sizeHint() const {
    // The 2 is one free pixel under each of the two lines.
    return {QHeaderView::sizeHint().width(), looks.title().height + looks.subtitle().height + 2};
}

QRect SolutionsHeader::cellRect(const HeaderCell& cell, int top, int height) const {
    int width = 0;
    // Widths are read at each painting, so a title follows when the user drags a column under it.
    for (int c = cell.column; c < cell.column + cell.span; ++c)
        width += sectionSize(c);
    // One pixel to the right and below stays free, as between the cells.
    return {sectionViewportPosition(cell.column), top, width - 1, height - 1};
}

// Replaces the base class's painting entirely: background, titles, subtitles, and last the sort
// arrow, which lies over the subtitles.
void SolutionsHeader::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const int titleHeight = looks.title().height + 1;
    for (const HeaderCell& cell : titles)
        paintCell(painter, cell, 0, looks.title());
    for (const HeaderCell& cell : subtitles)
        paintCell(painter, cell, titleHeight, looks.subtitle());
    paintSortIndicator(painter, titleHeight + looks.subtitle().height - 1);
}

bool SolutionsHeader::onTitles(const QMouseEvent* event) const {
    // The titles fill y from 0 to height - 1; the free pixel below them, at y = height, counts as
    // theirs too.
    return event->pos().y() <= looks.title().height;
}

void SolutionsHeader::mousePressEvent(QMouseEvent* event) {
    // A title can span several columns, so a press on it names no single one. The base class does
    // not see it and starts neither a sort nor a resize.
    if (onTitles(event))
        event->accept();
    else
        QHeaderView::mousePressEvent(event);
}

void SolutionsHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (onTitles(event))
        event->accept();
    else
        QHeaderView::mouseReleaseEvent(event);
}

void SolutionsHeader::paintCell(QPainter& painter, const HeaderCell& cell, int top, const CellLook& look) {
    if (cell.span <= 0)
        return;
    // cellRect takes one pixel off the height again, so the box is exactly look.height high.
    const QRect box = cellRect(cell, top, look.height + 1);
    // Cells scrolled out of sight are skipped before their text is measured and shortened.
    if (!box.intersects(viewport()->rect()))
        return;
    painter.fillRect(box, look.background);
    painter.setPen(look.foreground);
    painter.setFont(look.font);
    const QString text = QFontMetrics(look.font).elidedText(QString::fromStdString(cell.text), Qt::ElideRight,
                                                            std::max(0, box.width() - look.padding));
    painter.drawText(box, Qt::AlignCenter, text);
}

void SolutionsHeader::paintSortIndicator(QPainter& painter, int bottom) {
    const int column = sortIndicatorSection();
    if (column < 0 || column >= count())
        return;
    const int middle = sectionViewportPosition(column) + sectionSize(column) / 2;
    const bool ascending = sortIndicatorOrder() == Qt::AscendingOrder;
    // The arrow points up for ascending order: y grows downwards, so the tip, at bottom - 5, lies
    // above the base at bottom - 1.
    const int tip = ascending ? bottom - 5 : bottom - 1;
    const int base = ascending ? bottom - 1 : bottom - 5;
    const QPoint triangle[3] = {{middle - 4, base}, {middle + 4, base}, {middle, tip}};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(looks.subtitle().foreground);
    painter.drawPolygon(triangle, 3);
}

// ---------------------------------------------------------------------------------------------
// Cells

SolutionsDelegate::SolutionsDelegate(const SolutionsLooks& looks, QTableView* view)
    : QStyledItemDelegate(view), looks(looks), view(view) {}

// Paints one cell, or one half of a total. The view paints cell by cell, so both columns of a
// total draw the same text centred over their joint width, each clipped to its own part, and the
// halves meet in the middle. With columns 60 and 50 wide, both centre the text in 110.
void SolutionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const int span = index.data(SolutionsModel::SpanRole).toInt();
    const CellLook& look = looks.cell(index.data(SolutionsModel::ImparRole).toBool(),
                                      index.data(SolutionsModel::GrupoRole).toString());
    const bool selected = option.state & QStyle::State_Selected;

    // A one-pixel gap to the right and below, except inside a total's two columns.
    QRect box = option.rect.adjusted(0, 0, span == 2 ? 0 : -1, -1);
    painter->fillRect(box, selected ? option.palette.highlight() : QBrush(look.background));

    QRect textBox = option.rect;
    QString text = index.data().toString();
    if (span == 2) {
        textBox.setRight(textBox.right() + view->columnWidth(index.column() + 1));
    } else if (span == 0) {
        textBox.setLeft(textBox.left() - view->columnWidth(index.column() - 1));
        // The total's text is taken from the column to the left, where its value stands.
        text = index.siblingAtColumn(index.column() - 1).data().toString();
    }
    // The view uses one painter for all its cells, so the clip, font and pen set here must not
    // reach the next one.
    painter->save();
    painter->setClipRect(box);
    painter->setFont(look.font);
    painter->setPen(selected ? option.palette.highlightedText().color() : look.foreground);
    painter->drawText(textBox.adjusted(0, 0, -1, -1), Qt::AlignCenter, text);
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// The table

SolutionsTab::SolutionsTab(QWidget* parent) : QWidget(parent) {
    // The sheet must be set before SolutionsLooks is made, which reads its looks from labels
    // inside this widget. If the resource can't be read, the sheet is empty and the looks are
    // those of unstyled labels.
    setStyleSheet(readResourceText(QStringLiteral("style_designerSolutions.css")).value_or(QString()));
    looks_ = std::make_unique<SolutionsLooks>(this);

    note_ = new OutOfDateNote(QStringLiteral("label_solutionsOutOfDate"));
    view_ = new QTableView;
    header_ = new SolutionsHeader(*looks_, view_);
    view_->setHorizontalHeader(header_);
    view_->setItemDelegate(new SolutionsDelegate(*looks_, view_));
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // All rows share one fixed height, so none has to be measured, however many there are. It is a
    // cell's height plus the free pixel the delegate leaves below.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view_->verticalHeader()->setDefaultSectionSize(looks_->cell(false, QString()).height + 1);
    // Sorting goes through sortBy and not the view's own sorting, so that the selection is cleared
    // and the wait cursor shown first.
    connect(header_, &QHeaderView::sortIndicatorChanged, this, &SolutionsTab::sortBy);

    auto* copy = new QAction(QStringLiteral("Copy"), view_);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcuts work only while the table or a child of it has the focus, so the same keys
    // keep their meaning in other fields of the window.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &SolutionsTab::copySelection);
    auto* selectAll = new QAction(QStringLiteral("Select all"), view_);
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QAction::triggered, view_, &QTableView::selectAll);
    auto* exportCsv = new QAction(QStringLiteral("Export as CSV..."), view_);
    connect(exportCsv, &QAction::triggered, this, &SolutionsTab::handle_button_exportCsv);
    auto* use = new QAction(QStringLiteral("Use this solution"), view_);
    // Return is the main key, Enter the one on the number pad.
    use->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    use->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(use, &QAction::triggered, this, &SolutionsTab::useCurrentSolution);
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit solutionChosen(index.row());
    });
    // Adding the actions to the view makes their shortcuts work there and also fills its context
    // menu, in this order.
    view_->addActions({use, copy, selectAll, exportCsv});
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);

    summary_ = new QLabel;
    useButton_ = new QPushButton(QStringLiteral("Use this solution"));
    useButton_->setObjectName(QStringLiteral("button_useSolution"));
    useButton_->setToolTip(
        QStringLiteral("Write the values of the selected row into the cavity and calculate it"));
    connect(useButton_, &QPushButton::clicked, this, &SolutionsTab::useCurrentSolution);
    exportButton_ = new QPushButton(QStringLiteral("Export as CSV..."));
    exportButton_->setObjectName(QStringLiteral("button_exportSolutions"));
    connect(exportButton_, &QPushButton::clicked, this, &SolutionsTab::handle_button_exportCsv);
    auto* bar = new QHBoxLayout;
    bar->addWidget(summary_, 1);
    bar->addWidget(useButton_);
    bar->addWidget(exportButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(note_);
    layout->addWidget(view_, 1);
    layout->addLayout(bar);
    // Until a search gives solutions the table is empty, without headers.
    view_->hide();
    summary_->hide();
    useButton_->hide();
    exportButton_->hide();
}

// Replaces the table's contents with a new search's solutions and returns the number of rows
// shown. The order of steps matters: the view takes the new model before the old one is deleted,
// and the columns are fitted only once the view has the new model and model_ points to it.
std::size_t SolutionsTab::setSolutions(DesignSolutions solutions) {
    // Read first, because the solutions are moved into the table on the next line.
    const std::uint64_t examined = solutions.combinationsExamined;
    auto* model = new SolutionsModel(SolutionsTable(std::move(solutions)), this);
    header_->setCells(model->table().titles(), model->table().subtitles());
    QItemSelectionModel* oldSelection = view_->selectionModel();
    view_->setModel(model);
    // setModel gives the view a new selection model and leaves the old one to the caller. Before
    // the first search it is null, and deleting null does nothing.
    delete oldSelection;
    // The new table has no current row yet. The connection must be made anew for each search,
    // since it belongs to the selection model that setModel has just made.
    useButton_->setEnabled(false);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, useButton_,
            [this](const QModelIndex& current) { useButton_->setEnabled(current.isValid()); });
    delete model_;
    model_ = model;
    fitColumns();

    const std::size_t rows = model_->table().rowCount();
    summary_->setText(QStringLiteral("%1 solutions among %2 combinations").arg(rows).arg(examined));
    view_->show();
    summary_->show();
    useButton_->show();
    exportButton_->show();
    return rows;
}

void SolutionsTab::fitColumns() {
    const SolutionsTable& table = model_->table();
    std::vector<int> widths(static_cast<std::size_t>(table.columnCount()), minimumColumnWidth);
    const CellLook& cell = looks_->cell(false, QString());
    // Only cells of a single column are measured. The two columns of a total get their width from
    // the minimum and the header texts.
    for (const std::size_t row : sampleRows(table.rowCount()))
        for (int c = 0; c < table.columnCount(); ++c)
            if (table.column(c).span == 1)
                widths[static_cast<std::size_t>(c)] =
                    std::max(widths[static_cast<std::size_t>(c)], textWidth(cell, table.cellText(row, c)));
    // Subtitles come before titles: what they add counts towards the title above them, which then
    // widens its columns only by what is still missing.
    for (const HeaderCell& subtitle : table.subtitles())
        widen(widths, subtitle.column, subtitle.span, textWidth(looks_->subtitle(), subtitle.text));
    for (const HeaderCell& title : table.titles())
        widen(widths, title.column, title.span, textWidth(looks_->title(), title.text));
    for (int c = 0; c < table.columnCount(); ++c)
        header_->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

void SolutionsTab::sortBy(int column, Qt::SortOrder order) {
    if (!model_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Cleared before the sort, so the model need not carry every selected row to its new place.
    // The current row is not part of the selection and still follows its solution.
    view_->clearSelection();
    model_->sort(column, order);
    QApplication::restoreOverrideCursor();
}

std::vector<int> SolutionsTab::selectedRows() const {
    std::vector<int> rows;
    if (!model_)
        return rows;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Ranges come in no fixed order and may repeat a row. Ranges 5 to 6 and 2 to 3 give 2, 3, 5,
    // 6, so copied lines stand as on screen.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SolutionsTab::useCurrentSolution() {
    const QModelIndex current = view_->currentIndex();
    // The current row counts, not the selection: with several rows selected, one solution is sent.
    // Its number holds only for the present order.
    if (model_ && current.isValid())
        emit solutionChosen(current.row());
}

void SolutionsTab::setOutOfDate(bool outOfDate, const QString& note) {
    // An empty table can't be out of date, so the note stays unmarked until there are solutions.
    note_->mark(outOfDate && model_, note);
}

QString SolutionsTab::outOfDateNote() const {
    return note_->shown();
}

void SolutionsTab::copySelection() {
    const std::vector<int> rows = selectedRows();
    // With nothing selected the clipboard keeps what it holds.
    if (rows.empty())
        return;
    QApplication::clipboard()->setText(model_->rowsText(rows));
    emit statusMessage(QStringLiteral("%1 rows copied").arg(rows.size()), MessageKind::info);
}

void SolutionsTab::handle_button_exportCsv() {
    // askSaveFileName is a replaceable callback; while it is unset the export does nothing.
    if (!model_ || !askSaveFileName)
        return;
    QString path = askSaveFileName(QStringLiteral("Export solutions"), QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // "results" becomes "results.csv", while "run.v2" already has the suffix "v2" and stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = exportCsv(path);
    QApplication::restoreOverrideCursor();
    if (written)
        emit statusMessage(QStringLiteral("Solutions written to ") + path, MessageKind::info);
    else
        emit statusMessage(QStringLiteral("Error: could not write ") + path, MessageKind::error);
}

bool SolutionsTab::exportCsv(const QString& path) {
    // Without a model no file is touched, and the caller is told that nothing was written.
    if (!model_)
        return false;
    return saveStreamSafely(path, [this](std::ostream& out) { model_->table().writeCsv(out); });
}

} // namespace orlenz
