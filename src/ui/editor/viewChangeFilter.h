#pragma once
// Tells when the part of a scroll area's widget that is on screen may have changed.

#include <QObject>

#include <functional>

class QScrollArea;

namespace orlenz {

// Calls `changed` after the scroll area's widget was shown, laid out, scrolled (moved) or
// resized, and after its viewport was resized. The widget's children are in their places by
// then: its layout handles a layout request before event filters see it.
class ViewChangeFilter : public QObject {
public:
    ViewChangeFilter(QScrollArea& area, std::function<void()> changed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea& area;
    std::function<void()> changed;
};

} // namespace orlenz
