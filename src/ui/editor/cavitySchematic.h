#pragma once
// The cavity schematic: a strip that shows the image of every element of the cavity document in
// cavity order, from the first end mirror to the last, following the document's changes. One widget paints
// them all, so a cavity of ten thousand elements costs one widget, not ten thousand. The images keep their
// own size while they fit the strip; where they do not, they narrow at their own height, to 8 pixels at
// the least, where each is still told from the others. A longer cavity makes the widget wider than the
// strip's room (its minimum size), and the strip scrolls.

#include "document/cavityRows.h"

#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orlenz {

class CavitySchematic : public QWidget {
    Q_OBJECT
public:
    explicit CavitySchematic(const CavityRows& document, QWidget* parent = nullptr);
    ~CavitySchematic() override;

    int count() const { return m_document.count(); }
    // The position of the icon of the element `elementID` in the strip, -1 when it is not in it.
    int indexOf(int elementID) const { return m_document.positionOf(elementID); }
    // The type of the element whose icon is at `index`.
    const std::string& elementType(int index) const { return m_document.at(index).Type; }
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
    // The image of `type` at most `width` wide, narrowed at its own height (never widened), so
    // that a narrow icon still stands on the beam as its element does; kept until the strip's
    // width changes.
    QPixmap imageOf(const std::string& type, int width) const;
    QRectF imageRect(const Place& place, const QPixmap& image) const;
    int iconAt(const QPoint& point) const;

    const CavityRows& m_document;
    mutable std::map<std::pair<std::string, int>, QPixmap> m_scaledImages;
    mutable int m_scaledForWidth = -1;
};

} // namespace orlenz
