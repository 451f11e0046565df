#pragma once
// Helpers of the widget tests for modal dialogs and for things that happen in the event loop.

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace orlenz {

// Calls `answer` with every modal dialog (or popup menu) that shows up while the test waits,
// until `answer` returns false or the watcher is destroyed.
class DialogWatcher {
public:
    explicit DialogWatcher(std::function<bool(QWidget*)> answer) : answer(std::move(answer)) {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(5);
    }

private:
    void poll() {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        // A dialog made later may take the address of one answered before: mark the answered.
        if (!shown || shown->property("answered").toBool())
            return;
        shown->setProperty("answered", true);
        if (!answer(shown))
            timer.stop();
    }

    std::function<bool(QWidget*)> answer;
    QTimer timer;
};

// Lets the event loop run until `condition` holds or two seconds have passed.
inline bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 200 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// Replaces the text of `field` by typing `text` into it.
inline void typeInto(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
}

// Watches the top-level widgets while the test waits: calls `seen` with every visible progress
// dialog.
class ProgressWatcher {
public:
    explicit ProgressWatcher(std::function<void(QProgressDialog*)> seen) : seen(std::move(seen)) {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(10);
    }

private:
    void poll() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
                seen(dialog);
    }
    std::function<void(QProgressDialog*)> seen;
    QTimer timer;
};

} // namespace orlenz
