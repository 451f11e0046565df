// The Map page: the drawing of a map, its boundary, readout and CSV, and maps of a cavity built
// in the real window, with a chosen point put into the cavity.

#include "ui/map/mapPage.h"
#include "cavityBuilding.h"
#include "common/numberText.h"
#include "ui/common/numericEntry.h"
#include "ui/plots/mapContour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace orlenz {
namespace {

const double nan = std::nan("");

// Points of a grid from 0 (outside), 1 (inside) and 2 (not calculated).
std::vector<GridPoint> gridPoints(std::initializer_list<int> codes) {
    std::vector<GridPoint> points;
    for (const int code : codes)
        points.push_back(static_cast<GridPoint>(code));
    return points;
}

// The boundary of a region cuts every edge between a point inside and one outside at its middle:
// one point inside gives a diamond around it; two inside corners of one cell (a saddle) stay apart.
TEST(RegionBoundary, CutsTheEdgesBetweenInsideAndOutside) {
    const std::vector<double> axis{0.0, 1.0, 2.0};
    const std::vector<QLineF> diamond = regionBoundary(gridPoints({0, 0, 0, 0, 1, 0, 0, 0, 0}), axis, axis);
    ASSERT_EQ(diamond.size(), 4u);
    for (const QLineF& segment : diamond) {
        for (const QPointF end : {segment.p1(), segment.p2()})
            EXPECT_DOUBLE_EQ(std::abs(end.x() - 1) + std::abs(end.y() - 1), 0.5)
                << end.x() << ", " << end.y();
    }
    EXPECT_TRUE(regionBoundary(std::vector<GridPoint>(9, GridPoint::Inside), axis, axis).empty());

    const std::vector<double> two{0.0, 1.0};
    const std::vector<QLineF> saddle =
        regionBoundary(gridPoints({1, 0, 0, 1}), two, two); // (0,0) and (1,1) inside
    ASSERT_EQ(saddle.size(), 2u);
    for (const QLineF& segment : saddle) {
        // Each segment cuts one inside corner off: both its ends are half a step from that corner.
        const QPointF middle = (segment.p1() + segment.p2()) / 2;
        const QPointF corner = middle.x() + middle.y() < 1 ? QPointF(0, 0) : QPointF(1, 1);
        EXPECT_DOUBLE_EQ(QLineF(segment.p1(), corner).length(), 0.5);
        EXPECT_DOUBLE_EQ(QLineF(segment.p2(), corner).length(), 0.5);
    }
}

// Segments with their ends in a fixed order, sorted, to compare sets of segments.
std::vector<std::pair<QPointF, QPointF>> normalised(const std::vector<QLineF>& segments) {
    const auto before = [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    };
    std::vector<std::pair<QPointF, QPointF>> ends;
    for (const QLineF& segment : segments)
        ends.push_back(before(segment.p2(), segment.p1()) ? std::pair(segment.p2(), segment.p1())
                                                          : std::pair(segment.p1(), segment.p2()));
    std::sort(ends.begin(), ends.end(), [&before](const auto& a, const auto& b) {
        return before(a.first, b.first) || (a.first == b.first && before(a.second, b.second));
    });
    return ends;
}

// The boundary is drawn as lines through its segments joined end to end: each segment lies in
// exactly one line, a region's closed boundary is one closed line, a boundary that leaves the
// grid one open line.
TEST(JoinedLines, JoinEverySegmentOnceIntoLines) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        std::vector<GridPoint> inside;
        std::size_t lines;
        std::size_t closed;
    };
    const std::vector<double> three{0.0, 1.0, 2.0};
    const Case cases[] = {
        {"one point inside", three, three, gridPoints({0, 0, 0, 0, 1, 0, 0, 0, 0}), 1, 1},
        {"the left column inside", three, three, gridPoints({1, 0, 0, 1, 0, 0, 1, 0, 0}), 1, 0},
        {"two points apart",
         {0.0, 1.0, 2.0, 3.0, 4.0},
         three,
         gridPoints({0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}),
         2,
         2},
        // All X values equal: ends of different segments fall on one point.
        {"a range of one value", {5.0, 5.0, 5.0}, three, gridPoints({0, 0, 0, 0, 1, 0, 0, 0, 0}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QLineF> segments = regionBoundary(c.inside, c.x, c.y);
        const std::vector<std::vector<QPointF>> lines = joinedLines(segments);
        std::vector<QLineF> drawn;
        std::size_t closed = 0;
        for (const std::vector<QPointF>& line : lines) {
            ASSERT_GE(line.size(), 2u);
            for (std::size_t k = 0; k + 1 < line.size(); ++k)
                drawn.emplace_back(line[k], line[k + 1]);
            closed += line.front() == line.back() ? 1 : 0;
        }
        EXPECT_EQ(normalised(drawn), normalised(segments));
        if (c.lines > 0) {
            EXPECT_EQ(lines.size(), c.lines);
            EXPECT_EQ(closed, c.closed);
        }
    }
}

TEST(MapDrawing, ColourBarBoundaryReadoutAndCsv) {
    MapPage page;
    page.resize(900, 700);
    page.show();
    ParameterMap map;
    map.settings = {{1, EntryField::entry1, 10.0, 30.0, 3}, {2, EntryField::entry2, 5.0, 0.0, 2}};
    map.x = {10.0, 20.0, 30.0};
    map.y = {5.0, 0.0}; // descending
    map.values = {0.5, 1.0, nan, 0.0, 0.25, nan};
    page.showMap(map, QStringLiteral("Variation of element 1 (mm)"), QStringLiteral("angle"),
                 QPointF(20.0, 5.0));
    const PlotSummary shown = page.canvas()->summary();
    ASSERT_TRUE(shown.map.has_value());
    EXPECT_EQ(shown.map->columns, 3);
    EXPECT_EQ(shown.map->rows, 2);
    EXPECT_EQ(shown.map->quantity, "Stability (norm.), worse of the two planes");
    EXPECT_EQ(shown.map->lower, 0.0);
    EXPECT_EQ(shown.map->upper, 1.0);
    EXPECT_EQ(shown.map->noBeamColor, QColor("#BDBDBD"));
    EXPECT_EQ(shown.map->current, QPointF(20.0, 5.0));
    // Inside: (10, 5), (20, 5), (20, 0); the 0 and the NaNs are outside.
    EXPECT_EQ(shown.map->boundary.size(), 2u);
    EXPECT_EQ(shown.xLabel, "Variation of element 1 (mm)");
    // The axes span whole cells around the grid points.
    EXPECT_DOUBLE_EQ(shown.xMin, 5.0);
    EXPECT_DOUBLE_EQ(shown.xMax, 35.0);
    EXPECT_DOUBLE_EQ(shown.yMin, -2.5);

    const auto nearest = page.canvas()->mapPointAt(QPointF(26.0, 1.0));
    ASSERT_TRUE(nearest.has_value());
    EXPECT_EQ(nearest->x, 30.0);
    EXPECT_EQ(nearest->y, 0.0);
    EXPECT_TRUE(std::isnan(nearest->value));
    EXPECT_FALSE(page.canvas()->mapPointAt(QPointF(36.0, 1.0)).has_value());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("map.csv"));
    ASSERT_TRUE(page.canvas()->exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(file.readAll()),
        "x,y,value\n10.0,5.0,0.5\n20.0,5.0,1.0\n30.0,5.0,nan\n10.0,0.0,0.0\n20.0,0.0,0.25\n30.0,0.0,nan\n");

    // A ratio's colours span a range whose logarithmic middle is 1.
    map.settings.quantity = MapQuantity::Ratio;
    map.values = {0.5, 1.0, nan, 1.25, 1.1, nan};
    page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
    const PlotMapInfo ratio = *page.canvas()->summary().map;
    EXPECT_TRUE(ratio.logarithmic);
    EXPECT_DOUBLE_EQ(ratio.lower * ratio.upper, 1.0);
    EXPECT_DOUBLE_EQ(ratio.upper, 2.0);
}

// A map cancelled after its first row: the boundary stays out of the rows never calculated
// (in the cells between them and the first row as well), and the readout names them so.
TEST(MapDrawing, CancelledMapDrawsNoBoundaryWhereItStopped) {
    MapPage page;
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ParameterMap map;
    map.settings = {{1, EntryField::entry1, 0.0, 2.0, 3}, {2, EntryField::entry1, 0.0, 2.0, 3}};
    map.x = {0.0, 1.0, 2.0};
    map.y = {0.0, 1.0, 2.0};
    map.values = {0.5, 0.5, 0.0, nan, nan, nan, nan, nan, nan};
    map.calculated = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    map.status = SearchStatus::Cancelled;
    page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
    // Only the first row has a boundary: between (1, 0) inside and (2, 0) outside, in no cell
    // with a corner not calculated.
    EXPECT_TRUE(page.canvas()->summary().map->boundary.empty());

    const auto unknown = page.canvas()->mapPointAt(QPointF(1.0, 2.0));
    ASSERT_TRUE(unknown.has_value());
    EXPECT_FALSE(unknown->calculated);
    EXPECT_TRUE(page.canvas()->mapPointAt(QPointF(2.0, 0.0))->calculated);
    QWidget* plot = page.canvas()->findChild<QWidget*>();
    QTest::mouseMove(plot, page.canvas()->pixelOf(QPointF(1.0, 2.0)));
    QApplication::processEvents();
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("label_mapReadout"))->text(),
              "X = 1.0   Y = 2.0   value = not calculated");

    // The same grid finished with the upper rows outside has its boundary around (0, 0) and (1, 0).
    map.calculated.assign(9, 1);
    map.values = {0.5, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
    EXPECT_EQ(page.canvas()->summary().map->boundary.size(), 2u);
}

// The colour drawn at each grid point is its own value's, whichever way each axis runs: the map
// of the same points listed from either end looks the same, and the one point without a value is
// grey wherever it is listed.
TEST(MapDrawing, ColoursStayWithTheirPointsOnDescendingAxes) {
    MapPage page;
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The stability at (x, y) on the grid x = 10, 20, 30 and y = 0, 5; none at (30, 0).
    const auto valueAt = [](double x, double y) { return x == 30.0 && y == 0.0 ? nan : (x + 3 * y) / 50; };
    const auto drawn = [&](bool xDescending, bool yDescending) {
        ParameterMap map;
        map.x = xDescending ? std::vector<double>{30.0, 20.0, 10.0} : std::vector<double>{10.0, 20.0, 30.0};
        map.y = yDescending ? std::vector<double>{5.0, 0.0} : std::vector<double>{0.0, 5.0};
        map.settings = {{1, EntryField::entry1, map.x.front(), map.x.back(), 3},
                        {2, EntryField::entry1, map.y.front(), map.y.back(), 2}};
        for (const double y : map.y)
            for (const double x : map.x)
                map.values.push_back(valueAt(x, y));
        page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
        QApplication::processEvents();
        const QImage image = page.canvas()->grab().toImage();
        std::vector<QColor> colours; // at (10, 0), (20, 0), ..., (30, 5), a little off the grid lines
        for (const double y : {0.0, 5.0})
            for (const double x : {10.0, 20.0, 30.0})
                colours.push_back(image.pixelColor(page.canvas()->pixelOf(QPointF(x, y)) + QPoint(9, 7)));
        return colours;
    };
    const std::vector<QColor> ascending = drawn(false, false);
    EXPECT_EQ(ascending[2], QColor("#BDBDBD"));
    EXPECT_NE(ascending[0], ascending[5]);
    for (const auto& [xDescending, yDescending] : {std::pair{true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "x descending " << xDescending << ", y descending " << yDescending);
        EXPECT_EQ(drawn(xDescending, yDescending), ascending);
    }
}

// Hand-worked percentiles of the finite values, ranked from 0 to n - 1 and interpolated.
TEST(MapColours, AutomaticRangeSpansThePercentilesOfTheFiniteValues) {
    std::vector<double> hundred; // 1 to 100: ranks 1.98 and 97.02
    for (int k = 1; k <= 100; ++k)
        hundred.push_back(k);
    hundred.push_back(nan);
    hundred.push_back(std::numeric_limits<double>::infinity());
    const struct {
        std::vector<double> values;
        double lower, upper;
    } cases[] = {
        {hundred, 2.98, 98.02},
        {{1000.0, 1.0}, 1.0 + 0.02 * 999, 1.0 + 0.98 * 999},
        {{5.0, 5.0, 5.0}, 4.5, 5.5},
        {{nan}, 0.0, 1.0},
        {{}, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        const auto [lower, upper] = automaticColorRange(c.values);
        EXPECT_DOUBLE_EQ(lower, c.lower);
        EXPECT_DOUBLE_EQ(upper, c.upper);
    }
    // 50 points at 1 and two at the edge: the percentiles meet, the range is the values' own.
    std::vector<double> flat(50, 1.0);
    flat.push_back(900.0);
    const auto [lower, upper] = automaticColorRange(flat);
    EXPECT_EQ(lower, 1.0);
    EXPECT_EQ(upper, 900.0);

    EXPECT_EQ(colorRangeOf({50.0, std::nullopt, true}, hundred),
              std::pair(50.0, automaticColorRange(hundred).second));
    EXPECT_EQ(colorRangeOf({std::nullopt, 1.0, false}, hundred), std::nullopt);
    EXPECT_EQ(colorRangeOf({0.0, 10.0, true}, hundred), std::nullopt);
    EXPECT_EQ(colorRangeOf({-1.0, 10.0, false}, hundred), std::pair(-1.0, 10.0));
}

// A beam-radius map whose edge of stability reaches 10^6 µm: its colours span the percentiles
// at first, the range typed and a logarithmic scale then, and a range that cannot be is refused
// in its fields.
TEST(MapColours, RadiusMapTakesTheRangeAndScaleTyped) {
    MapPage page;
    page.resize(900, 700);
    page.show();
    ParameterMap map;
    map.settings = {{1, EntryField::entry1, 1.0, 100.0, 100}, {2, EntryField::entry1, 0.0, 1.0, 2}};
    map.settings.quantity = MapQuantity::BeamRadius;
    for (int k = 1; k <= 100; ++k)
        map.x.push_back(k);
    map.y = {0.0, 1.0};
    for (int k = 0; k < 200; ++k)
        map.values.push_back(k == 199 ? 1e6 : 100.0 + k % 100);
    auto* from = page.findChild<QLineEdit*>(QStringLiteral("map_colorsFrom"));
    auto* to = page.findChild<QLineEdit*>(QStringLiteral("map_colorsTo"));
    auto* logarithmic = page.findChild<QCheckBox*>(QStringLiteral("map_logColors"));
    ASSERT_TRUE(from && to && logarithmic);
    EXPECT_FALSE(from->isEnabled());
    page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
    EXPECT_TRUE(from->isEnabled());
    // Ranks 3.98 and 195.02 of 100, 100, 101, 101, ..., 198, 198, 199, 10^6.
    PlotMapInfo shown = *page.canvas()->summary().map;
    EXPECT_DOUBLE_EQ(shown.lower, 101.98);
    EXPECT_DOUBLE_EQ(shown.upper, 197.02);
    EXPECT_FALSE(shown.logarithmic);
    EXPECT_EQ(from->placeholderText(), "102.0");
    EXPECT_EQ(to->placeholderText(), "197.0");

    from->setText(QStringLiteral("50"));
    to->setText(QStringLiteral("5e3"));
    QTest::keyClick(to, Qt::Key_Return);
    logarithmic->setChecked(true);
    shown = *page.canvas()->summary().map;
    EXPECT_EQ(shown.lower, 50.0);
    EXPECT_EQ(shown.upper, 5000.0);
    EXPECT_TRUE(shown.logarithmic);

    // A logarithmic scale from 0 is refused: the field is marked, the colours are automatic.
    from->setText(QStringLiteral("0"));
    QTest::keyClick(from, Qt::Key_Return);
    shown = *page.canvas()->summary().map;
    EXPECT_DOUBLE_EQ(shown.lower, 101.98);
    EXPECT_FALSE(shown.logarithmic);
    EXPECT_EQ(from->styleSheet(), QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));
    EXPECT_EQ(to->styleSheet(), QStringLiteral("QLineEdit { background-color: %1 }").arg(invalidColour));

    // The range typed holds for the next radius map; a stability map keeps its 0 to 1.
    from->clear();
    page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
    shown = *page.canvas()->summary().map;
    EXPECT_DOUBLE_EQ(shown.lower, 101.98);
    EXPECT_EQ(shown.upper, 5000.0);
    EXPECT_TRUE(shown.logarithmic);
    map.settings.quantity = MapQuantity::Stability;
    page.showMap(map, QStringLiteral("x"), QStringLiteral("y"), std::nullopt);
    shown = *page.canvas()->summary().map;
    EXPECT_EQ(shown.lower, 0.0);
    EXPECT_EQ(shown.upper, 1.0);
    EXPECT_FALSE(shown.logarithmic);
    EXPECT_FALSE(from->isEnabled());
}

// The place a tenth of the step's power of ten stands at is the last one kept.
TEST(MapAxisRounding, KeepsTheDigitsTheStepNeeds) {
    const struct {
        MapAxis axis;
        double value, rounded;
    } cases[] = {
        {{1, EntryField::entry1, 200.0, 250.0, 200}, 225.1256281407035, 225.13},     // step 0.2513
        {{1, EntryField::entry1, 250.0, 200.0, 200}, 225.1256281407035, 225.13},     // descending
        {{1, EntryField::entry1, 0.0, 1.0, 11}, 0.30000000000000004, 0.3},           // step 0.1
        {{1, EntryField::entry1, 0.0, 100.0, 5}, 25.0, 25.0},                        // step 25
        {{1, EntryField::entry1, 200.0, 400.0, 7}, 266.6666666666667, 267.0},        // step 33.3
        {{1, EntryField::entry1, 0.0, 3000.0, 4}, 2000.0000000000002, 2000.0},       // step 1000
        {{1, EntryField::entry1, 0.0, 30000.0, 4}, 12345.0, 12000.0},                // step 10000
        {{1, EntryField::entry1, -1.0, 1.0, 2001}, -0.0015000000000000013, -0.0015}, // step 0.001
        {{1, EntryField::entry1, 7.123456, 8.0, 1}, 7.123456, 7.123456},             // one value
        {{1, EntryField::entry1, 3.14159, 3.14159, 5}, 3.14159, 3.14159},            // one repeated
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundedToAxis(c.axis, c.value), c.rounded) << c.value;
}

class MapPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = shownMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        page = window->mapPage;
        window->tabWidget_plots->setCurrentWidget(page);
    }
    template <typename Widget> Widget* child(const char* name) const {
        auto* widget = page->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void setAxis(const char* axis, int element, const char* from, const char* to, const char* count) {
        const QString prefix = QStringLiteral("map_") + QLatin1String(axis);
        child<QComboBox>((prefix + "Element").toLatin1())->setCurrentIndex(element);
        child<QLineEdit>((prefix + "From").toLatin1())->setText(from);
        child<QLineEdit>((prefix + "To").toLatin1())->setText(to);
        child<QLineEdit>((prefix + "Count").toLatin1())->setText(count);
    }
    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }

    std::unique_ptr<MyApp> window;
    MapPage* page = nullptr;
};

// X and Y start on the first two elements with an entry to vary, so that a map needs only its
// ranges; a choice the user made stays while the cavity grows.
TEST_F(MapPageTest, AxesStartOnElementsWithAnEntryToVary) {
    addZFold(*window);
    auto* xElement = child<QComboBox>("map_xElement");
    auto* yElement = child<QComboBox>("map_yElement");
    EXPECT_EQ(xElement->currentText(), "1 Distance");
    EXPECT_EQ(yElement->currentText(), "2 Curved Mirror");
    EXPECT_GT(child<QComboBox>("map_xEntry")->count(), 0);
    const std::pair<const char*, const char*> fields[] = {{"map_xFrom", "400"}, {"map_xTo", "600"},
                                                          {"map_yFrom", "300"}, {"map_yTo", "500"},
                                                          {"map_xCount", "4"},  {"map_yCount", "3"}};
    for (const auto& [name, text] : fields)
        child<QLineEdit>(name)->setText(text);
    child<QPushButton>("button_calcMap")->click();
    const PlotSummary shown = page->canvas()->summary();
    ASSERT_TRUE(shown.map.has_value()) << message().toStdString();
    EXPECT_EQ(shown.map->current, QPointF(500.0, 400.0));

    xElement->setCurrentIndex(3);
    yElement->setCurrentIndex(6);
    addElement(*window, &MyApp::button_distance, "100");
    EXPECT_EQ(xElement->currentText(), "3 Distance");
    EXPECT_EQ(yElement->currentText(), "6 Curved Mirror");
}

// Flat mirror, L, curved mirror R: g2 = 1 - L / R, half trace 2 g2 - 1 (Kogelnik and Li).
TEST_F(MapPageTest, MapsTheCavityAndUsesAPoint) {
    child<QPushButton>("button_calcMap")->click();
    EXPECT_EQ(message(), "Please enter the ranges and numbers of values of X and Y.");

    addFlatCurved(*window);
    setAxis("x", 1, "50", "250", "5");
    setAxis("y", 1, "1", "2", "3");
    child<QPushButton>("button_calcMap")->click();
    EXPECT_EQ(message(), "Error: X and Y must be entries of two different elements.");
    setAxis("y", 0, "1", "2", "3");
    child<QPushButton>("button_calcMap")->click();
    EXPECT_EQ(message(), "Error: Y: the first entry of element 0 Flat Mirror changes nothing.");

    setAxis("y", 2, "100", "400", "4");
    child<QPushButton>("button_calcMap")->click();
    const PlotSummary shown = page->canvas()->summary();
    ASSERT_TRUE(shown.map.has_value());
    EXPECT_EQ(shown.map->columns, 5);
    EXPECT_EQ(shown.map->rows, 4);
    EXPECT_EQ(shown.map->current, QPointF(100.0, 200.0));
    EXPECT_EQ(shown.xLabel, "Variation of element 1 (mm)");
    const auto point = page->canvas()->mapPointAt(QPointF(150.0, 300.0));
    ASSERT_TRUE(point.has_value());
    const double m = 2 * (1 - 150.0 / 300.0) - 1;
    EXPECT_DOUBLE_EQ(point->value, 1 - m * m);

    // The readout follows the mouse; a click puts the point into the rows and calculates.
    const QPoint pixel = page->canvas()->pixelOf(QPointF(150.0, 300.0));
    QWidget* plot = page->canvas()->findChild<QWidget*>();
    QTest::mouseMove(plot, pixel);
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>("label_mapReadout")->text(),
              QStringLiteral("X = 150.0   Y = 300.0   value = %1")
                  .arg(QString::fromStdString(formatNumber(1 - m * m))));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pixel);
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "150.0");
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "300.0");
    EXPECT_TRUE(window->cavity.hasSolution());
    EXPECT_EQ(window->cavity.elementList[1].entry1, 150.0);
    // The map was made for the cavity before: it is out of date now.
    EXPECT_FALSE(page->canvas()->summary().outOfDateNote.isEmpty());
    // One step of the history takes both values back.
    EXPECT_EQ(window->undoStack->undoText(), "Use map point");
    window->undoStack->undo();
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "100");
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "200");

    // The calculation shows the cavity plot; "Use these values" takes the point the readout shows.
    EXPECT_EQ(window->tabWidget_plots->currentWidget(), window->tab_cavity);
    window->tabWidget_plots->setCurrentWidget(page);
    QTest::mouseMove(plot, page->canvas()->pixelOf(QPointF(100.0, 200.0)));
    QApplication::processEvents();
    child<QPushButton>("button_useMapPoint")->click();
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "100.0");
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "200.0");

    // A map of another cavity gives no values.
    addElement(*window, &MyApp::button_flatMirror);
    window->tabWidget_plots->setCurrentWidget(page);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pixel);
    EXPECT_TRUE(message().startsWith("Error: this map was made for another cavity"));
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "100.0");
}

// The axes offer the cavity's parameters after the elements: a map over a parameter that a
// distance reads is the map of that distance in closed form, with the parameter's value as the
// cavity's own point. A point used sets the parameter, which the distance follows, and the
// other axis' entry, as one step. An axis whose parameter is gone goes back to an element and
// says so.
TEST_F(MapPageTest, MapsAParameter) {
    addFlatCurved(*window);
    window->document.setParameters({{"L", "100", ""}});
    window->document.setEntryText(window->cavity.elementList[1].ID, EntryField::entry1, QStringLiteral("=L"));
    auto* xElement = child<QComboBox>("map_xElement");
    EXPECT_EQ(xElement->itemText(xElement->count() - 1), "L");
    EXPECT_EQ(child<QComboBox>("map_element")->count(), 3);

    setAxis("x", 1, "50", "250", "5");
    setAxis("y", 2, "100", "400", "4");
    xElement->setCurrentText(QStringLiteral("L"));
    EXPECT_EQ(child<QComboBox>("map_xEntry")->count(), 0);
    child<QPushButton>("button_calcMap")->click();
    const PlotSummary shown = page->canvas()->summary();
    ASSERT_TRUE(shown.map.has_value()) << message().toStdString();
    EXPECT_EQ(shown.xLabel, "Variation of L");
    EXPECT_EQ(shown.map->current, QPointF(100.0, 200.0));
    for (const auto& [L, R] :
         {std::pair{50.0, 100.0}, std::pair{50.0, 300.0}, std::pair{150.0, 300.0}, std::pair{250.0, 300.0}}) {
        const auto point = page->canvas()->mapPointAt(QPointF(L, R));
        ASSERT_TRUE(point.has_value());
        const double m = 2 * (1 - L / R) - 1;
        EXPECT_NEAR(point->value, 1 - m * m, 1e-12) << L << " " << R;
    }

    const int steps = window->undoStack->count();
    QWidget* plot = page->canvas()->findChild<QWidget*>();
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, page->canvas()->pixelOf(QPointF(150.0, 300.0)));
    EXPECT_EQ(window->document.parameters().front().text, "150.0");
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "=L");
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "300.0");
    EXPECT_EQ(window->cavity.elementList[1].entry1, 150.0);
    EXPECT_EQ(window->undoStack->count(), steps + 1);
    EXPECT_EQ(window->undoStack->undoText(), "Use map point");
    window->undoStack->undo();
    EXPECT_EQ(window->document.parameters().front().text, "100");
    EXPECT_EQ(window->elementRow(1)->peekEntry("entry1"), 100.0);
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "200");

    window->document.setParameters({{"length", "100", ""}});
    EXPECT_EQ(xElement->currentText(), "0 Flat Mirror");
    EXPECT_TRUE(message().contains("L")) << message().toStdString();
}

// A map belongs to the cavity it was made for. Once an entry off its axes or the wavelength
// changed, writing a point asks first, naming the changes; the answer decides. The entries on
// its axes are the points' to write: one point after another asks nothing.
TEST_F(MapPageTest, AsksBeforeWritingAPointOfAnEditedCavity) {
    addFlatCurved(*window);
    setAxis("x", 1, "50", "250", "5");
    setAxis("y", 2, "100", "400", "4");
    child<QPushButton>("button_calcMap")->click();
    ASSERT_TRUE(page->canvas()->summary().map.has_value()) << message().toStdString();
    QStringList asked;
    bool answer = false;
    window->askUseAnyway = [&](const QString& question) {
        asked << question;
        return answer;
    };
    QWidget* plot = page->canvas()->findChild<QWidget*>();
    const auto clickPoint = [&](QPointF at) {
        window->tabWidget_plots->setCurrentWidget(page);
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, page->canvas()->pixelOf(at));
    };
    const auto length = [this] { return window->elementRow(1)->peekEntry("entry1"); };

    clickPoint({150.0, 300.0});
    clickPoint({100.0, 200.0});
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(length(), 100.0);

    typeInto(window->elementRow(2)->entry2, "12");
    typeInto(window->wlBox, "800");
    QTest::keyClick(window->wlBox, Qt::Key_Return);
    const int steps = window->undoStack->count();
    clickPoint({150.0, 300.0});
    EXPECT_EQ(asked, QStringList{"The cavity has changed since this map: element 2 angle of incidence, "
                                 "wavelength. Use the point anyway?"});
    EXPECT_EQ(window->undoStack->count(), steps);
    EXPECT_EQ(length(), 100.0);
    answer = true;
    clickPoint({150.0, 300.0});
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(length(), 150.0);
}

// A map of 200 by 7 values: the readout and a click give X and Y as far as the grid resolves
// them (steps of 0.5025 and 33.3: to 0.01 and to 1), the value to four digits; the focus stays on
// the button that calculated the map.
TEST_F(MapPageTest, PointsAreGivenAsFarAsTheGridResolvesThem) {
    addFlatCurved(*window);
    setAxis("x", 1, "50", "150", "200");
    setAxis("y", 2, "200", "400", "7");
    auto* calculate = child<QPushButton>("button_calcMap");
    calculate->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), calculate);
    calculate->click();
    ASSERT_TRUE(page->canvas()->summary().map.has_value()) << message().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), calculate);
    QApplication::processEvents(); // the axes make room for the colour bar

    // Grid point 150 of X is 125.3768844 mm, point 2 of Y 266.6666667 mm; with g = 1 - x / y
    // the stability 1 - (2 g - 1)^2 is 0.996439.
    const QPoint pixel = page->canvas()->pixelOf(QPointF(125.3768844, 266.6666667));
    QWidget* plot = page->canvas()->findChild<QWidget*>();
    QTest::mouseMove(plot, pixel);
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>("label_mapReadout")->text(), "X = 125.38   Y = 267.0   value = 0.9964");
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pixel);
    EXPECT_EQ(window->elementRow(1)->entry1->text(), "125.38");
    EXPECT_EQ(window->elementRow(2)->entry1->text(), "267.0");
    EXPECT_EQ(window->cavity.elementList[1].entry1, 125.38);
}

} // namespace
} // namespace orlenz
