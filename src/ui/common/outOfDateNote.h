#pragma once
// The note a page shows over a table whose results were computed for another state of the
// cavity: grey text in a grey box, hidden until the table is out of date.

#include <QLabel>

namespace orlenz {

class OutOfDateNote : public QLabel {
    Q_OBJECT
public:
    // A hidden note named `objectName`.
    explicit OutOfDateNote(const QString& objectName, QWidget* parent = nullptr);

    // Shows `note`, or hides the note when the table is current.
    void mark(bool outOfDate, const QString& note);
    // The note on show; empty when the table is current.
    QString shown() const;
};

} // namespace orlenz
