#pragma once
// PlotToolbar: the navigation toolbar under a plot canvas. Reset view, pan and zoom-to-rectangle
// modes (the mouse wheel zooms in every mode), saving the image as PNG or PDF, exporting the
// plotted data as CSV, and the data coordinates under the mouse pointer.

#include "ui/plots/plotCanvas.h"

#include <QToolBar>

#include <functional>

class QAction;
class QLabel;

namespace orlenz {

class PlotToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit PlotToolbar(PlotCanvas* canvas, QWidget* parent = nullptr);

    // Ask for a file with a save dialog and write the canvas to it; a cancelled dialog does
    // nothing. The outcome is reported through statusMessage.
    void saveImage();
    void exportCsv();

    // Names the exports after the document and the plot: the dialogs then start at
    // exportPath(documentPath(), what, suffix, the folder last used), so "zfold-stability.csv"
    // beside "zfold.oz". Until then they start at "plot.<suffix>" in the folder last used.
    void nameExports(const QString& what, std::function<QString()> documentPath);
    // Where the dialog for a file with `suffix` starts.
    QString suggestedPath(const QString& suffix) const;

signals:
    // A text for the status bar and its kind, "info", "warning" or "error".
    void statusMessage(const QString& text, const QString& kind);

private:
    QAction* addTool(const QString& icon, const QString& text, const QString& tip, const QString& name);
    void applyNavigation();
    void showCursor(QPointF position);
    QString askPath(const QString& title, const QString& suffix, const QString& filters);
    void report(bool written, const QString& path);

    PlotCanvas* m_canvas;
    QAction* m_pan;
    QAction* m_zoom;
    QLabel* m_position;
    QString m_directory;
    QString m_what;
    std::function<QString()> m_documentPath;
};

} // namespace orlenz
