/*
 * Shows a cavity's beam data as a rich-text summary above a table widget, and hands the same data
 * to the clipboard and to CSV files. showBeamData replaces the BeamDataTable held by the page, and
 * the visible cells, the copied text and the export are all made from it. Until the first call
 * that table has no rows, the buttons are disabled, and copying or exporting does nothing.
 * Outcomes are reported through the statusMessage signal, and the file name comes from the
 * askSaveFileName callback.
 */
#include "ui/beamDataPage.h"

#include "document/safeSave.h"
#include "ui/beamText.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace orlenz {

BeamDataPage::BeamDataPage(QWidget* parent)
    : QWidget(parent), note_(new QLabel(this)), summary_(new QLabel(this)),
      tableWidget_(new QTableWidget(this)), copy_(new QPushButton(QStringLiteral("Copy"), this)),
      export_(new QPushButton(QStringLiteral("Export CSV..."), this)) {
    note_->setObjectName(QStringLiteral("label_beamDataOutOfDate"));
    note_->setStyleSheet(QStringLiteral("color: #5A5A5A; background: #EBEBEB; border: 1px solid #8C8C8C; "
                                        "padding: 4px;"));
    note_->hide();
    summary_->setObjectName(QStringLiteral("label_beamSummary"));
    summary_->setTextFormat(Qt::RichText);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setText(QStringLiteral("Calculate a stable cavity to see its beam data."));

    tableWidget_->setObjectName(QStringLiteral("table_beamData"));
    tableWidget_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget_->setAlternatingRowColors(true);
    tableWidget_->verticalHeader()->hide();
    // The headers come from the same column list that fillTable walks, so titles and cells stay in
    // step when a column is added.
    QStringList headers;
    for (const BeamDataColumn& column : BeamDataTable::columns())
        headers << QString::fromStdString(column.header);
    tableWidget_->setColumnCount(headers.size());
    tableWidget_->setHorizontalHeaderLabels(headers);
    tableWidget_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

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
    layout->addWidget(tableWidget_, 1);
    layout->addLayout(buttons);
}

void BeamDataPage::showBeamData(const CavityBeamData& data, const std::vector<std::string>& names) {
    // The table is replaced first because fillTable reads its rows from it.
    table_ = BeamDataTable(data, names);
    summary_->setText(beamSummaryHtml(data.modes));
    fillTable();
    for (QPushButton* button : {copy_, export_})
        button->setEnabled(true);
}

void BeamDataPage::fillTable() {
    const auto& columns = BeamDataTable::columns();
    // Setting the row count drops surplus rows of a longer earlier cavity; the rows that remain
    // get new items below.
    tableWidget_->setRowCount(static_cast<int>(table_.rowCount()));
    for (std::size_t r = 0; r < table_.rowCount(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(table_.shownText(r, c)));
            // Cells without a number, such as names, keep the default alignment and get no
            // tooltip.
            if (table_.cell(r, c).value) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                item->setToolTip(QString::fromStdString(table_.fullText(r, c)));
            }
            // The table widget takes ownership of the item and deletes the one it replaces, so
            // refilling leaks nothing.
            tableWidget_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
}

// Greys the summary and the table but leaves the buttons as they are, so the last results can
// still be copied or exported while out of date.
void BeamDataPage::setOutOfDate(bool outOfDate, const QString& note) {
    note_->setText(note);
    note_->setVisible(outOfDate);
    summary_->setEnabled(!outOfDate);
    tableWidget_->setEnabled(!outOfDate);
}

QString BeamDataPage::outOfDateNote() const {
    // isHidden tells whether the note itself was hidden. isVisible would also be false while the
    // whole page is out of sight, for example behind another tab, and the note would then seem to
    // be gone.
    return note_->isHidden() ? QString() : note_->text();
}

void BeamDataPage::copyToClipboard() {
    if (table_.rowCount() == 0)
        return;
    // The label holds HTML, so a text document turns it into plain text before it joins the
    // tab-separated table.
    QTextDocument summary;
    summary.setHtml(summary_->text());
    QApplication::clipboard()->setText(summary.toPlainText() + QStringLiteral("\n\n") +
                                       QString::fromStdString(table_.delimitedText('\t')));
    emit statusMessage(QStringLiteral("Beam data copied"), MessageKind::info);
}

void BeamDataPage::handle_button_exportCsv() {
    // Without a callback there is no way to ask for a file, so the click has no effect.
    if (!askSaveFileName)
        return;
    QString path = askSaveFileName(QStringLiteral("Export beam data"), QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix is completed: "beam" becomes "beam.csv", while "beam.txt" is
    // kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (exportCsv(path))
        emit statusMessage(QStringLiteral("Beam data written to ") + path, MessageKind::info);
    else
        emit statusMessage(QStringLiteral("Error: could not write ") + path, MessageKind::error);
}

bool BeamDataPage::exportCsv(const QString& path) const {
    if (table_.rowCount() == 0)
        return false;
    return saveFileSafely(path, QByteArray::fromStdString(table_.delimitedText(',')));
}

} // namespace orlenz
