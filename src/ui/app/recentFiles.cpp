#include "ui/app/recentFiles.h"

#include "ui/app/windowState.h"

#include <QSettings>

namespace orlenz {

namespace {

// Every use reads the settings afresh, so that the windows of several running programs share one
// list.
const QString recentFilesKey = QStringLiteral("recentFiles");

} // namespace

QStringList RecentFiles::paths() const {
    const QSettings stored(settingsName, settingsName);
    return stored.value(recentFilesKey).toStringList();
}

void RecentFiles::add(const QString& path) {
    QStringList list = paths();
    list.removeAll(path);
    list.prepend(path);
    store(list.mid(0, maximum));
}

void RecentFiles::remove(const QString& path) {
    QStringList list = paths();
    list.removeAll(path);
    store(list);
}

void RecentFiles::clear() {
    store({});
}

void RecentFiles::store(const QStringList& paths) {
    QSettings stored(settingsName, settingsName);
    if (paths.isEmpty())
        stored.remove(recentFilesKey);
    else
        stored.setValue(recentFilesKey, paths);
}

} // namespace orlenz
