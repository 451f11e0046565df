#include "ui/iconWidget.h"

#include "ui/loadIcons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orlenz {

IconWidget::IconWidget(const std::string& type) : elementType(type), icon(new QLabel) {
    icon->setPixmap(elementPixmap(type));
    icon->setMinimumSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    setToolTip(QString::fromStdString(type));
}

} // namespace orlenz
