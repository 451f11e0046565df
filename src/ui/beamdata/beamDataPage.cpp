/*
 * Shows a cavity's beam data as a summary above a table view, and offers it as clipboard text and
 * as a CSV file. The nested Model owns the one BeamDataTable; the view reads cells from it on
 * demand, and copying and exporting reach the same table through table(). showBeamData replaces it
 * whole and enables the buttons, which are disabled until then. Outcomes go out through the
 * statusMessage signal, and the file name comes from the askSaveFileName callback.
 */
#include "ui/beamdata/beamDataPage.h"

#include "document/safeSave.h"
#include "ui/beamdata/beamText.h"
#include "ui/common/outOfDateNote.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace orlenz {

// The page's table as the view reads it: a cell's text is made when the view shows it, so a
// cavity of any length costs the same to show.
class BeamDataPage::Model : public QAbstractTableModel {
public:
    explicit Model(QObject* parent) : QAbstractTableModel(parent) {}

    const BeamDataTable& table() const { return table_; }
    // The reset calls must enclose the assignment: they tell the view to drop all it knows of the
    // old rows, whose number may differ from the new. Without them the view would go on using
    // indexes into a table that is gone.
    void setTable(BeamDataTable table) {
        beginResetModel();
        table_ = std::move(table);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A valid parent means a question about the children of a cell. A flat table has none,
        // hence 0, as Qt's model rules ask.
        return parent.isValid() ? 0 : static_cast<int>(table().rowCount());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(BeamDataTable::columns().size());
    }

    // Numbers stand to the right, with their full value as tooltip.
    QVariant data(const QModelIndex& index, int role) const override {
        // Qt counts rows and columns in int and the table in std::size_t. The index must be that
        // of a cell within rowCount and columnCount, as it is not checked here.
        const auto row = static_cast<std::size_t>(index.row());
        const auto column = static_cast<std::size_t>(index.column());
        // Whether a cell counts as a number depends on its holding a value, not on its column, so
        // one column can mix numbers and plain text.
        const bool number = table().cell(row, column).value.has_value();
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(table().shownText(row, column));
        case Qt::TextAlignmentRole:
            return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        case Qt::ToolTipRole:
            return number ? QVariant(QString::fromStdString(table().fullText(row, column))) : QVariant();
        // An empty QVariant leaves the view to its defaults for the other roles, such as font and
        // colours.
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the column titles are made here; the vertical header and the other roles fall back
        // to Qt's own answers.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromStdString(BeamDataTable::columns()[static_cast<std::size_t>(section)].header);
    }

private:
    BeamDataTable table_;
};

BeamDataPage::BeamDataPage(QWidget* parent)
    : QWidget(parent), model_(new Model(this)),
      note_(new OutOfDateNote(QStringLiteral("label_beamDataOutOfDate"), this)), summary_(new QLabel(this)),
      tableView_(new QTableView(this)), copy_(new QPushButton(QStringLiteral("Copy"), this)),
      export_(new QPushButton(QStringLiteral("Export CSV..."), this)) {
    summary_->setObjectName(QStringLiteral("label_beamSummary"));
    summary_->setTextFormat(Qt::RichText);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setText(QStringLiteral("Calculate a stable cavity to see its beam data."));

    tableView_->setObjectName(QStringLiteral("table_beamData"));
    // The view does not own its model; the model is a child of the page and is deleted with it.
    tableView_->setModel(model_);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setAlternatingRowColors(true);
    tableView_->verticalHeader()->hide();
    // Columns fit the rows on view and, of a long table, a bounded number of others.
    tableView_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    copy_->setObjectName(QStringLiteral("button_copyBeamData"));
    copy_->setToolTip(QStringLiteral("Copy the summary and the table (values in full, tab-separated)"));
    export_->setObjectName(QStringLiteral("button_exportBeamData"));
    export_->setToolTip(QStringLiteral("Write the table as a CSV file"));
    // There is nothing to copy or export yet; showBeamData enables both buttons.
    for (QPushButton* button : {copy_, export_})
        button->setEnabled(false);
    connect(copy_, &QPushButton::clicked, this, &BeamDataPage::copyToClipboard);
    connect(export_, &QPushButton::clicked, this, &BeamDataPage::handle_button_exportCsv);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    buttons->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(summary_);
    // The stretch factor gives spare height to the table, while the note and the summary take what
    // they need.
    layout->addWidget(tableView_, 1);
    layout->addLayout(buttons);
}

// The names go into the table along with the data, so they must be in the order of the elements.
// The page keeps its own table and the summary's text, and both come from the same data, so they
// have to be set together.
void BeamDataPage::showBeamData(const CavityBeamData& data, const std::vector<std::string>& names) {
    model_->setTable(BeamDataTable(data, names));
    summary_->setText(beamSummaryHtml(data.modes));
    for (QPushButton* button : {copy_, export_})
        button->setEnabled(true);
}

const BeamDataTable& BeamDataPage::table() const {
    return model_->table();
}

// Greys the summary and the table but leaves the buttons as they are, so the last results can
// still be copied or exported while out of date.
void BeamDataPage::setOutOfDate(bool outOfDate, const QString& note) {
    note_->mark(outOfDate, note);
    summary_->setEnabled(!outOfDate);
    tableView_->setEnabled(!outOfDate);
}

QString BeamDataPage::outOfDateNote() const {
    return note_->shown();
}

void BeamDataPage::copyToClipboard() {
    // No rows means no calculation has been shown; the clipboard then keeps what it held, and no
    // message is sent.
    if (table().rowCount() == 0)
        return;
    // The label holds HTML, so a text document turns it into plain text. A blank line then
    // separates it from the table.
    QTextDocument summary;
    summary.setHtml(summary_->text());
    QApplication::clipboard()->setText(summary.toPlainText() + QStringLiteral("\n\n") +
                                       QString::fromStdString(table().delimitedText('\t')));
    emit statusMessage(QStringLiteral("Beam data copied"), MessageKind::info);
}

void BeamDataPage::handle_button_exportCsv() {
    if (!askSaveFileName)
        return;
    QString path = askSaveFileName(QStringLiteral("Export beam data"), QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix is completed: "beam" becomes "beam.csv", while "beam.txt" is
    // kept. This happens after the dialog has answered, so the completed name is not shown to the
    // user there.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (exportCsv(path))
        emit statusMessage(QStringLiteral("Beam data written to ") + path, MessageKind::info);
    else
        emit statusMessage(QStringLiteral("Error: could not write ") + path, MessageKind::error);
}

// An empty table is refused before the file is touched, so an existing file is not replaced by one
// without data. The caller cannot tell this case from a failed write, as both give false.
bool BeamDataPage::exportCsv(const QString& path) const {
    if (table().rowCount() == 0)
        return false;
    return saveFileSafely(path, QByteArray::fromStdString(table().delimitedText(',')));
}

} // namespace orlenz
