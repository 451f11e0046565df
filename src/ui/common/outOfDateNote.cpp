/*
 * A word-wrapped label that starts hidden; mark stores the text even while hiding it.
 */
#include "ui/common/outOfDateNote.h"

namespace orlenz {

OutOfDateNote::OutOfDateNote(const QString& objectName, QWidget* parent) : QLabel(parent) {
    setObjectName(objectName);
    setStyleSheet(QStringLiteral("color: #5A5A5A; background: #EBEBEB; border: 1px solid #8C8C8C; "
                                 "padding: 4px;"));
    setWordWrap(true);
    hide();
}

void OutOfDateNote::mark(bool outOfDate, const QString& note) {
    setText(note);
    setVisible(outOfDate);
}

QString OutOfDateNote::shown() const {
    // isHidden looks at the label's own flag, so a marked note counts as shown while its page is
    // closed.
    return isHidden() ? QString() : text();
}

} // namespace orlenz
