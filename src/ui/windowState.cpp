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
    window.tabWidget_plots->setCurrentIndex(stored.value(plotPageKey, 0).toInt());
}

void saveWindowState(const MyApp& window) {
    QSettings stored(settingsName, settingsName);
    stored.setValue(geometryKey, window.saveGeometry());
    stored.setValue(splitterKey, window.splitter_main->saveState());
    stored.setValue(plotPageKey, window.tabWidget_plots->currentIndex());
}

} // namespace orlenz
