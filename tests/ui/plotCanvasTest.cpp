// Widget tests of the plot canvas and its navigation toolbar, on the offscreen platform.

#include "ui/plots/plotCanvas.h"
#include "common/numberText.h"
#include "fullFileSystem.h"
#include "optics/physics.h"
#include "ui/plots/plotToolbar.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using orlenz::CavityPlot;
using orlenz::CrossSectionPlot;
using orlenz::PlotAxes;
using orlenz::PlotCanvas;
using orlenz::PlotElement;
using orlenz::PlotLabelInfo;
using orlenz::PlotMarkerInfo;
using orlenz::PlotSummary;
using orlenz::PlotToolbar;
using orlenz::PlotTrace;
using orlenz::PlotWaistInfo;
using orlenz::SweepPlot;
using Segments = orlenz::PlotSegments;

namespace {

// Draws cavities, sweeps and cross-sections into a PlotCanvas and checks the PlotSummary it gives
// back, the files it writes and the signals it sends. The canvas is rebuilt and shown for each
// fixture test; the cursor fixture adds a drawn cavity with a readout, the toolbar fixture a
// toolbar that acts on the same canvas. Curves, limits and label anchors can be read straight
// after a drawing call, but the redraw itself waits for the event loop, so tests that look at
// pixel rectangles or at which names were drawn wait for it first. Mouse input is synthetic and
// goes directly to the widget inside the canvas.
const QString micro = QString::fromUtf8("\u00B5");
const QString zLabel = "z (mm)";
const QString wLabel = "w (" + micro + "m)";
const QColor green("#008000");
const QColor blue("#0000FF");

// Waits for the redraw that a drawing call has requested.
void waitForRedraw(PlotCanvas& canvas) {
    // The spy is connected only after the drawing call, which works because that call merely
    // schedules the redraw. If the event loop has already run and the redraw is over, the wait
    // ends after 2 seconds and fails. The ASSERT leaves only this helper; the calling test goes
    // on.
    QSignalSpy redrawn(&canvas, &PlotCanvas::redrawn);
    ASSERT_TRUE(redrawn.wait(2000));
}

// The widget the canvas draws on, which receives the mouse.
QWidget* plotArea(PlotCanvas& canvas) {
    // Without a name findChild gives the first child widget it meets, so this depends on the
    // drawing widget coming first in the canvas. It gives null when the canvas has no child
    // widget.
    return canvas.findChild<QWidget*>();
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // `buttons` is the state after the event, as Qt defines it: the left button for a press or a
    // dragged move, none for a release or a plain move. The button that caused the event is passed
    // as the left one throughout. sendEvent delivers before it returns, so the event can live on
    // the stack.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, QPoint from, QPoint to) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The pointer travels in four moves, as a real drag would: 60 pixels to the right pass through
    // 15, 30, 45 and 60. The last move already reaches `to`, so the release adds no distance.
    for (int step = 1; step <= 4; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A cavity drawing of the two planes' segments, without markers.
CavityPlot cavityOf(const Segments& zTan, const Segments& wTan, const Segments& zSag, const Segments& wSag,
                    const PlotAxes& axes = {}) {
    // The order of the two traces fixes the plane: the first is tangential, the second sagittal. A
    // plane may be left out by passing empty lists, and axes that are not given keep their
    // automatic limits.
    CavityPlot plot;
    plot.beam = {PlotTrace{zTan, wTan}, PlotTrace{zSag, wSag}};
    plot.axes = axes;
    return plot;
}

// Sets the four limits only. The labels stay unset, so the canvas keeps the ones it has. Inside
// FiveElementCavity the member `limits` hides this function.
PlotAxes limits(double xMin, double xMax, double yMin, double yMax) {
    PlotAxes axes;
    axes.xMin = xMin;
    axes.xMax = xMax;
    axes.yMin = yMin;
    axes.yMax = yMax;
    return axes;
}

// Two crossing lines from 0 to 1.
const SweepPlot crossingLines{{0, 1}, {0, 1}, {1, 0}, {}};

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of stopping the test.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A cavity "Flat Mirror", "Distance" 100 mm, "Block" 10 mm, "Distance" 100 mm, "Curved Mirror":
// three segments per plane with 100 points each. Tangential radii run from 300 to 400 µm and
// sagittal ones from 250 to 350 µm, so the automatic y axis, with its margin of 5% of the
// 150 µm span, runs from 242.5 to 407.5, and the x axis from -10.5 to 220.5.
struct FiveElementCavity {
    Segments zTan, wTan, zSag, wSag;
    // Where each element ends, index for index with `names`. The block ends at 110 and starts at
    // the marker before it, 100, which is where its name's centre at 105 comes from. The last two
    // are equal because a mirror has no length: the second distance and the curved mirror both end
    // at 210.
    std::vector<double> limits{0, 100, 110, 210, 210};
    QStringList names{"Flat Mirror", "", "Block", "", "Curved Mirror"};

    FiveElementCavity() {
        const double starts[] = {0, 100, 110};
        const double ends[] = {100, 110, 210};
        for (int i = 0; i < 3; ++i) {
            // Both planes share the positions, and each radius grows linearly by 100 µm over the
            // whole 210 mm. The tangential segments therefore run 300 to 347.6, 347.6 to 352.4 and
            // 352.4 to 400, each starting where the one before ended.
            const auto z = orlenz::linspace(starts[i], ends[i], 100);
            zTan.push_back(z);
            zSag.push_back(z);
            wTan.push_back(orlenz::linspace(300 + 100 * starts[i] / 210, 300 + 100 * ends[i] / 210, 100));
            wSag.push_back(orlenz::linspace(250 + 100 * starts[i] / 210, 250 + 100 * ends[i] / 210, 100));
        }
    }

    CavityPlot beam() const { return cavityOf(zTan, wTan, zSag, wSag); }

    CavityPlot withMarkers() const {
        CavityPlot plot = beam();
        // The loop is bounded by `limits` alone, so `names` must have at least as many entries.
        // Empty names are passed on too, since such elements still get a line.
        for (std::size_t i = 0; i < limits.size(); ++i)
            plot.elements.push_back({limits[i], names[static_cast<int>(i)]});
        return plot;
    }

    // Tests call this on a temporary that is gone before the deferred redraw, so the canvas must
    // not hold references into the drawing it was handed.
    void draw(PlotCanvas& canvas) const { canvas.plotCavity(withMarkers()); }
};

// Gives the first label with exactly this text, or null. The pointer leads into `shown`, so that
// summary has to be a named object that outlives it, not the temporary returned by summary().
const PlotLabelInfo* findLabel(const PlotSummary& shown, const QString& text) {
    for (const PlotLabelInfo& label : shown.labels)
        if (label.text == text)
            return &label;
    return nullptr;
}

class PlotCanvasTest : public ::testing::Test {
protected:
    // The fixed size is the basis of every pixel measure in the tests that do not resize. Waiting
    // for exposure makes sure the window is really shown before a test counts redraws or sends
    // mouse events.
    void SetUp() override {
        canvas.resize(600, 450);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    PlotCanvas canvas{zLabel, wLabel};
};

TEST_F(PlotCanvasTest, ANewCanvasShowsItsLabelsAnEmptyTitleADashedGridAndYFromZero) {
    // Read before any drawing call, so these are the values of the constructor. The title is only
    // the beginning of the wavelength text, as no wavelength has been drawn yet.
    const PlotSummary shown = canvas.summary();
    EXPECT_EQ(shown.xLabel, zLabel);
    EXPECT_EQ(shown.yLabel, wLabel);
    EXPECT_EQ(shown.title, QString::fromUtf8("\u03BB = "));
    EXPECT_TRUE(shown.dashedGrid);
    EXPECT_EQ(shown.yMin, 0.0);
    EXPECT_TRUE(shown.curves.empty());
    EXPECT_FALSE(shown.legendVisible);
    EXPECT_EQ(canvas.sizeHint(), QSize(500, 400));
}

TEST_F(PlotCanvasTest, PlotInitDrawsAtOnceWhilePlotDataAndMarkersWaitForOneRedraw) {
    // Connected after SetUp has shown the window, so the redraws of the first exposure are not
    // counted. The count then goes 1 for plot_init, stays 1 while a cavity and a sweep are
    // requested, and reaches 2 once the event loop runs: two requests share one redraw.
    QSignalSpy redrawn(&canvas, &PlotCanvas::redrawn);
    canvas.plot_init("a", "b");
    EXPECT_EQ(redrawn.count(), 1);

    FiveElementCavity().draw(canvas);
    canvas.plotSweep(crossingLines);
    EXPECT_EQ(redrawn.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(redrawn.count(), 2);
}

TEST_F(PlotCanvasTest, ACavityIsDrawnAsOneLinePerSegmentWithOneLegendEntryPerPlane) {
    const FiveElementCavity cavity;
    canvas.plotCavity(cavity.beam());
    const PlotSummary shown = canvas.summary();

    ASSERT_EQ(shown.curves.size(), 6u);
    // Curves come plane by plane: 0 to 2 are the tangential segments and 3 to 5 the sagittal ones,
    // so curve 4 is sagittal segment 1. The points are compared exactly, which also rules out any
    // thinning or rounding of the data that the summary reports.
    for (size_t i = 0; i < 6; ++i) {
        const bool tangential = i < 3;
        EXPECT_EQ(shown.curves[i].name, tangential ? "Tangential" : "Sagittal");
        EXPECT_EQ(shown.curves[i].color, tangential ? green : blue);
        EXPECT_EQ(shown.curves[i].x, tangential ? cavity.zTan[i % 3] : cavity.zSag[i % 3]);
        EXPECT_EQ(shown.curves[i].y, tangential ? cavity.wTan[i % 3] : cavity.wSag[i % 3]);
    }
    ASSERT_EQ(shown.legend.size(), 2u);
    EXPECT_EQ(shown.legend[0].name, "Tangential");
    EXPECT_EQ(shown.legend[0].color, green);
    EXPECT_EQ(shown.legend[1].name, "Sagittal");
    EXPECT_EQ(shown.legend[1].color, blue);
    EXPECT_TRUE(shown.legendVisible);
    EXPECT_EQ(shown.legendAlignment, Qt::AlignTop | Qt::AlignLeft);
    EXPECT_NEAR(shown.xMin, -10.5, 1e-9);
    EXPECT_NEAR(shown.xMax, 220.5, 1e-9);
    EXPECT_NEAR(shown.yMin, 242.5, 1e-9);
    EXPECT_NEAR(shown.yMax, 407.5, 1e-9);
    EXPECT_EQ(shown.xLabel, zLabel);
    EXPECT_EQ(shown.yLabel, wLabel);
}

// However the segments are drawn (many of them, out of order, an empty one among them), each
// one reads back as a line of its own with exactly its points, and the axes fit them all.
TEST_F(PlotCanvasTest, EverySegmentOfACavityReadsBackAsItWasGiven) {
    Segments many(150);
    Segments manyRadii(150);
    // Segment i covers 10i to 10i + 9.9 mm, with radii alternating between 100 + i and 101 + i.
    // The last one, i = 149, ends at 1499.9 mm and reaches 250 µm, the limits named in the first
    // shape below.
    for (std::size_t i = 0; i < many.size(); ++i)
        for (int k = 0; k < 100; ++k) {
            many[i].push_back(10.0 * static_cast<double>(i) + k / 10.0);
            manyRadii[i].push_back(100.0 + static_cast<double>(i) + k % 2);
        }
    struct Shape {
        const char* name;
        Segments z;
        Segments w;
        double zMin, zMax, wMin, wMax;
    };
    const Shape shapes[] = {
        {"150 segments of 100 points", many, manyRadii, 0.0, 1499.9, 100.0, 250.0},
        {"a segment behind the one before", {{0, 5}, {3, 4}}, {{10, 20}, {30, 40}}, 0, 5, 10, 40},
        {"an empty segment", {{0, 1}, {}, {1, 2}}, {{10, 11}, {}, {12, 13}}, 0, 2, 10, 13},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        canvas.plotCavity(cavityOf(shape.z, shape.w, shape.z, shape.w));
        const PlotSummary shown = canvas.summary();
        const std::size_t count = shape.z.size();
        ASSERT_EQ(shown.curves.size(), 2 * count);
        // The same segments are passed for both planes, so index i and i + count must read back
        // alike. The empty segment keeps its place: three segments give six curves, not four.
        for (std::size_t i = 0; i < 2 * count; ++i) {
            EXPECT_EQ(shown.curves[i].name, i < count ? "Tangential" : "Sagittal");
            EXPECT_EQ(shown.curves[i].x, shape.z[i % count]);
            EXPECT_EQ(shown.curves[i].y, shape.w[i % count]);
        }
        ASSERT_EQ(shown.legend.size(), 2u);
        // The automatic margin is 5% of the span on each side. For the second shape that is 0.25
        // mm and 1.5 µm, giving axes from -0.25 to 5.25 and from 8.5 to 41.5. Its later segment
        // lies inside the first, so limits taken from the last segment alone would fail here.
        const double zPad = 0.05 * (shape.zMax - shape.zMin);
        const double wPad = 0.05 * (shape.wMax - shape.wMin);
        EXPECT_NEAR(shown.xMin, shape.zMin - zPad, 1e-9);
        EXPECT_NEAR(shown.xMax, shape.zMax + zPad, 1e-9);
        EXPECT_NEAR(shown.yMin, shape.wMin - wPad, 1e-6);
        EXPECT_NEAR(shown.yMax, shape.wMax + wPad, 1e-6);
    }
}

TEST_F(PlotCanvasTest, ACavityWithoutSegmentsIsOnePointAtTheOriginPerPlane) {
    // With no segments at all each plane still gets one curve, so the legend keeps both entries. A
    // single point has no span to take 5% of, yet the x axis must keep some width on either side
    // of zero.
    canvas.plotCavity({});
    const PlotSummary shown = canvas.summary();
    ASSERT_EQ(shown.curves.size(), 2u);
    EXPECT_EQ(shown.curves[0].color, green);
    EXPECT_EQ(shown.curves[1].color, blue);
    for (const auto& curve : shown.curves) {
        EXPECT_EQ(curve.x, std::vector<double>{0.0});
        EXPECT_EQ(curve.y, std::vector<double>{0.0});
    }
    EXPECT_EQ(shown.legend.size(), 2u);
    EXPECT_LT(shown.xMin, 0.0);
    EXPECT_GT(shown.xMax, 0.0);
}

TEST_F(PlotCanvasTest, MarkersAndNamesOfAMirrorBlockMirrorCavity) {
    FiveElementCavity().draw(canvas);
    waitForRedraw(canvas);
    const PlotSummary shown = canvas.summary();

    ASSERT_EQ(shown.markers.size(), 5u);
    const double positions[] = {0, 100, 110, 210, 210};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shown.markers[i].x, positions[i]);
        EXPECT_EQ(shown.markers[i].color.name(), "#ffa500");
        EXPECT_NEAR(shown.markers[i].color.alphaF(), 0.7, 0.01);
        EXPECT_DOUBLE_EQ(shown.markers[i].width, 0.7);
    }
    ASSERT_EQ(shown.labels.size(), 3u); // the distances have no name
    // Three names at this size leave each other enough room, so none may be dropped. Whether a
    // name is drawn is settled during the redraw, hence the wait above.
    for (const PlotLabelInfo& label : shown.labels)
        EXPECT_TRUE(label.drawn) << label.text.toStdString();

    // Mirrors: upright, plain, the text's right edge on the line, its bottom 5 µm above the axis.
    for (const auto& [name, position] :
         {std::pair<QString, double>{"Flat Mirror", 0}, {"Curved Mirror", 210}}) {
        SCOPED_TRACE(name.toStdString());
        const PlotLabelInfo* mirror = findLabel(shown, name);
        ASSERT_NE(mirror, nullptr);
        EXPECT_DOUBLE_EQ(mirror->anchor.x(), position);
        // The automatic y axis starts at 242.5, and mirror names stand 5 µm above it. The pixel
        // checks below allow one pixel for rounding.
        EXPECT_DOUBLE_EQ(mirror->anchor.y(), 247.5);
        EXPECT_EQ(mirror->rotation, 90.0);
        EXPECT_EQ(mirror->textColor, QColor(Qt::black));
        EXPECT_EQ(mirror->boxColor.alpha(), 0);
        EXPECT_NEAR(mirror->pixelRect.right(), mirror->anchorPixel.x(), 1.0);
        EXPECT_NEAR(mirror->pixelRect.bottom(), mirror->anchorPixel.y(), 1.0);
        EXPECT_GT(mirror->pixelRect.height(), mirror->pixelRect.width()); // reads upwards
    }

    // The block: level, white on a dark box, centred over its stretch, hanging from 5 µm below the top.
    const PlotLabelInfo* block = findLabel(shown, "Block");
    ASSERT_NE(block, nullptr);
    EXPECT_DOUBLE_EQ(block->anchor.x(), 105.0);
    EXPECT_DOUBLE_EQ(block->anchor.y(), 402.5);
    EXPECT_EQ(block->rotation, 0.0);
    EXPECT_EQ(block->textColor, QColor(Qt::white));
    EXPECT_EQ(block->boxColor.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(block->boxColor.alphaF(), 0.65, 0.01);
    EXPECT_EQ(block->edgeColor.alpha(), 0);
    EXPECT_NEAR(block->pixelRect.center().x(), block->anchorPixel.x(), 1.0);
    EXPECT_NEAR(block->pixelRect.top(), block->anchorPixel.y(), 1.0);
    EXPECT_GT(block->pixelRect.width(), block->pixelRect.height());
}

// The placement rules for each kind of name, after a marker at 50 mm. The y axis runs from
// 0 to 1000, so names at the bottom stand at 5 and names at the top at 995.
TEST_F(PlotCanvasTest, NamesArePlacedByWhatTheyContain) {
    enum Look { Plain, DarkBox, LightBox };
    // Names in a box are centred between their own position and the marker before it: the block at
    // 90 after 50 stands at 70, the Brewster elements at 80 stand at 65. The two cases at 50 lie
    // on the previous marker, so their centre is 50 as well. Lenses and mirrors ignore the
    // previous marker and stay on their own line at 80.
    const struct {
        QString name;
        double position;
        double anchorX;
        double anchorY;
        double rotation;
        Look look;
    } cases[] = {
        {"Thin Lens", 80, 80, 5, 90, Plain},
        {"Curved Mirror", 80, 80, 5, 90, Plain},
        {"Block", 90, 70, 995, 0, DarkBox},
        {"Brewster Plate", 80, 65, 995, 90, LightBox},
        {"Brewster Crystal", 80, 65, 995, 90, LightBox},
        {"Flat Interface", 50, 50, 995, 90, LightBox},
        {"Custom Element", 50, 50, 995, 90, LightBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        CavityPlot plot = cavityOf({{0, 100}}, {{0, 1000}}, {}, {}, limits(0.0, 100.0, 0.0, 1000.0));
        plot.elements = {{50, ""}, {c.position, c.name}};
        canvas.plotCavity(plot);
        const PlotSummary shown = canvas.summary();
        // The unnamed element at 50 only supplies the marker to centre on; it must not add a label
        // of its own.
        ASSERT_EQ(shown.labels.size(), 1u);
        const PlotLabelInfo& label = shown.labels[0];
        EXPECT_DOUBLE_EQ(label.anchor.x(), c.anchorX);
        EXPECT_DOUBLE_EQ(label.anchor.y(), c.anchorY);
        EXPECT_EQ(label.rotation, c.rotation);
        EXPECT_EQ(label.textColor, QColor(c.look == DarkBox ? Qt::white : Qt::black));
        switch (c.look) {
        case Plain:
            EXPECT_EQ(label.boxColor.alpha(), 0);
            EXPECT_EQ(label.edgeColor.alpha(), 0);
            break;
        case DarkBox:
            EXPECT_EQ(label.boxColor.rgb(), QColor(Qt::black).rgb());
            EXPECT_NEAR(label.boxColor.alphaF(), 0.65, 0.01);
            EXPECT_EQ(label.edgeColor.alpha(), 0);
            break;
        case LightBox:
            EXPECT_EQ(label.boxColor.rgb(), QColor(Qt::white).rgb());
            EXPECT_NEAR(label.boxColor.alphaF(), 0.65, 0.01);
            EXPECT_EQ(label.edgeColor.rgb(), QColor(Qt::black).rgb());
            EXPECT_DOUBLE_EQ(label.edgeWidth, 0.5);
            break;
        }
    }
}

TEST_F(PlotCanvasTest, TheFirstCentredNameStandsOnItsOwnLineAndEmptyNamesOnlyGetALine) {
    // The markers of a traced beam, whose limits end before its names.
    orlenz::BeamTrace markers;
    // Three positions against four names: pairing stops at the shorter list, so "Flat Mirror" gets
    // neither line nor label. The empty name at 60 gets a line but no label, which leaves two
    // labels for three markers.
    markers.limits = {40, 60, 80};
    markers.names = {"Brewster Plate", "", "Thin Lens", "Flat Mirror"};
    CavityPlot plot = orlenz::cavityPlotOf({markers, orlenz::BeamTrace{}});
    plot.axes = limits(0.0, 100.0, 0.0, 1000.0);
    canvas.plotCavity(plot);
    const PlotSummary shown = canvas.summary();
    EXPECT_EQ(shown.markers.size(), 3u); // as far as the shorter list reaches
    ASSERT_EQ(shown.labels.size(), 2u);
    // A Brewster plate is normally centred between its line and the one before. Here no line comes
    // before it, so the name stays on its own position.
    EXPECT_DOUBLE_EQ(shown.labels[0].anchor.x(), 40.0);
    EXPECT_EQ(shown.labels[1].text, "Thin Lens");
}

// Names that would cover a name drawn before them are left out; where they all fit, as in a
// narrower view of the same names, all are drawn.
TEST_F(PlotCanvasTest, NamesThatWouldCoverOthersAreLeftOut) {
    // One element every 5 mm from 0 to 1000, alternating between names at the top and names at the
    // bottom of the plot. Neighbours in the list therefore stand at different heights, and a name
    // competes mainly with those two places away.
    std::vector<PlotElement> elements;
    for (int k = 0; k <= 200; ++k)
        elements.push_back({5.0 * k, k % 2 ? "Thin Lens" : "Brewster Plate"});
    for (const double shownUpTo : {1000.0, 50.0}) {
        SCOPED_TRACE(shownUpTo);
        CavityPlot plot = cavityOf({{0, 1000}}, {{0, 1000}}, {}, {}, limits(0.0, shownUpTo, 0.0, 1000.0));
        plot.elements = elements;
        canvas.plotCavity(plot);
        waitForRedraw(canvas);
        const PlotSummary shown = canvas.summary();
        ASSERT_EQ(shown.labels.size(), 201u);
        EXPECT_EQ(shown.markers.size(), 201u);
        std::vector<QRectF> drawn;
        for (const PlotLabelInfo& label : shown.labels) {
            // Names take their room in list order, so each one is checked only against those
            // already drawn. `drawn` must be extended after the check, or a name would collide
            // with itself.
            const bool covers = std::any_of(drawn.begin(), drawn.end(), [&label](const QRectF& other) {
                return other.intersects(label.pixelRect);
            });
            // Only the upper limit needs checking, as no anchor lies below 0, where both views
            // begin.
            const bool inView = label.anchor.x() <= shownUpTo;
            // Over 1000 mm the lines are thinned, and only names of lines drawn stand (see below).
            if (shownUpTo == 50.0) {
                EXPECT_EQ(label.drawn, inView && !covers) << label.anchor.x();
            } else if (label.drawn) {
                EXPECT_TRUE(inView && !covers) << label.anchor.x();
            }
            if (label.drawn)
                drawn.push_back(label.pixelRect);
        }
        // In the view up to 50 mm the elements 0 to 10 have their names inside: lenses on their
        // lines at 5, 15 and so on up to 45, plates at 0 and then centred at 7.5, 17.5 up to 47.5.
        // The next lens, at 55, is already outside, which leaves 11.
        if (shownUpTo == 50.0)
            EXPECT_EQ(drawn.size(), 11u); // every name from 0 to 50 mm
        else
            EXPECT_LT(drawn.size(), 100u);
    }
}

TEST_F(PlotCanvasTest, ANewDrawingRemovesTheMarkersOfTheLastOne) {
    FiveElementCavity().draw(canvas);
    // The same beam without elements: the lines and names must go, and the six curves must replace
    // the earlier six instead of adding to them.
    canvas.plotCavity(FiveElementCavity().beam());
    const PlotSummary shown = canvas.summary();
    EXPECT_TRUE(shown.markers.empty());
    EXPECT_TRUE(shown.labels.empty());
    EXPECT_EQ(shown.curves.size(), 6u);
}

// The title shows wl_mm * 1000000.0 by the shortest round-trip text; the references are
// Python's repr of the same products.
TEST_F(PlotCanvasTest, TheTitleShowsTheWavelengthInNanometres) {
    const struct {
        double wl_mm;
        const char* title;
    } cases[] = {
        {0.001, "\u03BB = 1000.0 nm"},
        {0.001064, "\u03BB = 1064.0 nm"},
        {1.93 / 1000000.0, "\u03BB = 1.9299999999999997 nm"}, // typed as 1.93 nm
        {489 / 1000000.0, "\u03BB = 488.99999999999994 nm"},
    };
    for (const auto& c : cases) {
        canvas.setWavelength(c.wl_mm);
        EXPECT_EQ(canvas.summary().title, QString::fromUtf8("\u03BB = ")); // only the next drawing shows it
        canvas.plotSweep(crossingLines);
        EXPECT_EQ(canvas.summary().title, QString::fromUtf8(c.title));
        // plot_init takes the title back to its bare beginning. Without it the next pass would
        // still find the last wavelength there, and its first check would fail.
        canvas.plot_init(zLabel, wLabel);
    }
}

TEST_F(PlotCanvasTest, LabelsCarryOverUnlessNewOnesAreGiven) {
    PlotCanvas stability("Variation of element X (mm)", "Stability (norm.)");
    const orlenz::PlotPoints x{1, 2, 3};
    SweepPlot sweep{x, {0.2, 0.5, 0.9}, {0.1, 0.4, 0.6}, {}};
    // Only the x label is given; the y label stays the one from the constructor. The x axis gets
    // its automatic margin, 5% of the span from 1 to 3, so it runs from 0.9 to 3.1.
    sweep.axes.xLabel = "Variation of element 2 (mm)";
    sweep.axes.yMin = 0.0;
    sweep.axes.yMax = 1.0;
    stability.plotSweep(sweep);
    PlotSummary shown = stability.summary();
    EXPECT_EQ(shown.xLabel, "Variation of element 2 (mm)");
    EXPECT_EQ(shown.yLabel, "Stability (norm.)");
    EXPECT_EQ(shown.yMin, 0.0);
    EXPECT_EQ(shown.yMax, 1.0);
    EXPECT_NEAR(shown.xMin, 0.9, 1e-12);
    EXPECT_NEAR(shown.xMax, 3.1, 1e-12);
    ASSERT_EQ(shown.curves.size(), 2u);
    EXPECT_EQ(shown.legend.size(), 2u);

    // A drawing without labels keeps the label of the last drawing, not the one the canvas was
    // built with.
    stability.plotSweep({x, x, x, {}});
    EXPECT_EQ(stability.summary().xLabel, "Variation of element 2 (mm)");
    SweepPlot relabelled{x, x, x, {}};
    relabelled.axes.xLabel = "Variation of element 3 (mm)";
    // An empty label that is set differs from one that is not set: this one replaces the old text
    // by nothing, while an unset one would leave it standing.
    relabelled.axes.yLabel = QString();
    stability.plotSweep(relabelled);
    shown = stability.summary();
    EXPECT_EQ(shown.xLabel, "Variation of element 3 (mm)");
    EXPECT_EQ(shown.yLabel, "");
}

TEST_F(PlotCanvasTest, PointsThatAreNotFiniteDoNotStretchTheAxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The finite values of both curves run from 100 to 200, and 5% of that span gives 95 to 205. A
    // NaN or infinity that took part in the search for the limits would leave no usable axis.
    canvas.plotSweep({{0, 1, 2, 3}, {100, nan, 200, inf}, {150, 150, nan, 150}, {}});
    const PlotSummary shown = canvas.summary();
    EXPECT_NEAR(shown.yMin, 95.0, 1e-9);
    EXPECT_NEAR(shown.yMax, 205.0, 1e-9);
}

// The cross-section: semi-axes equal to the radii, tangential along x, sagittal along y, and
// axes of equal scale that still show the asked-for square from -330 to 330 µm.
TEST_F(PlotCanvasTest, TheCrossSectionIsAnEllipseOfTheRadiiOnEqualAxes) {
    PlotCanvas section("Tangential (" + micro + "m)", "Sagittal (" + micro + "m)");
    for (const QSize size : {QSize(800, 300), QSize(300, 700)}) {
        SCOPED_TRACE(size.width());
        section.resize(size);
        section.show();
        // Drawn anew for each size on the same canvas, so the second pass also shows that nothing
        // of the first shape's widening is left in the limits.
        section.plotCrossSection({QPointF(0, 0), 300.0, 150.0, limits(-330.0, 330.0, -330.0, 330.0)});
        waitForRedraw(section);
        const PlotSummary shown = section.summary();
        ASSERT_TRUE(shown.ellipse.has_value());
        EXPECT_EQ(shown.ellipse->centre, QPointF(0, 0));
        EXPECT_DOUBLE_EQ(shown.ellipse->semiAxisX, 300.0);
        EXPECT_DOUBLE_EQ(shown.ellipse->semiAxisY, 150.0);
        EXPECT_FALSE(shown.ellipse->outlined);
        EXPECT_TRUE(shown.curves.empty());
        EXPECT_FALSE(shown.legendVisible);
        EXPECT_TRUE(shown.equalAspect);
        EXPECT_NEAR(shown.xPixelsPerUnit, shown.yPixelsPerUnit, 1e-9);
        EXPECT_LE(shown.xMin, -330.0 + 1e-9);
        EXPECT_GE(shown.xMax, 330.0 - 1e-9);
        EXPECT_LE(shown.yMin, -330.0 + 1e-9);
        EXPECT_GE(shown.yMax, 330.0 - 1e-9);
        // One axis is widened, the other shows exactly the asked-for range.
        EXPECT_TRUE(std::abs(shown.xMax - 330.0) < 1e-9 || std::abs(shown.yMax - 330.0) < 1e-9);
        EXPECT_EQ(section.summary().xLabel, "Tangential (" + micro + "m)");
    }
}

// A circle of radius 200 asks for -220..220 on both axes (the automatic 5% margin); each shape
// of the widget widens only the longer axis, and a widening does not outlive its shape.
TEST_F(PlotCanvasTest, AnEqualAspectFollowsTheShapeOfTheWidget) {
    canvas.plotCrossSection({QPointF(0, 0), 200.0, 200.0, {}});
    waitForRedraw(canvas);
    for (const QSize size : {QSize(900, 300), QSize(300, 900)}) {
        SCOPED_TRACE(size.width());
        canvas.resize(size); // a visible canvas redraws at once on a resize
        const PlotSummary shown = canvas.summary();
        const bool wide = size.width() > size.height();
        EXPECT_NEAR(shown.xPixelsPerUnit, shown.yPixelsPerUnit, 1e-9);
        // On the wide shape y keeps -220 and x is widened, on the tall one the reverse. The shapes
        // differ by a factor of three, so the widened axis goes well past -500. Were the widening
        // kept as the new limits, x would not come back to -220 in the second pass.
        EXPECT_NEAR(wide ? shown.yMin : shown.xMin, -220.0, 1e-9);
        EXPECT_LT(wide ? shown.xMin : shown.yMin, -500.0);
    }
}

TEST_F(PlotCanvasTest, ACrossSectionWithoutFiniteRadiiDrawsNoEllipse) {
    canvas.plotCrossSection({QPointF(0, 0), std::nan(""), 100.0, limits(-110.0, 110.0, -110.0, 110.0)});
    EXPECT_FALSE(canvas.summary().ellipse.has_value());
    // The redraw has to complete without an ellipse too; the summary check above does not run any
    // painting.
    waitForRedraw(canvas);
}

TEST_F(PlotCanvasTest, PanAndZoomMoveTheViewAndResetViewBringsItBack) {
    canvas.plotSweep({{0, 10}, {0, 10}, {10, 0}, limits(0.0, 10.0, 0.0, 10.0)});
    waitForRedraw(canvas);
    QWidget* area = plotArea(canvas);
    const QPoint centre = area->rect().center();

    canvas.setNavigation(PlotCanvas::Navigation::Pan);
    // Dragging the content 60 pixels to the right moves the view to the left by the same distance.
    // The lower limit, 0 before, becomes -60 divided by the pixels per unit, while the span stays
    // 10.
    drag(area, centre, centre + QPoint(60, 0));
    PlotSummary shown = canvas.summary();
    EXPECT_LT(shown.xMin, 0.0);
    EXPECT_NEAR(shown.xMax - shown.xMin, 10.0, 1e-9);
    EXPECT_NEAR(shown.xMin, -60 / shown.xPixelsPerUnit, 1e-6);

    canvas.setNavigation(PlotCanvas::Navigation::Zoom);
    // Marks a square of 80 by 80 pixels around the centre. On an area 400 pixels wide, a view
    // fitted to it would span 10 * 80 / 400 = 2 units, so the bound of 5 leaves room for the real
    // size of the plot area.
    drag(area, centre - QPoint(40, 40), centre + QPoint(40, 40));
    shown = canvas.summary();
    EXPECT_LT(shown.xMax - shown.xMin, 5.0);
    EXPECT_LT(shown.yMax - shown.yMin, 5.0);

    // Goes back to the limits of the drawing, not one step to the view before the zoom: the pan is
    // undone as well, and the limits are exact again.
    canvas.resetView();
    shown = canvas.summary();
    EXPECT_EQ(shown.xMin, 0.0);
    EXPECT_EQ(shown.xMax, 10.0);
    EXPECT_EQ(shown.yMin, 0.0);
    EXPECT_EQ(shown.yMax, 10.0);
}

// CSV: two columns per curve, numbered when names repeat, empty cells below shorter curves.
TEST_F(PlotCanvasTest, TheCsvExportHasTwoColumnsPerCurve) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cavity.csv");
    // The tangential plane has two segments, so its headers are numbered; the single sagittal one
    // stays plain. The first curve has three points and sets the number of rows. The others are
    // filled up with two empty cells per missing point, so the last row ends in four commas.
    canvas.plotCavity(cavityOf({{0, 0.5, 1e-5}, {2}}, {{300, 301.25, 302}, {250}}, {{0, 2}}, {{0.1, 1e20}}));
    ASSERT_TRUE(canvas.exportCsv(path));
    const QString t = "Tangential", s = "Sagittal";
    const QString expected = t + " 1: z (mm)," + t + " 1: " + wLabel + "," + t + " 2: z (mm)," + t +
                             " 2: " + wLabel + "," + s + ": z (mm)," + s + ": " + wLabel + "\n" +
                             "0.0,300.0,2.0,250.0,0.0,0.1\n"
                             "0.5,301.25,,,2.0,1e+20\n"
                             "1e-05,302.0,,,,\n";
    EXPECT_EQ(readFile(path), expected);
}

// Named segments: a position column where both planes share it, then the radius of each plane.
TEST_F(PlotCanvasTest, TheCsvExportNamesTheSegmentsOfACavity) {
    QTemporaryDir dir;
    const QString path = dir.filePath("named.csv");
    // In the first segment both planes have the positions 0 and 1, so one position column serves
    // both and the segment takes three columns. In the second they end at 3 and 2.5, so each plane
    // gets a position column and the segment takes four.
    CavityPlot named =
        cavityOf({{0, 1}, {1, 3}}, {{10, 11}, {11, 13}}, {{0, 1}, {1, 2.5}}, {{20, 21}, {21, 22}});
    named.segmentNames = QStringList{"1 Distance", "2 Brewster Crystal"};
    canvas.plotCavity(named);
    ASSERT_TRUE(canvas.exportCsv(path));
    EXPECT_EQ(readFile(path), "1 Distance: z (mm),1 Distance: w tangential (" + micro +
                                  "m),1 Distance: w sagittal (" + micro +
                                  "m),2 Brewster Crystal: z tangential (mm),2 Brewster Crystal: z sagittal "
                                  "(mm),2 Brewster Crystal: w tangential (" +
                                  micro +
                                  "m),2 Brewster Crystal: w "
                                  "sagittal (" +
                                  micro +
                                  "m)\n"
                                  "0.0,10.0,20.0,1.0,1.0,11.0,21.0\n"
                                  "1.0,11.0,21.0,3.0,2.5,13.0,22.0\n");

    // A new drawing forgets the names.
    canvas.plotCavity(cavityOf({{0, 1}}, {{10, 11}}, {{0, 1}}, {{20, 21}}));
    // Written over the first export at the same path. The header must be back to the names of the
    // planes, since this drawing carries no segment names.
    ASSERT_TRUE(canvas.exportCsv(path));
    EXPECT_TRUE(readFile(path).startsWith("Tangential: z (mm)"));
}

TEST_F(PlotCanvasTest, TheCsvExportOfACrossSectionAndOfQuotedLabels) {
    QTemporaryDir dir;
    const QString path = dir.filePath("section.csv");
    CrossSectionPlot section{QPointF(1.5, -2.0), 300.0, 150.0, {}};
    // A comma and quotes in the label force the quoting rule of CSV: the whole field is put in
    // quotes and each quote inside is doubled. The plain label c stays unquoted.
    section.axes.xLabel = "a, \"b\"";
    section.axes.yLabel = "c";
    canvas.plotCrossSection(section);
    ASSERT_TRUE(canvas.exportCsv(path));
    EXPECT_EQ(readFile(path), "\"Centre: a, \"\"b\"\"\",Centre: c,\"Semi-axis: a, \"\"b\"\"\",Semi-axis: c\n"
                              "1.5,-2.0,300.0,150.0\n");
}

TEST_F(PlotCanvasTest, NothingPlottedOrAnUnwritablePathExportsNothing) {
    QTemporaryDir dir;
    // Nothing has been drawn yet, so the export must refuse before it creates a file; the next
    // check makes sure no empty one is left. The later calls have data to write but name a folder
    // that does not exist, which is not created for them.
    EXPECT_FALSE(canvas.exportCsv(dir.filePath("empty.csv")));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.csv")));
    canvas.plotSweep(crossingLines);
    EXPECT_FALSE(canvas.exportCsv(dir.filePath("missing/folder/data.csv")));
    EXPECT_FALSE(canvas.saveImage(dir.filePath("missing/folder/plot.png")));
}

TEST_F(PlotCanvasTest, ImagesAreWrittenAsPngAtTwiceTheSizeOrAsPdf) {
    QTemporaryDir dir;
    FiveElementCavity().draw(canvas);
    ASSERT_TRUE(canvas.saveImage(dir.filePath("plot.png")));
    const QImage image(dir.filePath("plot.png"), "PNG");
    ASSERT_FALSE(image.isNull());
    // A canvas of 600 by 450 gives an image of 1200 by 900. The doubled resolution, 192 / 0.0254 =
    // 7559 dots per metre, goes with it, so the printed size stays that of 96 dots per inch.
    EXPECT_EQ(image.size(), canvas.size() * 2);
    EXPECT_EQ(image.dotsPerMeterX(), 7559); // 192 dots per inch
    // The capital suffix is on purpose: the format is chosen by the suffix without regard to case,
    // and the file must really begin as a PDF.
    ASSERT_TRUE(canvas.saveImage(dir.filePath("plot.PDF")));
    EXPECT_TRUE(readFile(dir.filePath("plot.PDF")).startsWith("%PDF"));
}

// An image that does not fit on the disk is not written at all: the old file stays as it was
// and nothing else is left behind.
TEST_F(PlotCanvasTest, AnImageThatDoesNotFitLeavesTheOldFile) {
    const orlenz::FullFileSystem disk("2m");
    // A machine on which this disk cannot be set up skips the test with the reason instead of
    // failing it.
    if (!disk.problem().empty())
        GTEST_SKIP() << disk.problem();
    for (const QString& name : {QStringLiteral("plot.png"), QStringLiteral("plot.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = disk.filePath(name);
        canvas.plotSweep(crossingLines);
        ASSERT_TRUE(canvas.saveImage(path));
        const QByteArray saved = orlenz::fileContent(path);

        disk.fill();
        // Another drawing than the one saved before, so that a partial or complete overwrite would
        // show in the comparison of the bytes.
        FiveElementCavity().draw(canvas);
        EXPECT_FALSE(canvas.saveImage(path));
        EXPECT_EQ(orlenz::fileContent(path), saved);
        // Exactly the old file may be there; a temporary file left by the failed save would appear
        // in this list.
        EXPECT_EQ(disk.files(), QStringList{name});
        // Prepares the disk for the second format, whose first save must succeed and whose check
        // expects its own file alone.
        disk.empty();
        QFile::remove(path);
    }
}

// Waist markers: a circle of the plane's colour with its text above (tangential) or below
// (sagittal); they are neither curves, element markers nor labels, and the next drawing drops them.
TEST_F(PlotCanvasTest, WaistMarkersStandApartFromCurvesMarkersAndLabels) {
    QTemporaryDir dir;
    const FiveElementCavity cavity;
    cavity.draw(canvas);
    ASSERT_TRUE(canvas.exportCsv(dir.filePath("before.csv")));
    CavityPlot withWaists = cavity.withMarkers();
    // Each waist is given by position, radius, plane (true for tangential) and text. The plane
    // decides the colour, green or blue, which the summary reports in its place.
    withWaists.waists = {{50, 320, true, "320.0 µm"}, {60, 270, false, "270.0 µm"}};
    canvas.plotCavity(withWaists);
    waitForRedraw(canvas);
    const PlotSummary shown = canvas.summary();
    ASSERT_EQ(shown.waists.size(), 2u);
    EXPECT_EQ(shown.waists[0].position, QPointF(50, 320));
    EXPECT_EQ(shown.waists[0].color, green);
    EXPECT_EQ(shown.waists[0].text, "320.0 µm");
    EXPECT_EQ(shown.waists[1].color, blue);
    EXPECT_TRUE(shown.waists[0].textDrawn && shown.waists[1].textDrawn);
    EXPECT_EQ(shown.curves.size(), 6u);
    EXPECT_EQ(shown.markers.size(), 5u);
    EXPECT_EQ(shown.labels.size(), 3u);
    ASSERT_TRUE(canvas.exportCsv(dir.filePath("after.csv")));
    // Waists must not reach the export, so the file is the same to the letter with and without
    // them.
    EXPECT_EQ(readFile(dir.filePath("after.csv")), readFile(dir.filePath("before.csv")));

    FiveElementCavity().draw(canvas);
    EXPECT_TRUE(canvas.summary().waists.empty());
}

// A lens guide of 10,000 elements, a lens every 5 mm with a waist of each plane between two: over
// its whole length the lines, circles and names are thinned to what the pixels tell apart, yet
// spread over all of it; zoomed in to 100 mm, every one is drawn again.
TEST_F(PlotCanvasTest, ALongCavityShowsWhatThePixelsTellApart) {
    CavityPlot plot =
        cavityOf({{0, 50000}}, {{100, 120}}, {{0, 50000}}, {{90, 110}}, limits(0, 50000, 0, 150));
    // Line k stands at 5k mm, every second one with a name, and a waist of each plane lies halfway
    // to the next. At 500 pixels for 50,000 mm, neighbouring lines are 0.05 pixels apart.
    for (int k = 0; k < 10000; ++k) {
        plot.elements.push_back({5.0 * k, k % 2 ? "Thin Lens" : ""});
        plot.waists.push_back({5.0 * k + 2.5, 110, true, "110.0 µm"});
        plot.waists.push_back({5.0 * k + 2.5, 100, false, "100.0 µm"});
    }
    canvas.plotCavity(plot);
    waitForRedraw(canvas);
    const auto drawnLines = [](const PlotSummary& shown) {
        // The summary lists the markers whether or not they were painted; `drawn` tells which
        // were. They come in the order of the elements, so the result ascends, which the binary
        // search further down needs.
        std::vector<double> x;
        for (const PlotMarkerInfo& marker : shown.markers)
            if (marker.drawn)
                x.push_back(marker.x);
        return x;
    };
    // The largest gap, in pixels, between neighbours of `x` (in mm), and between the ends and the
    // limits of the view.
    const auto widestGap = [](std::vector<double> x, const PlotSummary& shown) {
        // The limits of the view count as neighbours, so lines bunched in the middle do not pass.
        // With nothing drawn the gap is the whole width, which fails the check as it should.
        x.insert(x.begin(), shown.xMin);
        x.push_back(shown.xMax);
        double widest = 0;
        for (std::size_t i = 1; i < x.size(); ++i)
            widest = std::max(widest, (x[i] - x[i - 1]) * shown.xPixelsPerUnit);
        return widest;
    };
    PlotSummary shown = canvas.summary();
    const double width = (shown.xMax - shown.xMin) * shown.xPixelsPerUnit;
    const std::vector<double> lines = drawnLines(shown);
    EXPECT_LT(static_cast<double>(lines.size()), width / 3);
    EXPECT_LT(widestGap(lines, shown), 20.0);
    // At least 3 pixels between lines and less than 20 in the widest gap bound the thinning from
    // both sides. On 500 pixels, 3 pixels are 300 mm, so about one line in 60 may be drawn at
    // most.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_GE((lines[i] - lines[i - 1]) * shown.xPixelsPerUnit, 3.0) << lines[i];
    // Names stand only by lines drawn, and with room between them; but along the whole length.
    std::vector<double> names;
    for (const PlotLabelInfo& label : shown.labels)
        if (label.drawn) {
            // The exact comparison works because the only name here is a lens, anchored precisely
            // on its line. A name centred between two lines would not be found.
            EXPECT_TRUE(std::binary_search(lines.begin(), lines.end(), label.anchor.x())) << label.anchor.x();
            names.push_back(label.anchor.x());
        }
    EXPECT_LT(static_cast<double>(names.size()), width / 25);
    EXPECT_LT(widestGap(names, shown), 100.0);
    for (const bool tangential : {true, false}) {
        std::vector<double> circles;
        // The summary holds no plane for a waist, so its colour stands for it. Each plane is
        // checked by itself: thinning both together could leave one of them with wide gaps.
        for (const PlotWaistInfo& waist : shown.waists)
            if ((waist.color == green) == tangential && waist.symbolDrawn)
                circles.push_back(waist.position.x());
        EXPECT_LT(static_cast<double>(circles.size()), width / 7);
        EXPECT_LT(widestGap(circles, shown), 30.0);
    }

    plot.axes = limits(25000, 25100, 0, 150);
    canvas.plotCavity(plot);
    waitForRedraw(canvas);
    shown = canvas.summary();
    // Lines from 25000 to 25100 in steps of 5, both ends included, make 21. The waists lie between
    // them, from 25002.5 to 25097.5, which is 20 for each plane. Names belong to the odd elements,
    // 25005 to 25095 in steps of 10, so there are 10.
    EXPECT_EQ(drawnLines(shown).size(), 21u);
    const auto inView =
        std::count_if(shown.waists.begin(), shown.waists.end(), [](const PlotWaistInfo& waist) {
            return waist.position.x() > 25000 && waist.position.x() < 25100;
        });
    const auto circles = std::count_if(shown.waists.begin(), shown.waists.end(),
                                       [](const PlotWaistInfo& waist) { return waist.symbolDrawn; });
    EXPECT_EQ(inView, 40);
    // Counted over all 20,000 waists, so this also shows that none outside the view is marked as
    // drawn.
    EXPECT_EQ(circles, 40);
    const auto namesDrawn = std::count_if(shown.labels.begin(), shown.labels.end(),
                                          [](const PlotLabelInfo& label) { return label.drawn; });
    EXPECT_EQ(namesDrawn, 10);
}

class PlotCursorTest : public PlotCanvasTest {
protected:
    void SetUp() override {
        // The canvas has to be shown before the drawing below is requested. The wait at the end
        // gives the mouse helpers a finished layout to turn positions into pixels.
        PlotCanvasTest::SetUp();
        FiveElementCavity().draw(canvas);
        // The text is made from the position alone, so expectCursorAt can tell that it belongs to
        // where the cursor really stands.
        canvas.setCursorReadout([](double x) { return QStringLiteral("at %1").arg(x); });
        waitForRedraw(canvas);
    }

    // A height of 300 µm lies inside the y axis of this cavity, 242.5 to 407.5, so the point falls
    // within the plot for each x the tests use.
    QPoint at(double x) const { return canvas.pixelOf(QPointF(x, 300)); }
    void move(double x) { sendMouse(plotArea(canvas), QEvent::MouseMove, at(x), Qt::NoButton); }
    void click(double x) {
        sendMouse(plotArea(canvas), QEvent::MouseButtonPress, at(x), Qt::LeftButton);
        sendMouse(plotArea(canvas), QEvent::MouseButtonRelease, at(x), Qt::NoButton);
    }
    void leave() {
        // Sent to the canvas itself, unlike the mouse events, which go to the widget inside it.
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&canvas, &event);
    }
    // The cursor's position, within a pixel of `x`.
    void expectCursorAt(double x, bool pinned) {
        const auto cursor = canvas.summary().cursor;
        ASSERT_TRUE(cursor);
        // A mouse event holds whole pixels, so the cursor can miss `x` by up to the width of one.
        // For the same reason the text is compared with the cursor's own position and not with
        // `x`.
        EXPECT_NEAR(cursor->x, x, 1.0 / canvas.summary().xPixelsPerUnit);
        EXPECT_EQ(cursor->text, QStringLiteral("at %1").arg(cursor->x));
        EXPECT_EQ(cursor->pinned, pinned);
    }
};

TEST_F(PlotCursorTest, FollowsTheMouseUntilItLeaves) {
    EXPECT_FALSE(canvas.summary().cursor);
    move(40);
    expectCursorAt(40, false);
    move(150);
    expectCursorAt(150, false);
    // Not a marker, nor a label.
    EXPECT_EQ(canvas.summary().markers.size(), 5u);
    EXPECT_EQ(canvas.summary().labels.size(), 3u);
    leave();
    EXPECT_FALSE(canvas.summary().cursor);
}

TEST_F(PlotCursorTest, AClickPinsItThroughNewDrawingsAndTheNextFreesIt) {
    move(40);
    click(40);
    expectCursorAt(40, true);
    // Neither a move nor leaving the plot may shift or hide a pinned cursor, and the new drawing
    // after that must not drop it either.
    move(150);
    leave();
    expectCursorAt(40, true);
    FiveElementCavity().draw(canvas);
    expectCursorAt(40, true);

    // The freeing click also takes the cursor to the mouse, 150 instead of 40. From there it
    // behaves like an unpinned one again and goes away when the mouse leaves.
    click(150);
    expectCursorAt(150, false);
    leave();
    EXPECT_FALSE(canvas.summary().cursor);
}

TEST_F(PlotCursorTest, PanningDoesNotPinItAndNoReadoutRemovesIt) {
    canvas.setNavigation(PlotCanvas::Navigation::Pan);
    move(40);
    // In pan mode a press and release at one spot belongs to the panning. The cursor still follows
    // the mouse there, so the next line can read it without testing for its presence.
    click(40);
    EXPECT_FALSE(canvas.summary().cursor->pinned);
    canvas.setNavigation(PlotCanvas::Navigation::None);
    click(40);
    // The click before has pinned the cursor, so this shows that taking the readout away removes
    // even a pinned one.
    canvas.setCursorReadout({});
    EXPECT_FALSE(canvas.summary().cursor);
}

TEST_F(PlotCursorTest, SavedImagesLeaveItOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(canvas.saveImage(dir.filePath("plain.png")));
    move(100);
    click(100);
    // The cursor must have been painted on the screen before the second image is saved; otherwise
    // equal images would prove nothing.
    waitForRedraw(canvas);
    ASSERT_TRUE(canvas.saveImage(dir.filePath("cursor.png")));
    EXPECT_EQ(QImage(dir.filePath("cursor.png")), QImage(dir.filePath("plain.png")));
    expectCursorAt(100, true); // still on the screen
}

class PlotToolbarTest : public PlotCanvasTest {
protected:
    // The actions are found by object name, "action_" followed by the short name. An unknown name
    // gives null.
    QAction* action(const char* name) { return toolbar.findChild<QAction*>(QString("action_") + name); }

    // Answers the next file dialog with `fileName` in `dir`.
    static void answerFileDialog(const QString& path) {
        // Has to be called before the action is triggered, because the dialog then blocks in an
        // event loop of its own; the timer fires inside that loop. It fires once, so each dialog
        // needs its own call.
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            // Called by name because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    // Built after the canvas of the base class and destroyed before it, so the canvas exists for
    // as long as the toolbar does.
    PlotToolbar toolbar{&canvas};
};

TEST_F(PlotToolbarTest, EveryToolHasAnIconAndPanAndZoomExcludeEachOther) {
    for (const char* name : {"reset", "pan", "zoom", "image", "csv"}) {
        ASSERT_NE(action(name), nullptr) << name;
        EXPECT_FALSE(action(name)->icon().isNull()) << name;
    }
    action("pan")->trigger();
    EXPECT_EQ(canvas.navigation(), PlotCanvas::Navigation::Pan);
    action("zoom")->trigger();
    EXPECT_FALSE(action("pan")->isChecked());
    EXPECT_EQ(canvas.navigation(), PlotCanvas::Navigation::Zoom);
    // Triggering the active tool a second time switches it off and leaves no navigation mode.
    action("zoom")->trigger();
    EXPECT_EQ(canvas.navigation(), PlotCanvas::Navigation::None);
}

TEST_F(PlotToolbarTest, ExportAsksForAFileAndAddsTheSuffix) {
    QTemporaryDir dir;
    QSignalSpy messages(&toolbar, &PlotToolbar::statusMessage);
    // No answer is prepared here: with nothing plotted the toolbar must report a warning at once.
    // A dialog would wait for a user who is not there.
    action("csv")->trigger();
    ASSERT_EQ(messages.count(), 1); // nothing plotted yet: no dialog
    EXPECT_EQ(messages[0][1].toString(), "warning");

    canvas.plotSweep(crossingLines);
    // The chosen name has no suffix; the toolbar adds .csv, both to the file it writes and to the
    // path in its message.
    answerFileDialog(dir.filePath("sweep"));
    action("csv")->trigger();
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages[1][0].toString(), "Saved " + dir.filePath("sweep.csv"));
    EXPECT_EQ(messages[1][1].toString(), "info");
    EXPECT_TRUE(readFile(dir.filePath("sweep.csv")).startsWith("Tangential: z (mm),"));
}

TEST(IconResources, EveryElementHasItsIconAtOneAndTwoTimesTheSize) {
    const char* types[] = {
        "Flat Mirror",    "Curved Mirror",    "Thin Lens",      "Distance",         "Block",
        "Brewster Plate", "Brewster Crystal", "Flat Interface", "Curved Interface", "Custom Element"};
    for (const char* type : types) {
        // The resource name follows from the type: "Flat Mirror" becomes icon_flat_mirror. An
        // element renamed without its icon is caught here, since an image that cannot be loaded
        // has the size 0 by 0.
        const QString name = ":/Icons/icon_" + QString(type).toLower().replace(' ', '_');
        EXPECT_EQ(QImage(name + ".png").size(), QSize(40, 40)) << type;
        EXPECT_EQ(QImage(name + "@2x.png").size(), QSize(80, 80)) << type;
    }
    for (const char* action : {"t_new", "t_open", "t_save", "t_update", "t_quit", "t_edit", "t_calculator"})
        EXPECT_EQ(QImage(QString(":/Icons/") + action + "@2x.png").size(), QSize(64, 64)) << action;
}

} // namespace
