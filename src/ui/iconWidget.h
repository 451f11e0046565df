#pragma once
// The image of one element in the cavity schematic.

#include "optics/elementRow.h"

#include <QWidget>

#include <string>

class QLabel;

namespace orlenz {

class IconWidget : public QWidget, public ElementIcon {
    Q_OBJECT
public:
    explicit IconWidget(const std::string& type);

    const std::string elementType;
    QLabel* icon;
};

} // namespace orlenz
