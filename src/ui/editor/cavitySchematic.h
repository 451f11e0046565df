#pragma once
// The cavity schematic: a strip that shows the image of every element in cavity order, from the
// first end mirror to the last. One widget paints them all, so a cavity of ten thousand elements
// costs one widget, not ten thousand. The images keep their own size while they fit the strip;
// where they do not, they shrink, to a pixel's width if need be, so that the whole cavity shows.

#include "optics/elementRow.h"

#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orlenz {

// The element's icon: what the cavity model keeps of it. The schematic owns and draws it.
class SchematicIcon : public ElementIcon {
public:
    explicit SchematicIcon(std::string type) : elementType(std::move(type)) {}
    const std::string elementType;
};

class CavitySchematic : public QWidget {
    Q_OBJECT
public:
    explicit CavitySchematic(QWidget* parent = nullptr);
    ~CavitySchematic() override;

    // A new icon of `type` at the end of the strip.
    SchematicIcon* addIcon(const std::string& type);
    // Takes `icon` out of the strip and destroys it; an icon not in the strip changes nothing.
    void removeIcon(const ElementIcon* icon);
    void removeAllIcons();
    // Shows the strip's icons in the order of `order`, which holds each of them once.
    void arrange(const std::vector<const ElementIcon*>& order);

    int count() const { return static_cast<int>(m_icons.size()); }
    // The position of `icon` in the strip, -1 when it is not in it.
    int indexOf(const ElementIcon* icon) const;
    const SchematicIcon& icon(int index) const { return *m_icons[static_cast<std::size_t>(index)]; }
    // Where the image of the icon at `index` is drawn in the widget.
    QRectF imageRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The place of one icon along the strip: its cell, and the image's width in it.
    struct Place {
        double left = 0;
        double width = 0;
        int imageWidth = 0;
    };
    std::vector<Place> places() const;
    // The image of `type` at most `width` wide (scaled down, never up); kept until the strip's
    // width changes.
    QPixmap imageOf(const std::string& type, int width) const;
    QRectF imageRect(const Place& place, const QPixmap& image) const;
    int iconAt(const QPoint& point) const;

    std::vector<std::unique_ptr<SchematicIcon>> m_icons;
    mutable std::map<std::pair<std::string, int>, QPixmap> m_scaledImages;
    mutable int m_scaledForWidth = -1;
};

} // namespace orlenz
