#pragma once
// BeamDataPage: the "Beam data" page beside the plots. The cavity summary (free spectral range,
// Gouy phases, mode spacings, a warning for a near-degenerate cavity, the transverse modes) above
// a table of the beam at every element, with buttons to copy everything to the clipboard and to
// export the table as CSV. It shows the last calculation and can be marked out of date.

#include "optics/beamDataTable.h"
#include "ui/common/statusBar.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace orlenz {

class OutOfDateNote;

class BeamDataPage : public QWidget {
    Q_OBJECT
public:
    explicit BeamDataPage(QWidget* parent = nullptr);

    // Shows the beam data of a calculation; `names` are the elements' entry texts in list order.
    void showBeamData(const CavityBeamData& data, const std::vector<std::string>& names);
    // Greys the page under `note`, or shows it as current again.
    void setOutOfDate(bool outOfDate, const QString& note = QString());

    const BeamDataTable& table() const;
    QTableView* tableView() const { return tableView_; }
    QLabel* summaryLabel() const { return summary_; }
    // The note over an out-of-date page; empty while it is current.
    QString outOfDateNote() const;

    // The summary as plain text and the table in full, tab-separated, on the clipboard.
    void copyToClipboard();
    // Asks for a file and writes the table as CSV to it, reporting the outcome.
    void handle_button_exportCsv();
    // The table as CSV (values in full); false when nothing is shown or the file was not written.
    bool exportCsv(const QString& path) const;

    // The save dialog, given its title and filter; an empty answer is a cancel.
    std::function<QString(const QString& title, const QString& filter)> askSaveFileName;

signals:
    void statusMessage(const QString& text, orlenz::MessageKind kind);

private:
    class Model;

    Model* model_;
    OutOfDateNote* note_;
    QLabel* summary_;
    QTableView* tableView_;
    QPushButton* copy_;
    QPushButton* export_;
};

} // namespace orlenz
