/*
 * Builds a toolbar that drives one plot canvas and passes the outcome of file exports on as status
 * messages. Reset and the navigation modes act on the canvas directly, while each export gets its
 * path from askPath, lets the canvas write the file and hands the result to report. The folder of
 * the last accepted path seeds the next dialog. The canvas must stay valid for as long as the
 * toolbar is in use.
 */
#include "ui/plots/plotToolbar.h"

#include "document/exportPath.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSizePolicy>

namespace orlenz {

PlotToolbar::PlotToolbar(PlotCanvas* canvas, QWidget* parent)
    : QToolBar(parent), m_canvas(canvas), m_position(new QLabel(this)), m_directory(QDir::homePath()) {
    setIconSize(QSize(24, 24));
    setMovable(false);
    setFloatable(false);

    QAction* home = addTool("p_home", tr("Reset view"), tr("Back to the view of the last drawing"), "reset");
    connect(home, &QAction::triggered, m_canvas, &PlotCanvas::resetView);

    m_pan = addTool("p_pan", tr("Pan"), tr("Drag to move the view; the wheel zooms"), "pan");
    m_zoom = addTool("p_zoom", tr("Zoom"), tr("Drag a rectangle to zoom into it; the wheel zooms"), "zoom");
    auto* modes = new QActionGroup(this);
    // At most one mode is on, and clicking the active one again switches it off, which leaves the
    // canvas with no navigation mode.
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* mode : {m_pan, m_zoom}) {
        mode->setCheckable(true);
        modes->addAction(mode);
        connect(mode, &QAction::toggled, this, &PlotToolbar::applyNavigation);
    }
    addSeparator();

    QAction* image =
        addTool("p_save_image", tr("Save image"), tr("Save the plot as a PNG or PDF file"), "image");
    connect(image, &QAction::triggered, this, &PlotToolbar::saveImage);
    QAction* csv =
        addTool("p_export_csv", tr("Export CSV"), tr("Export the plotted data as a CSV file"), "csv");
    connect(csv, &QAction::triggered, this, &PlotToolbar::exportCsv);

    auto* spacer = new QWidget(this);
    // The empty widget takes up the spare width and so pushes the coordinates to the far end of
    // the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    m_position->setObjectName("label_plotPosition");
    addWidget(m_position);
    connect(m_canvas, &PlotCanvas::cursorMoved, this, &PlotToolbar::showCursor);
    connect(m_canvas, &PlotCanvas::cursorLeft, m_position, &QLabel::clear);
}

QAction* PlotToolbar::addTool(const QString& icon, const QString& text, const QString& tip,
                              const QString& name) {
    QAction* action = addAction(QIcon(":/Icons/" + icon + ".png"), text);
    action->setToolTip(tip);
    action->setObjectName("action_" + name);
    return action;
}

// Going from pan to zoom toggles both actions, so this can run twice for one click. It reads both
// states instead of the signal's argument, so the last call leaves the mode that is really
// checked.
void PlotToolbar::applyNavigation() {
    if (m_pan->isChecked())
        m_canvas->setNavigation(PlotCanvas::Navigation::Pan);
    else if (m_zoom->isChecked())
        m_canvas->setNavigation(PlotCanvas::Navigation::Zoom);
    else
        m_canvas->setNavigation(PlotCanvas::Navigation::None);
}

void PlotToolbar::showCursor(QPointF position) {
    m_position->setText(QString("x = %1   y = %2").arg(position.x(), 0, 'g', 6).arg(position.y(), 0, 'g', 6));
}

void PlotToolbar::saveImage() {
    const QString path = askPath(tr("Save plot image"), "png", tr("PNG image (*.png);;PDF document (*.pdf)"));
    if (!path.isEmpty())
        report(m_canvas->saveImage(path), path);
}

void PlotToolbar::exportCsv() {
    const PlotSummary shown = m_canvas->summary();
    // Checked before the dialog opens, so that nobody picks a file for nothing. Markers or labels
    // alone do not count as data.
    if (shown.curves.empty() && !shown.ellipse && !shown.map) {
        emit statusMessage(tr("Nothing plotted to export."), "warning");
        return;
    }
    const QString path = askPath(tr("Export plot data"), "csv", tr("CSV file (*.csv)"));
    if (!path.isEmpty())
        report(m_canvas->exportCsv(path), path);
}

void PlotToolbar::nameExports(const QString& what, std::function<QString()> documentPath) {
    m_what = what;
    m_documentPath = std::move(documentPath);
}

QString PlotToolbar::suggestedPath(const QString& suffix) const {
    if (!m_documentPath)
        return QDir(m_directory).filePath("plot." + suffix);
    // The document's path is asked for anew at each call, so the suggestion follows a document
    // that has since been saved under another name.
    return exportPath(m_documentPath(), m_what, suffix, m_directory);
}

// The chosen path; without a suffix it takes the one of the chosen filter, "(*.png)" giving ".png".
QString PlotToolbar::askPath(const QString& title, const QString& suffix, const QString& filters) {
    QString filter;
    QString path = QFileDialog::getSaveFileName(this, title, suggestedPath(suffix), filters, &filter);
    if (path.isEmpty())
        return path;
    if (QFileInfo(path).suffix().isEmpty()) {
        // In "PNG image (*.png)" the star is at 11 and the bracket at 16, so four characters from
        // 12 on are taken: ".png". A name typed with a suffix of its own is left alone.
        const int star = filter.indexOf("*.");
        if (star >= 0)
            path += filter.mid(star + 1, filter.indexOf(')', star) - star - 1);
    }
    // Reached only with a path chosen: a cancelled dialog keeps the earlier folder, whereas a
    // write that fails later does not bring it back.
    m_directory = QFileInfo(path).absolutePath();
    return path;
}

void PlotToolbar::report(bool written, const QString& path) {
    if (written)
        emit statusMessage(tr("Saved ") + path, "info");
    else
        emit statusMessage(tr("Error: Could not write ") + path + ".", "error");
}

} // namespace orlenz
