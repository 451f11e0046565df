/*
 * Lays out the controls of a parameter map, turns them into a MapSettings on request and shows the
 * finished map handed back to it. The axis boxes list elements first and parameters after them, so
 * setElements() and setParameters() each store their own part for the other to refill with.
 * showMap() records the settings shown before the canvas gets the map, because showReadout()
 * rounds the point under the mouse by those axes and not by what the fields say now. The colour
 * fields act on the map already shown, without a new calculation.
 */
#include "ui/map/mapPage.h"

#include "common/numberText.h"
#include "ui/common/comboItems.h"
#include "ui/common/numericEntry.h"
#include "ui/plots/plotToolbar.h"
#include "ui/sweeps/entryChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {

QLineEdit* numberField(const QString& text, const QString& placeholder, int width) {
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(placeholder);
    field->setMaximumWidth(width);
    // The validator is a child of the field and is deleted with it.
    field->setValidator(new NumericEntryValidator(field));
    return field;
}

QString numberText(double value) {
    return QString::fromStdString(formatNumber(value));
}

MapPlot::Scale scaleOf(MapQuantity quantity) {
    switch (quantity) {
    case MapQuantity::Stability:
        return MapPlot::Scale::Stability;
    case MapQuantity::BeamRadius:
        return MapPlot::Scale::Radius;
    // Ratio leaves the switch for the return below it, so the function still returns a scale for a
    // value that is none of the enumerators.
    case MapQuantity::Ratio:
        break;
    }
    return MapPlot::Scale::Ratio;
}

} // namespace

double roundedToAxis(const MapAxis& axis, double value) {
    // An axis of one value has no step, and the division below would be by zero.
    if (axis.count < 2)
        return value;
    const double step = std::fabs(axis.to - axis.from) / (axis.count - 1);
    // Written as a negation so that a NaN step is caught along with a zero one (from equal to to).
    // The logarithm of a zero or infinite step could not be cast to int.
    if (!(step > 0) || !std::isfinite(step))
        return value;
    // A step of 4 has a logarithm of 0.6, floored to 0, which gives 1 decimal; a step of 0.05 has
    // -1.3, floored to -2, which gives 3. From a step of 100 on the result is negative and the
    // rounding falls left of the decimal point.
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(step)));
    if (decimals >= 0)
        return roundHalfEven(value, decimals);
    // A step of 250 gives decimals of -1 and so a unit of 10: 1333.33 becomes 133 units, which is
    // 1330.
    const double unit = std::pow(10.0, -decimals);
    return std::round(value / unit) * unit;
}

MapPage::MapPage(QWidget* parent) : QWidget(parent), m_canvas(new PlotCanvas) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    m_x = addAxisRow(grid, 0, QStringLiteral("X"));
    m_y = addAxisRow(grid, 1, QStringLiteral("Y"));

    auto* quantityRow = new QHBoxLayout;
    m_quantity = new QComboBox;
    m_quantity->setObjectName(QStringLiteral("map_quantity"));
    // Each item carries its enumerator as data, which settings() and quantityChanged() read back,
    // so neither depends on the labels.
    m_quantity->addItem(QStringLiteral("Stability"), static_cast<int>(MapQuantity::Stability));
    m_quantity->addItem(QStringLiteral("Beam radius"), static_cast<int>(MapQuantity::BeamRadius));
    m_quantity->addItem(QStringLiteral("Ratio w_t / w_s"), static_cast<int>(MapQuantity::Ratio));
    m_plane = new QComboBox;
    m_plane->setObjectName(QStringLiteral("map_plane"));
    // This has to stay the first item: quantityChanged() rewords item 0 to suit the quantity.
    m_plane->addItem(QStringLiteral("worse of both planes"), static_cast<int>(MapPlane::Both));
    m_plane->addItem(QStringLiteral("tangential"), static_cast<int>(MapPlane::Tangential));
    m_plane->addItem(QStringLiteral("sagittal"), static_cast<int>(MapPlane::Sagittal));
    m_element = new QComboBox;
    m_element->setObjectName(QStringLiteral("map_element"));
    m_element->setToolTip(QStringLiteral("The element in front of which the beam is measured"));
    m_calculate = new QPushButton(QStringLiteral("Calculate map"));
    m_calculate->setObjectName(QStringLiteral("button_calcMap"));
    quantityRow->addWidget(new QLabel(QStringLiteral("Show")));
    quantityRow->addWidget(m_quantity);
    quantityRow->addWidget(m_plane);
    quantityRow->addWidget(new QLabel(QStringLiteral("at element")));
    quantityRow->addWidget(m_element);
    quantityRow->addStretch(1);
    quantityRow->addWidget(m_calculate);

    m_readout = new QLabel;
    m_readout->setObjectName(QStringLiteral("label_mapReadout"));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_use = new QPushButton(QStringLiteral("Use these values"));
    m_use->setObjectName(QStringLiteral("button_useMapPoint"));
    m_use->setToolTip(QStringLiteral("Put the X and Y of this point into the cavity and calculate it"));
    // Disabled until showReadout() has a point to offer; showMap() disables it again because the
    // old point belongs to the map before.
    m_use->setEnabled(false);
    auto* readoutRow = new QHBoxLayout;
    readoutRow->addWidget(m_readout, 1);
    readoutRow->addWidget(m_use);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(quantityRow);
    layout->addLayout(colorRow());
    layout->addWidget(m_canvas, 1);
    layout->addWidget(new PlotToolbar(m_canvas, this));
    layout->addLayout(readoutRow);

    connect(m_quantity, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MapPage::quantityChanged);
    connect(m_canvas, &PlotCanvas::cursorMoved, this, &MapPage::showReadout);
    // A click sends the point it hits itself, independent of the one in the readout; a click that
    // hits no point of a map does nothing.
    connect(m_canvas, &PlotCanvas::clicked, this, [this](QPointF position) {
        if (const auto point = m_canvas->mapPointAt(position))
            emit pointChosen(*point);
    });
    connect(m_use, &QPushButton::clicked, this, [this] {
        if (m_pointed)
            emit pointChosen(*m_pointed);
    });
    // The items were added before the signal was connected, so the first selection has not reached
    // the slot yet. The call needs m_plane and m_element to exist.
    quantityChanged();
}

QLayout* MapPage::colorRow() {
    const QString automatic = QStringLiteral("Empty: the %1th percentile of the map's values");
    m_colorsFrom = numberField(QString(), QString(), 80);
    m_colorsFrom->setObjectName(QStringLiteral("map_colorsFrom"));
    m_colorsFrom->setToolTip(automatic.arg(lowerColorPercentile));
    m_colorsTo = numberField(QString(), QString(), 80);
    m_colorsTo->setObjectName(QStringLiteral("map_colorsTo"));
    m_colorsTo->setToolTip(automatic.arg(upperColorPercentile));
    m_logColors = new QCheckBox(QStringLiteral("logarithmic"));
    m_logColors->setObjectName(QStringLiteral("map_logColors"));
    // The fields sit in a widget of their own so that showMap() can enable or disable them
    // together, and applyColors() can tell from that one widget whether they count.
    m_colors = new QWidget;
    m_colors->setToolTip(
        QStringLiteral("The range of the colours of a beam radius map: values beyond it take "
                       "the colour of its end"));
    auto* fields = new QHBoxLayout(m_colors);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("Colours from")));
    fields->addWidget(m_colorsFrom);
    fields->addWidget(new QLabel(QStringLiteral("to")));
    fields->addWidget(m_colorsTo);
    fields->addWidget(new QLabel(QStringLiteral("µm")));
    fields->addWidget(m_logColors);
    m_colors->setEnabled(false);
    // editingFinished comes with Return or when the field loses focus, so a half-typed limit does
    // not recolour the map.
    for (QLineEdit* field : {m_colorsFrom, m_colorsTo})
        connect(field, &QLineEdit::editingFinished, this, &MapPage::applyColors);
    connect(m_logColors, &QCheckBox::toggled, this, &MapPage::applyColors);
    auto* row = new QHBoxLayout;
    row->addWidget(m_colors);
    row->addStretch(1);
    return row;
}

MapColors MapPage::readColors() {
    MapColors colors;
    colors.logarithmic = m_logColors->isChecked();
    for (const auto& [field, limit] :
         {std::pair{m_colorsFrom, &colors.lower}, std::pair{m_colorsTo, &colors.upper}}) {
        // Takes off the mark of an earlier entry first, so a field corrected or emptied since then
        // does not stay coloured.
        showBackground(*field, QString());
        // An empty field is no error: its limit stays unset, which asks for the automatic one.
        if (field->text().trimmed().isEmpty())
            continue;
        *limit = peekNumericEntry(*field);
        if (!*limit)
            markInvalid(*field);
    }
    return colors;
}

void MapPage::applyColors() {
    // The row is enabled only while a beam radius map is shown, so the colours never reach a map
    // of another quantity.
    if (!m_colors->isEnabled())
        return;
    const MapColors colors = readColors();
    // When the canvas refuses the range, only fields that gave a number are marked here;
    // readColors() has already marked those holding something else. With a lower limit alone, just
    // the "from" field is coloured.
    if (!m_canvas->setMapColors(colors))
        for (const auto& [field, limit] :
             {std::pair{m_colorsFrom, colors.lower}, std::pair{m_colorsTo, colors.upper}})
            if (limit)
                markInvalid(*field);
}

// Builds one row of the grid and returns the pointers to its controls. The widgets get their
// parent when the grid becomes part of the page's layout. The name also goes into the object
// names: "X" gives "map_xElement", "map_xFrom" and so on.
MapPage::AxisControls MapPage::addAxisRow(QGridLayout* grid, int row, const QString& name) {
    AxisControls axis{};
    axis.element = new QComboBox;
    axis.element->setMinimumWidth(150);
    axis.unit = new QLabel;
    // EntryChoice is given the element box and the unit label, so both have to be created before
    // it.
    axis.entry = new EntryChoice(axis.element, axis.unit);
    axis.from = numberField(QString(), QStringLiteral("start"), 80);
    axis.to = numberField(QString(), QStringLiteral("end"), 80);
    axis.count = numberField(QString::number(defaultMapResolution), QStringLiteral("values"), 55);
    axis.count->setToolTip(QStringLiteral("Number of values, 1 to %1").arg(maxMapResolution));
    const QString prefix = QStringLiteral("map_") + name.toLower();
    axis.element->setObjectName(prefix + QStringLiteral("Element"));
    axis.entry->setObjectName(prefix + QStringLiteral("Entry"));
    axis.from->setObjectName(prefix + QStringLiteral("From"));
    axis.to->setObjectName(prefix + QStringLiteral("To"));
    axis.count->setObjectName(prefix + QStringLiteral("Count"));
    int column = 0;
    grid->addWidget(new QLabel(name), row, column++);
    grid->addWidget(axis.element, row, column++);
    grid->addWidget(axis.entry, row, column++);
    grid->addWidget(new QLabel(QStringLiteral("from")), row, column++);
    grid->addWidget(axis.from, row, column++);
    grid->addWidget(new QLabel(QStringLiteral("to")), row, column++);
    grid->addWidget(axis.to, row, column++);
    grid->addWidget(axis.unit, row, column++);
    grid->addWidget(new QLabel(QStringLiteral("values")), row, column++);
    grid->addWidget(axis.count, row, column++);
    // By now column is the one past the last control; the empty column takes the spare width and
    // keeps the controls together on the left.
    grid->setColumnStretch(column, 1);
    return axis;
}

// X and Y keep an element with an entry to vary, else X takes the first such element and Y the
// first other one (the first and second element where there are none); the measured element is
// kept where it still exists.
void MapPage::setElements(const QStringList& entryTexts) {
    const int count = entryTexts.size();
    // The range test comes first because the index may be -1 for an empty box, or lie past the
    // elements when the axis is on a parameter.
    const auto varied = [&](int k) { return k >= 0 && k < count && hasEffectiveEntry(entryTexts[k]); };
    const auto firstVaried = [&](int other, int otherwise) {
        for (int k = 0; k < count; ++k)
            if (k != other && varied(k))
                return k;
        // With no elements this gives -1, which clears the box's selection. With a single element
        // both axes end up on it: X asks for 0, and Y asks for 1 but is limited to 0.
        return std::min(otherwise, count - 1);
    };
    const int keptX = m_x.element->currentIndex();
    const int keptY = m_y.element->currentIndex();
    const int keptElement = m_element->currentIndex();
    // Passing -1 as the other index excludes no element, while Y below passes x to avoid the
    // element X has taken. If elements 0 and 2 can be varied and both boxes stood on 0, X keeps 0
    // and Y moves to 2.
    const int x = varied(keptX) ? keptX : firstVaried(-1, 0);
    const int y = varied(keptY) && keptY != x ? keptY : firstVaried(x, 1);
    const int element = keptElement >= 0 && keptElement < count ? keptElement : std::min(0, count - 1);
    // The texts are read before the boxes are refilled: a parameter's index shifts with the number
    // of elements before it, so only its name finds it again.
    const QString keptXText = m_x.element->currentText();
    const QString keptYText = m_y.element->currentText();
    m_elementTexts = entryTexts;
    for (const auto& [box, index] :
         {std::pair{m_x.element, x}, std::pair{m_y.element, y}, std::pair{m_element, element}}) {
        // The beam is measured at an element, so that box gets no parameters.
        setComboItems(*box, box == m_element ? entryTexts : entryTexts + m_parameterNames);
        box->setCurrentIndex(index);
    }
    // An axis on a parameter stays on it.
    for (const auto& [box, kept] : {std::pair{m_x.element, keptXText}, std::pair{m_y.element, keptYText}})
        if (namesParameter(kept) && m_parameterNames.contains(kept))
            box->setCurrentText(kept);
}

QStringList MapPage::setParameters(const QStringList& names) {
    // Kept for the next setElements(), which lists these names after the new elements.
    m_parameterNames = names;
    QStringList gone;
    for (QComboBox* box : {m_x.element, m_y.element})
        if (const QString lost = offerChoices(*box, m_elementTexts, names); !lost.isEmpty())
            gone << lost;
    return gone;
}

std::optional<MapAxis> MapPage::readAxis(const AxisControls& axis) {
    // All three fields are read before any is judged, so one attempt covers every field that holds
    // no number.
    const EntryValue from = readNumericEntry(*axis.from);
    const EntryValue to = readNumericEntry(*axis.to);
    const EntryValue count = readNumericEntry(*axis.count);
    // The bound keeps the cast to int below within its range, and fails for an infinite count too.
    // It is no check of the allowed range: 0 passes here.
    const bool whole = count && std::trunc(*count) == *count && std::fabs(*count) <= maxMapResolution + 1;
    if (count && !whole)
        markInvalid(*axis.count);
    if (!from || !to || !whole || axis.element->currentIndex() < 0)
        return std::nullopt;
    const VariedQuantity quantity = axis.entry->quantity();
    if (quantity.isParameter())
        return MapAxis{quantity.parameter, *from, *to, static_cast<int>(*count)};
    return MapAxis{quantity.element, quantity.field, *from, *to, static_cast<int>(*count)};
}

std::optional<MapSettings> MapPage::settings() {
    // Both axes are read before either is tested, so mistakes in the Y row show up together with
    // those in the X row.
    const std::optional<MapAxis> x = readAxis(m_x);
    const std::optional<MapAxis> y = readAxis(m_y);
    if (!x || !y)
        return std::nullopt;
    return MapSettings{*x, *y, static_cast<MapQuantity>(m_quantity->currentData().toInt()),
                       static_cast<MapPlane>(m_plane->currentData().toInt()), m_element->currentIndex()};
}

void MapPage::showMap(ParameterMap map, const QString& xLabel, const QString& yLabel,
                      std::optional<QPointF> current) {
    // Copied before the grid is moved out of map, and set before the canvas can report points of
    // the new map.
    m_shown = map.settings;
    m_pointed.reset();
    m_readout->clear();
    m_use->setEnabled(false);
    const bool radius = map.settings.quantity == MapQuantity::BeamRadius;
    m_colorsFrom->setPlaceholderText(QString());
    m_colorsTo->setPlaceholderText(QString());
    if (radius) {
        // Has to come before plotMap(), which is given the values by move. The automatic limits
        // appear as placeholders, so an empty field shows the limit it stands for.
        const auto [lower, upper] = automaticColorRange(map.values);
        m_colorsFrom->setPlaceholderText(numberText(roundSignificant(lower, mapValueDigits)));
        m_colorsTo->setPlaceholderText(numberText(roundSignificant(upper, mapValueDigits)));
    }
    m_colors->setEnabled(radius);
    m_canvas->plotMap({std::move(map.x), std::move(map.y), std::move(map.values), std::move(map.calculated),
                       xLabel, yLabel, QString::fromStdString(mapQuantityLabel(map.settings)),
                       scaleOf(map.settings.quantity), current, MapColors{}});
    // The map is plotted with default colours first; the limits typed earlier are then applied to
    // it. This needs the row enabled above, or applyColors() would return at once.
    if (radius)
        applyColors();
}

void MapPage::showReadout(QPointF position) {
    const auto point = m_canvas->mapPointAt(position);
    // The last point is kept when the mouse leaves the map, otherwise "Use these values" would
    // lose its point on the way to the button.
    if (!point)
        return;
    // The point is kept unrounded; only the text below is rounded, so the button sends the exact
    // grid values.
    m_pointed = point;
    // A point not calculated is told apart before its value is looked at; a NaN at a calculated
    // point means that there is no beam.
    const QString value = !point->calculated ? QStringLiteral("not calculated")
                          : std::isnan(point->value)
                              ? QStringLiteral("no beam")
                              : numberText(roundSignificant(point->value, mapValueDigits));
    // m_shown is used without a test: the canvas has map points only after showMap(), which sets
    // it first.
    m_readout->setText(QStringLiteral("X = %1   Y = %2   value = %3")
                           .arg(numberText(roundedToAxis(m_shown->x, point->x)),
                                numberText(roundedToAxis(m_shown->y, point->y)), value));
    m_use->setEnabled(true);
}

// The plane names what a quantity takes of both planes; a ratio takes both and no plane, and
// the stability is measured at no element.
void MapPage::quantityChanged() {
    const auto quantity = static_cast<MapQuantity>(m_quantity->currentData().toInt());
    m_plane->setItemText(0, quantity == MapQuantity::Stability ? QStringLiteral("worse of both planes")
                                                               : QStringLiteral("larger of both planes"));
    // A disabled box keeps its selection, and settings() still passes it on, so the choice is back
    // when the quantity allows it again.
    m_plane->setEnabled(quantity != MapQuantity::Ratio);
    m_element->setEnabled(quantity != MapQuantity::Stability);
}

} // namespace orlenz
