#pragma once
// PlotToolbar: the navigation toolbar under a plot canvas. Reset view, pan and zoom-to-rectangle
// modes (the mouse wheel zooms in every mode), saving the image as PNG or PDF, exporting the
// plotted data as CSV, and the data coordinates under the mouse pointer.

#include "ui/plots/plotCanvas.h"

#include <QToolBar>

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

signals:
    // A text for the status bar and its kind, "info", "warning" or "error".
    void statusMessage(const QString& text, const QString& kind);

private:
    QAction* addTool(const QString& icon, const QString& text, const QString& tip, const QString& name);
    void applyNavigation();
    void showCursor(QPointF position);
    QString askPath(const QString& title, const QString& defaultName, const QString& filters);
    void report(bool written, const QString& path);

    PlotCanvas* m_canvas;
    QAction* m_pan;
    QAction* m_zoom;
    QLabel* m_position;
    QString m_directory;
};

} // namespace orlenz
