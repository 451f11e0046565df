#include "ui/editor/cavitySchematic.h"

#include "ui/common/loadIcons.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace orlenz {

namespace {

// The width and height an icon takes at least, whatever its image.
constexpr int naturalSize = 40;
// The narrowest an icon gets; a cavity too long for the strip at this width makes the strip
// wider than its room, and it scrolls.
constexpr int narrowestIcon = 8;

QSizeF logicalSize(const QPixmap& image) {
    return QSizeF(image.size()) / image.devicePixelRatioF();
}

} // namespace

CavitySchematic::CavitySchematic(const CavityRows& document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    const auto follow = [this] {
        updateGeometry();
        update();
    };
    for (const auto changed : {&CavityRows::rowsArranged, &CavityRows::cleared})
        connect(&document, changed, this, follow);
    connect(&document, &CavityRows::rowsInserted, this, follow);
    connect(&document, &CavityRows::rowRemoved, this, follow);
}

CavitySchematic::~CavitySchematic() = default;

// Each icon is as wide as its image, and at least naturalSize; where the icons do not all fit,
// each gets at most an equal share of the width, and at least narrowestIcon. The row of icons
// stands in the middle.
std::vector<CavitySchematic::Place> CavitySchematic::places() const {
    const int available = width();
    const int share = std::max(available / std::max(count(), 1), narrowestIcon);
    std::vector<Place> shown;
    shown.reserve(static_cast<std::size_t>(count()));
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        const int imageWidth = static_cast<int>(logicalSize(elementPixmap(elementType(i))).width());
        const int cell = std::min(share, std::max(naturalSize, imageWidth));
        shown.push_back({static_cast<double>(total), static_cast<double>(cell), std::min(cell, imageWidth)});
        total += cell;
    }
    for (Place& place : shown)
        place.left += std::max(0, (available - total) / 2);
    return shown;
}

QPixmap CavitySchematic::imageOf(const std::string& type, int width) const {
    if (m_scaledForWidth != this->width()) {
        m_scaledImages.clear();
        m_scaledForWidth = this->width();
    }
    const auto key = std::make_pair(type, width);
    const auto found = m_scaledImages.find(key);
    if (found != m_scaledImages.end())
        return found->second;
    QPixmap image = elementPixmap(type);
    if (!image.isNull() && width < logicalSize(image).width()) {
        const double ratio = image.devicePixelRatioF();
        image = image.scaled(static_cast<int>(std::lround(width * ratio)), image.height(),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    m_scaledImages.emplace(key, image);
    return image;
}

// The image stands in the middle of its cell, which is at least naturalSize high and stands in
// the middle of the strip. Halves are whole pixels, each rounded down, as a label centres its
// image.
QRectF CavitySchematic::imageRect(const Place& place, const QPixmap& image) const {
    const QSizeF size = logicalSize(image);
    const int imageHeight = static_cast<int>(size.height());
    const int cellHeight = std::max(naturalSize, imageHeight);
    const int top = (height() - cellHeight) / 2 + cellHeight / 2 - imageHeight / 2;
    const int cellWidth = static_cast<int>(place.width);
    const int imageWidth = static_cast<int>(size.width());
    const double left = place.left + std::max(0, cellWidth / 2 - imageWidth / 2);
    return QRectF(QPointF(left, top), size);
}

QRectF CavitySchematic::imageRect(int index) const {
    const Place place = places()[static_cast<std::size_t>(index)];
    return imageRect(place, imageOf(elementType(index), place.imageWidth));
}

int CavitySchematic::iconAt(const QPoint& point) const {
    const std::vector<Place> shown = places();
    const auto after = std::upper_bound(shown.begin(), shown.end(), point.x(),
                                        [](double x, const Place& place) { return x < place.left; });
    if (after == shown.begin())
        return -1;
    const int index = static_cast<int>(after - shown.begin()) - 1;
    const Place& place = shown[static_cast<std::size_t>(index)];
    const int cellHeight = std::max(naturalSize, static_cast<int>(imageRect(index).height()));
    const int top = (height() - cellHeight) / 2;
    const bool inside = point.x() < place.left + std::max(place.width, 1.0) && point.y() >= top &&
                        point.y() < top + cellHeight;
    return inside ? index : -1;
}

// Each icon tells its type; elsewhere the strip's own tooltip shows.
bool CavitySchematic::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = iconAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(elementType(index)), this,
                               imageRect(index).toAlignedRect());
            return true;
        }
    }
    return QWidget::event(event);
}

// Only the icons in the part to paint: a long cavity's strip is far wider than its room.
void CavitySchematic::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    const std::vector<Place> shown = places();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].left + shown[i].width < exposed.left() || shown[i].left > exposed.right())
            continue;
        const QPixmap image = imageOf(elementType(static_cast<int>(i)), shown[i].imageWidth);
        if (!image.isNull())
            painter.drawPixmap(imageRect(shown[i], image).topLeft(), image);
    }
}

QSize CavitySchematic::sizeHint() const {
    return QSize(naturalSize * std::max(count(), 1), naturalSize);
}

// The icons shrink to fit the strip, as far as narrowestIcon.
QSize CavitySchematic::minimumSizeHint() const {
    return QSize(narrowestIcon * count(), naturalSize);
}

} // namespace orlenz
