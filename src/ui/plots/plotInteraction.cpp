// What the mouse does on the canvas: the cursor and its readout, and the navigation (pan, zoom
// and the return to the view of the last drawing).

#include "ui/plots/plotCanvas.h"
#include "ui/plots/plotParts.h"

#include <QMouseEvent>

namespace orlenz {

void PlotCanvas::setCursorReadout(CursorReadout readout) {
    m_readout = std::move(readout);
    if (!m_readout) {
        // A pin left behind would make reportCursor ignore the mouse under the next readout, with
        // no position to show until a click.
        m_cursorX.reset();
        m_cursorPinned = false;
    }
    showCursor();
}

void PlotCanvas::showCursor() {
    placeCursor();
    // A full redraw to come draws the cursor too; redrawing its layer alone after a new drawing
    // would draw the whole plot at once, and then again.
    if (!m_redrawRequested)
        m_plot->layer(cursorLayer)->replot();
}

void PlotCanvas::placeCursor() {
    const bool shown = m_readout && m_cursorX;
    // The two items are created together on first use, belong to the plot and are reused
    // afterwards, so testing the line alone is enough.
    if (shown && !m_cursorLine) {
        m_cursorLine = new QCPItemStraightLine(m_plot);
        m_cursorLine->setLayer(cursorLayer);
        m_cursorText = new QCPItemText(m_plot);
        m_cursorText->setLayer(cursorLayer);
        m_cursorText->setClipToAxisRect(false);
        // Ratios of the axis rectangle, from (0, 0) at the top left to (1, 1) at the bottom right,
        // hold the text in the upper right corner whatever the zoom.
        m_cursorText->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_cursorText->position->setCoords(0.99, 0.02);
        m_cursorText->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
        m_cursorText->setTextAlignment(Qt::AlignLeft);
        m_cursorText->setColor(Qt::black);
        m_cursorText->setBrush(QColor(255, 255, 255, 235));
        m_cursorText->setPadding(QMargins(6, 4, 6, 4));
    }
    if (m_cursorLine) {
        m_cursorLine->setVisible(shown);
        m_cursorText->setVisible(shown);
    }
    if (shown) {
        // The item is an endless line through two points; sharing one x makes it vertical.
        m_cursorLine->point1->setCoords(*m_cursorX, 0);
        m_cursorLine->point2->setCoords(*m_cursorX, 1);
        m_cursorLine->setPen(QPen(QColor(80, 80, 80), 1, m_cursorPinned ? Qt::SolidLine : Qt::DashLine));
        m_cursorText->setPen(QPen(m_cursorPinned ? QColor(80, 80, 80) : QColor(170, 170, 170)));
        m_cursorText->setText(m_readout(*m_cursorX));
    }
}

void PlotCanvas::setNavigation(Navigation mode) {
    m_navigation = mode;
    // Drag and selection rectangle are both set on every call, so that choosing one mode switches
    // the other off.
    m_plot->setInteraction(QCP::iRangeDrag, mode == Navigation::Pan);
    m_plot->setSelectionRectMode(mode == Navigation::Zoom ? QCP::srmZoom : QCP::srmNone);
    switch (mode) {
    case Navigation::Pan:
        m_plot->setCursor(Qt::OpenHandCursor);
        break;
    case Navigation::Zoom:
        m_plot->setCursor(Qt::CrossCursor);
        break;
    case Navigation::None:
        m_plot->unsetCursor();
        break;
    }
}

void PlotCanvas::resetView() {
    setView(m_home);
    requestRedraw();
}

void PlotCanvas::reportCursor(QMouseEvent* event) {
    const double x = m_plot->xAxis->pixelToCoord(event->pos().x());
    // Sent before the tests below, so listeners also hear of positions while the cursor is pinned,
    // without a readout, or outside the axes.
    emit cursorMoved(QPointF(x, m_plot->yAxis->pixelToCoord(event->pos().y())));
    if (!m_readout || m_cursorPinned)
        return;
    if (m_plot->axisRect()->rect().contains(event->pos()))
        m_cursorX = x;
    else
        m_cursorX.reset();
    showCursor();
}

void PlotCanvas::pinCursor(QMouseEvent* event) {
    // A click is reported without needing a readout; only the pinning below does. Pan and zoom
    // modes keep the button for themselves.
    if (event->button() == Qt::LeftButton && m_navigation == Navigation::None &&
        m_plot->axisRect()->rect().contains(event->pos()))
        emit clicked(QPointF(m_plot->xAxis->pixelToCoord(event->pos().x()),
                             m_plot->yAxis->pixelToCoord(event->pos().y())));
    if (!m_readout || event->button() != Qt::LeftButton || m_navigation != Navigation::None ||
        !m_plot->axisRect()->rect().contains(event->pos()))
        return;
    // Each click toggles the pin and moves the line to the click, so a releasing click leaves a
    // dashed line there that follows the mouse again.
    m_cursorPinned = !m_cursorPinned;
    m_cursorX = m_plot->xAxis->pixelToCoord(event->pos().x());
    showCursor();
}

void PlotCanvas::leaveEvent(QEvent* event) {
    emit cursorLeft();
    // A pinned line stays when the mouse leaves; a free one goes.
    if (!m_cursorPinned) {
        m_cursorX.reset();
        showCursor();
    }
    QWidget::leaveEvent(event);
}

} // namespace orlenz
