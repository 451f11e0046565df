#include "ui/common/loadIcons.h"

#include "ui/common/resourcePath.h"

#include <QHash>
#include <QIcon>

namespace orlenz {

QString elementIconName(const std::string& type) {
    QString name = QString::fromStdString(type).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("Icons/icon_") + name + QStringLiteral(".png");
}

QPixmap elementPixmap(const std::string& type) {
    // Loaded once per type: a long cavity shows thousands of them.
    static QHash<QString, QPixmap> loaded;
    const QString path = resource_path(elementIconName(type));
    const auto found = loaded.constFind(path);
    if (found != loaded.constEnd())
        return *found;
    const QPixmap image(path);
    // Through QIcon, a screen of higher pixel density gets the image's @2x drawing.
    const QPixmap pixmap = image.isNull() ? image : QIcon(path).pixmap(image.size());
    loaded.insert(path, pixmap);
    return pixmap;
}

} // namespace orlenz
