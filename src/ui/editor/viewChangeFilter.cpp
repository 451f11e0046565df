/*
 * Watches a scroll area's widget and its viewport and runs a callback on the events that can
 * change what is on screen.
 */
#include "ui/editor/viewChangeFilter.h"

#include <QEvent>
#include <QScrollArea>

namespace orlenz {

ViewChangeFilter::ViewChangeFilter(QScrollArea& area, std::function<void()> changed)
    : QObject(&area), area(area), changed(std::move(changed)) {
    // The area must already hold its widget, which is looked up here once for the filter.
    area.widget()->installEventFilter(this);
    area.viewport()->installEventFilter(this);
}

bool ViewChangeFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == area.widget()) {
        if (type == QEvent::Show || type == QEvent::LayoutRequest || type == QEvent::Move ||
            type == QEvent::Resize)
            changed();
    } else if (watched == area.viewport() && type == QEvent::Resize) {
        changed();
    }
    // False lets the event go on to the watched object.
    return false;
}

} // namespace orlenz
