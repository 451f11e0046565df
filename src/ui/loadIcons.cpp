#include "ui/loadIcons.h"

#include "ui/resourcePath.h"

#include <QIcon>

namespace orlenz {

QString elementIconName(const std::string& type) {
    QString name = QString::fromStdString(type).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("Icons/icon_") + name + QStringLiteral(".png");
}

QPixmap elementPixmap(const std::string& type) {
    const QString path = resource_path(elementIconName(type));
    const QPixmap image(path);
    if (image.isNull())
        return image;
    // Through QIcon, a screen of higher pixel density gets the image's @2x drawing.
    return QIcon(path).pixmap(image.size());
}

} // namespace orlenz
