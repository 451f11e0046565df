/*
 * Joins names to the root of the compiled-in resources and reads them through QFile as UTF-8 text.
 */
#include "ui/common/resourcePath.h"

#include <QFile>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void registerResources() {
    Q_INIT_RESOURCE(ui);
    Q_INIT_RESOURCE(icons);
}

namespace orlenz {

QString resource_path(const QString& name) {
    return QStringLiteral(":/") + name;
}

std::optional<QString> readResourceText(const QString& name) {
    QFile file(resource_path(name));
    // An empty file gives an empty string; no value means that opening failed.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

void initResources() {
    static bool registered = false;
    if (registered)
        return;
    registerResources();
    registered = true;
}

} // namespace orlenz
