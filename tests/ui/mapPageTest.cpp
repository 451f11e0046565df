// The Map page: the drawing of a map, its boundary, readout and CSV, and maps of a cavity built
// in the real window, with a chosen point put into the cavity.

#include "ui/map/mapPage.h"
#include "cavityBuilding.h"
#include "common/numberText.h"
#include "ui/plots/mapContour.h"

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

} // namespace
} // namespace orlenz
