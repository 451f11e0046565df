/*
 * Shows the picture of an element and shrinks it to a given width, keeping the full image to scale
 * from.
 */
#include "ui/iconWidget.h"

#include "ui/loadIcons.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace orlenz {

namespace {
constexpr int naturalWidth = 40;
} // namespace

IconWidget::IconWidget(const std::string& type)
    : elementType(type), icon(new QLabel), image(elementPixmap(type)) {
    icon->setPixmap(image);
    icon->setMinimumSize(naturalWidth, 40);
    icon->setAlignment(Qt::AlignCenter);
    // Filled before the widget takes it, as a row's layout is.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    setLayout(layout);
    setToolTip(QString::fromStdString(type));
}

void IconWidget::setWidthLimit(int width) {
    if (widthLimit == width)
        return;
    widthLimit = width;
    // An image 60 wide is shown at 30 for a limit of 30 and at 60 for a limit of 100; a limit of 0
    // gives 1, as a width of 0 would leave no image.
    const int shown = std::max(1, std::min(width, std::max(naturalWidth, image.width())));
    icon->setMinimumWidth(std::min(naturalWidth, shown));
    // Scaled from the kept image each time, so repeated changes do not blur it further.
    icon->setPixmap(image.isNull() || shown >= image.width()
                        ? image
                        : image.scaledToWidth(shown, Qt::SmoothTransformation));
}

} // namespace orlenz
