#pragma once
// The image of one element in the cavity schematic.

#include "optics/elementRow.h"

#include <QPixmap>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace orlenz {

class IconWidget : public QWidget, public ElementIcon {
    Q_OBJECT
public:
    explicit IconWidget(const std::string& type);
    // Shows the image at most `width` pixels wide (scaled down, never up), so that the whole
    // cavity fits the schematic strip. The limit it already has changes nothing.
    void setWidthLimit(int width);

    const std::string elementType;
    QLabel* icon;

private:
    const QPixmap image;
    std::optional<int> widthLimit;
};

} // namespace orlenz
