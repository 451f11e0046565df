#include "ui/windowState.h"

#include "ui/myApp.h"

#include <QSettings>

namespace orlenz {

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString plotPageKey = QStringLiteral("window/plotPage");

} // namespace

void restoreWindowState(MyApp& window) {
    const QSettings stored(settingsName, settingsName);
    window.restoreGeometry(stored.value(geometryKey).toByteArray());
    window.splitter_main->restoreState(stored.value(splitterKey).toByteArray());
    // The page is kept by its name, so that it stays the same page when pages are added.
    if (auto* page = window.tabWidget_plots->findChild<QWidget*>(stored.value(plotPageKey).toString()))
        window.tabWidget_plots->setCurrentWidget(page);
}

void saveWindowState(const MyApp& window) {
    QSettings stored(settingsName, settingsName);
    stored.setValue(geometryKey, window.saveGeometry());
    stored.setValue(splitterKey, window.splitter_main->saveState());
    stored.setValue(plotPageKey, window.tabWidget_plots->currentWidget()->objectName());
}

} // namespace orlenz
