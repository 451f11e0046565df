/*
 * Carries the main window's layout from one run to the next through QSettings. Both functions use
 * the same three keys, so a key changed in one place loses the value stored under the old name.
 */
#include "ui/app/windowState.h"

#include "ui/app/myApp.h"

#include <QSettings>

namespace orlenz {

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString plotPageKey = QStringLiteral("window/plotPage");

} // namespace

void restoreWindowState(MyApp& window) {
    const QSettings stored(settingsName, settingsName);
    // On a first run the values are missing and give empty byte arrays, which Qt refuses to
    // restore, so the form's layout stays.
    window.restoreGeometry(stored.value(geometryKey).toByteArray());
    window.splitter_main->restoreState(stored.value(splitterKey).toByteArray());
    // The page is kept by its name, so that it stays the same page when pages are added.
    const QString page = stored.value(plotPageKey).toString();
    // The test for an empty name keeps a first run from selecting a page that has no object name.
    // A stored name that matches no page leaves the current page alone.
    for (int i = 0; i < window.tabWidget_plots->count(); ++i)
        if (!page.isEmpty() && window.tabWidget_plots->widget(i)->objectName() == page)
            window.tabWidget_plots->setCurrentIndex(i);
}

void saveWindowState(const MyApp& window) {
    QSettings stored(settingsName, settingsName);
    stored.setValue(geometryKey, window.saveGeometry());
    stored.setValue(splitterKey, window.splitter_main->saveState());
    stored.setValue(plotPageKey, window.tabWidget_plots->currentWidget()->objectName());
}

} // namespace orlenz
