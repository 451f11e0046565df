// The markers of a cavity drawing: a line and a name for every element, a circle and a text for
// every waist, their texts kept from covering each other.

#include "ui/plots/plotCanvas.h"
#include "ui/plots/plotParts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace orlenz {

namespace {

constexpr double boxOpacity = 0.65;
constexpr double labelOffset = 5;     // data units between a label and the bottom or top of the axes
constexpr double waistSymbolSize = 7; // pixels
constexpr double waistTextOffset = 6; // pixels between a waist's symbol and its text
// Where there are more marks than the pixels tell apart, the pixels at least between two drawn:
// element lines, waist circles (of one plane) and the names of thinned lines.
constexpr double markerSpacing = 6;
// Measured between centres: 14 pixels, which leaves 7 clear between two circles of 7.
constexpr double waistSpacing = 2 * waistSymbolSize;
constexpr double thinnedNameGap = 12;

// The box of `text` about its anchor at the origin, before the turn.
QRectF textBox(const QString& text, const TextLook& look) {
    // The empty rectangle with TextDontClip yields the natural size of the text; drawText must use
    // the same alignment flags for the text to fit this box.
    const QRect textRect = QFontMetrics(look.font).boundingRect(
        0, 0, 0, 0, Qt::TextDontClip | Qt::AlignTop | Qt::AlignHCenter, text);
    QRectF box = QRectF(textRect).marginsAdded(QMarginsF(look.padding));
    // The default corner at the origin stands for left and top alignment. A 40 by 16 box aligned
    // to the horizontal centre and the bottom gets (-20, -16), so it sits above its anchor.
    QPointF topLeft;
    if (look.alignment & Qt::AlignHCenter)
        topLeft.rx() -= box.width() / 2;
    else if (look.alignment & Qt::AlignRight)
        topLeft.rx() -= box.width();
    if (look.alignment & Qt::AlignVCenter)
        topLeft.ry() -= box.height() / 2;
    else if (look.alignment & Qt::AlignBottom)
        topLeft.ry() -= box.height();
    // Boxes that are not rounded start on whole pixels relative to the anchor.
    box.moveTopLeft(look.rounded ? topLeft : QPointF(topLeft.toPoint()));
    return box;
}

// Turns the box about its anchor, then moves the anchor to its pixel. Placement passes an identity
// base and drawing the painter's own transform; sharing this function keeps the area tested for
// overlap equal to the area drawn.
QTransform textTransform(const QTransform& base, QPointF anchorPixel, const TextLook& look) {
    QTransform transform = base;
    transform.translate(anchorPixel.x(), anchorPixel.y());
    transform.rotate(look.rotation);
    return transform;
}

void drawText(QCPPainter* painter, const QString& text, QPointF anchorPixel, const QRectF& box,
              const TextLook& look) {
    painter->save();
    painter->setTransform(textTransform(painter->transform(), anchorPixel, look));
    painter->setFont(look.font);
    // A look with neither brush nor pen, such as uprightLook, gets no box.
    if (look.brush.style() != Qt::NoBrush || look.pen.style() != Qt::NoPen) {
        painter->setPen(look.pen);
        painter->setBrush(look.brush);
        if (look.rounded) {
            // A quarter of the shorter side: a 40 by 16 box has corners of radius 4.
            const double radius = std::min(box.width(), box.height()) / 4;
            painter->drawRoundedRect(box, radius, radius);
        } else {
            painter->drawRect(box);
        }
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(look.color));
    // Taking the padding off again gives back the rectangle measured in textBox.
    painter->drawText(box.marginsRemoved(QMarginsF(look.padding)),
                      Qt::TextDontClip | Qt::AlignTop | Qt::AlignHCenter, text);
    painter->restore();
}

// The looks of the element names: mirrors and lenses in plain text reading upwards, blocks in
// white on a dark box, the others on a light box reading upwards.
const TextLook& uprightLook() {
    // Static because PlacedText keeps a pointer to the look and placeTexts uses that pointer as
    // part of a key. Turned by -90 degrees, the left bottom alignment puts the text left of the
    // anchor and running up from it.
    static const TextLook look{QFont(),
                               -90,
                               Qt::AlignLeft | Qt::AlignBottom,
                               Qt::black,
                               Qt::NoBrush,
                               Qt::NoPen,
                               QMargins(3, 2, 3, 2)};
    return look;
}
const TextLook& darkBoxLook() {
    static const TextLook look{QFont(),
                               0,
                               Qt::AlignHCenter | Qt::AlignTop,
                               Qt::white,
                               withAlpha(Qt::black, boxOpacity),
                               Qt::NoPen,
                               QMargins(3, 2, 3, 2)};
    return look;
}
const TextLook& lightBoxLook() {
    // After the turn, the right alignment makes the text end at the anchor and hang below it,
    // centred across it.
    static const TextLook look{QFont(),
                               -90,
                               Qt::AlignRight | Qt::AlignVCenter,
                               Qt::black,
                               withAlpha(Qt::white, boxOpacity),
                               QPen(withAlpha(Qt::black, boxOpacity), 0.5),
                               QMargins(3, 2, 3, 2)};
    return look;
}

// Where an element's name stands and how it looks: a mirror's or a lens's name reads upwards
// from just above the bottom, left of its line; the others stand at the top, centred between the
// previous position and their own, a block's level on a dark box, the others upwards on a light
// box.
PlacedText elementName(const QString& name, double position, double previous, double y0, double y1) {
    // Tested first, so a name with both "Mirror" and "Block" in it is treated as a mirror's. The
    // tests are case-sensitive.
    if (name.contains(QLatin1String("Mirror")) || name.contains(QLatin1String("Lens")))
        return {name, QPointF(position, y0 + labelOffset), &uprightLook(), QPointF()};
    // Elements at 100 and 160 under an axis top of 200 put the second name at (130, 195).
    const QPointF anchor((position + previous) / 2, y1 - labelOffset);
    return {name, anchor, name.contains(QLatin1String("Block")) ? &darkBoxLook() : &lightBoxLook(),
            QPointF()};
}

} // namespace

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

QColor markerColor() {
    return withAlpha(QColor("#FFA500"), 0.7);
}

// Places texts greedily in list order: one is drawn if it is at least partly visible and keeps
// clear of those already accepted, so earlier texts win. Every result list gets one entry per
// text, drawn or not, and callers index them by the text's own index. An empty candidate list
// admits all texts.
TextPlaces placeTexts(const std::vector<PlacedText>& texts, const QCustomPlot& plot, const QRectF& visible,
                      const std::vector<bool>& candidates, double gap) {
    const auto toPixel = [&plot](QPointF point) {
        return QPointF(plot.xAxis->coordToPixel(point.x()), plot.yAxis->coordToPixel(point.y()));
    };
    TextPlaces places;
    // The look is part of the key because the same text has another box in another font, padding
    // or alignment.
    std::map<std::pair<const TextLook*, QString>, QRectF> boxes; // a long cavity repeats its names
    std::vector<QRectF> taken;
    // Half the gap goes on each side of both boxes: with a gap of 12, names 10 pixels apart
    // collide and names 13 apart do not.
    const QMarginsF apart(gap / 2, gap / 2, gap / 2, gap / 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!candidates.empty() && !candidates[i]) {
            // Placeholders keep the lists parallel; a text passed over here takes no room from the
            // others.
            places.anchorPixels.emplace_back();
            places.pixelRects.emplace_back();
            places.drawn.push_back(false);
            places.boxes.emplace_back();
            continue;
        }
        const PlacedText& text = texts[i];
        const auto key = std::make_pair(text.look, text.text);
        auto box = boxes.find(key);
        if (box == boxes.end())
            box = boxes.emplace(key, textBox(text.text, *text.look)).first;
        // The offset is added after the conversion to pixels, so it stays the same at any zoom.
        const QPointF anchorPixel = toPixel(text.anchor) + text.pixelOffset;
        const QRectF pixelRect = textTransform(QTransform(), anchorPixel, *text.look).mapRect(box->second);
        const QRectF room = pixelRect.marginsAdded(apart);
        // Visibility is judged on the text's own box, without the gap around it.
        const bool drawn = pixelRect.intersects(visible) &&
                           std::none_of(taken.begin(), taken.end(),
                                        [&room](const QRectF& other) { return other.intersects(room); });
        // Only drawn texts reserve room; one out of view or refused does not block later ones.
        if (drawn)
            taken.push_back(room);
        places.anchorPixels.push_back(anchorPixel);
        places.pixelRects.push_back(pixelRect);
        places.drawn.push_back(drawn);
        places.boxes.push_back(box->second);
    }
    return places;
}

// Compares the number of marks in view with what fits at the given spacing, not their actual
// distances. A view 600 pixels wide at spacing 6 holds 101 marks, so thinning starts at 102.
bool marksCrowd(const std::vector<double>& x, double left, double right, double spacing) {
    const auto inView = [&](double column) { return column >= left && column <= right; };
    return static_cast<double>(std::count_if(x.begin(), x.end(), inView)) > 1 + (right - left) / spacing;
}

// Scans the marks in list order, measuring each against the last one drawn and the next one kept,
// so neighbours in the list should be neighbours on the axis; absolute distances allow either
// direction. For marks at 0, 3, 6, 9 and 12 in a view from 0 to 12, spacing 6 and only 9 kept, 0
// and 9 are drawn: 6 is far enough from 0 but too near 9.
ShownMarks marksShown(const std::vector<double>& x, double left, double right, double spacing,
                      const std::vector<bool>& kept) {
    ShownMarks shown{std::vector<bool>(x.size()), marksCrowd(x, left, right, spacing)};
    const auto inView = [&](double column) { return column >= left && column <= right; };
    const auto isKept = [&kept](std::size_t i) { return !kept.empty() && kept[i]; };
    // Where the next mark kept stands, from each mark on.
    std::vector<double> nextKept(x.size(), std::numeric_limits<double>::infinity());
    // Filled from the back, so each mark inherits the next kept position; with none ahead it stays
    // infinite and never limits the spacing.
    for (std::size_t i = x.size(); i-- > 0;)
        nextKept[i] = isKept(i) ? x[i] : i + 1 < x.size() ? nextKept[i + 1] : nextKept[i];
    double last = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!inView(x[i]))
            continue;
        const bool apart = std::abs(x[i] - last) >= spacing && std::abs(nextKept[i] - x[i]) >= spacing;
        // Kept marks are drawn however close they are, and a mark on the same pixel as the last
        // one needs no further room.
        if (!shown.thinned || isKept(i) || apart || x[i] == last) {
            shown.drawn[i] = true;
            last = x[i];
        }
    }
    return shown;
}

// Reads the y range once to anchor the names, so the axes must have their limits before the item
// is made. Unnamed elements still add a position, which leaves names shorter than positions;
// nameMarker leads from a name back to its element, in ascending order.
ElementMarks::ElementMarks(QCustomPlot* plot, const std::vector<PlotElement>& elements)
    : QCPAbstractItem(plot) {
    const double y0 = plot->yAxis->range().lower;
    const double y1 = plot->yAxis->range().upper;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const double position = elements[i].position;
        const double previous = i > 0 ? elements[i - 1].position : position;
        positions.push_back(position);
        if (elements[i].name.isEmpty())
            continue;
        names.push_back(elementName(elements[i].name, position, previous, y0, y1));
        nameMarker.push_back(i);
    }
}

// Converted anew on each call, so the lines follow pan and zoom.
std::vector<double> ElementMarks::linePixels() const {
    std::vector<double> x(positions.size());
    std::transform(positions.begin(), positions.end(), x.begin(),
                   [this](double position) { return mParentPlot->xAxis->coordToPixel(position); });
    return x;
}

QRectF ElementMarks::lineSpan() const {
    // One pixel wider all round, so that a line on the very edge still counts as in view.
    return QRectF(clipRect()).adjusted(-1, -1, 1, 1);
}

// Thinned lines leave room between the names, and keep the lines of those drawn.
ElementMarks::Shown ElementMarks::shown() const {
    const std::vector<double> x = linePixels();
    const QRectF span = lineSpan();
    // The same test and limits as marksShown applies below, so names and lines agree on whether
    // there is thinning.
    const bool thinned = marksCrowd(x, span.left(), span.right(), markerSpacing);
    Shown shown;
    // Names come first because the lines depend on them: each line whose name was drawn is passed
    // on as one to keep.
    shown.names = placeTexts(names, *mParentPlot, clipRect(), {}, thinned ? thinnedNameGap : 0.0);
    std::vector<bool> named(positions.size());
    for (std::size_t name = 0; name < names.size(); ++name)
        if (shown.names.drawn[name])
            named[nameMarker[name]] = true;
    shown.lines = marksShown(x, span.left(), span.right(), markerSpacing, named);
    shown.linePixels = x;
    return shown;
}

void ElementMarks::draw(QCPPainter* painter) {
    const Shown shown = this->shown();
    const QRectF span = lineSpan();
    // One index runs through the names alongside the elements, which relies on the ascending order
    // of nameMarker.
    std::size_t name = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (shown.lines.drawn[i]) {
            const double x = shown.linePixels[i];
            painter->setPen(QPen(markerColor(), markerWidth));
            painter->drawLine(QLineF(x, span.top(), x, span.bottom()));
        }
        // Outside the test of the line, since a name centred between two elements can be in view
        // while its own line is not.
        for (; name < names.size() && nameMarker[name] == i; ++name)
            if (shown.names.drawn[name])
                drawText(painter, names[name].text, shown.names.anchorPixels[name], shown.names.boxes[name],
                         *names[name].look);
    }
}

// The texts point into this object's own looks, one per plane, so the looks must be filled in
// before drawing and must stay where they are as long as the texts are used.
WaistMarks::WaistMarks(QCustomPlot* plot, const std::vector<PlotWaist>& waists)
    : QCPAbstractItem(plot), waists(waists) {
    QFont font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    for (const bool tangential : {true, false}) {
        TextLook& look = looks[tangential ? 0 : 1];
        look.font = font;
        // Bottom alignment sets the box above its anchor, top alignment below it. Pixel y grows
        // downwards, hence the negative offset for the tangential plane; 6 pixels from the centre
        // of a circle of radius 3.5 leave 2.5 clear.
        look.alignment = Qt::AlignHCenter | (tangential ? Qt::AlignBottom : Qt::AlignTop);
        look.color = tangential ? tangentialColor : sagittalColor;
        look.rounded = false;
    }
    for (const PlotWaist& waist : waists)
        texts.push_back({waist.text, QPointF(waist.x, waist.y), &looks[waist.tangential ? 0 : 1],
                         QPointF(0, waist.tangential ? -waistTextOffset : waistTextOffset)});
}

// Each plane's circles on their own, thinned along x; a circle above or below the axes is not drawn.
std::vector<bool> WaistMarks::symbolsShown() const {
    const double radius = waistSymbolSize / 2;
    const QRect clip = clipRect();
    std::vector<bool> shown(waists.size());
    // Separate passes, so that a tangential circle never displaces a sagittal one at the same
    // place.
    for (const bool tangential : {true, false}) {
        std::vector<std::size_t> plane;
        std::vector<double> x;
        for (std::size_t i = 0; i < waists.size(); ++i) {
            if (waists[i].tangential != tangential)
                continue;
            const double y = mParentPlot->yAxis->coordToPixel(waists[i].y);
            // A circle cut by the edge still counts. QRect::bottom() is the last pixel row inside,
            // so the true edge lies one further, as it does for right() below.
            if (y + radius >= clip.top() && y - radius <= clip.bottom() + 1) {
                plane.push_back(i);
                x.push_back(mParentPlot->xAxis->coordToPixel(waists[i].x));
            }
        }
        // Axes 700 pixels wide give a span of 707, room for 51 circles of a plane at 14 pixels;
        // from 52 on they are thinned.
        const ShownMarks marks = marksShown(x, clip.left() - radius, clip.right() + 1 + radius, waistSpacing);
        // Carries the result from the plane's own list back to the index in waists.
        for (std::size_t k = 0; k < plane.size(); ++k)
            shown[plane[k]] = marks.drawn[k];
    }
    return shown;
}

TextPlaces WaistMarks::placeTexts(const std::vector<bool>& symbols) const {
    // The qualifier is needed because the member hides the free function of the same name. With
    // the symbols as candidates, a waist without a circle gets no text.
    return orlenz::placeTexts(texts, *mParentPlot, clipRect(), symbols);
}

void WaistMarks::draw(QCPPainter* painter) {
    // Worked out at every draw from the current axes, so zooming in brings back circles and texts
    // left out before.
    const std::vector<bool> symbols = symbolsShown();
    const TextPlaces places = placeTexts(symbols);
    const double radius = waistSymbolSize / 2;
    for (std::size_t i = 0; i < waists.size(); ++i) {
        if (symbols[i]) {
            const QPointF centre(mParentPlot->xAxis->coordToPixel(waists[i].x),
                                 mParentPlot->yAxis->coordToPixel(waists[i].y));
            painter->setPen(QPen(waists[i].tangential ? tangentialColor : sagittalColor, 1.5));
            // The white filling hides the beam's line inside the circle.
            painter->setBrush(Qt::white);
            painter->drawEllipse(centre, radius, radius);
        }
        if (places.drawn[i])
            drawText(painter, texts[i].text, places.anchorPixels[i], places.boxes[i], *texts[i].look);
    }
}

void PlotCanvas::addElementMarks(const std::vector<PlotElement>& elements) {
    // The plot owns the item. An empty list makes none and leaves the member pointer as it was.
    // The axes need their y range before this call, as the constructor reads it.
    if (!elements.empty())
        m_elementMarks = new ElementMarks(m_plot, elements);
}

void PlotCanvas::addWaistMarks(const std::vector<PlotWaist>& waists) {
    // Waists are converted to pixels only when drawn, so unlike the element names they do not
    // depend on the range at this moment.
    if (!waists.empty())
        m_waistMarks = new WaistMarks(m_plot, waists);
}

} // namespace orlenz
