/*
 * Locates and launches the updater program by absolute path; both functions refuse a relative or
 * empty one.
 */
#include "updates/updater.h"

#include <QDir>
#include <QProcess>
#include <QString>

namespace orlenz {

std::optional<std::string> updaterPath(const std::string& applicationDir) {
    const QString dir = QString::fromStdString(applicationDir);
    if (dir.isEmpty() || QDir::isRelativePath(dir)) {
        return std::nullopt;
    }
    // Purely textual: "/opt/orlenz/bin/.." gives "/opt/orlenz/updater", whether or not that file
    // exists.
    return QDir::cleanPath(QDir(dir).filePath(QStringLiteral("updater"))).toStdString();
}

bool startUpdater(const std::string& path) {
    const QString program = QString::fromStdString(path);
    if (program.isEmpty() || QDir::isRelativePath(program)) {
        return false;
    }
    return QProcess::startDetached(program, {});
}

} // namespace orlenz
