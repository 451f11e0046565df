#pragma once
// The images of the ten element types, for the cavity schematic.

#include <QPixmap>
#include <QString>

#include <string>

namespace orlenz {

// "Icons/icon_" + the type name in lower case with blanks as "_" + ".png".
QString elementIconName(const std::string& type);

// The type's image from the resource directory; an empty pixmap when there is none.
QPixmap elementPixmap(const std::string& type);

} // namespace orlenz
