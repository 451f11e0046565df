// Widget tests of the beam data in the main window: the "Beam data" page, the waist markers and
// the cursor of the cavity plot, checked against closed forms of two-mirror cavities.

#include "cavityBuilding.h"
#include "ui/beamdata/beamDataPage.h"
#include "ui/plots/plotCanvas.h"
#include "widgetTestHelpers.h"

#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orlenz {
namespace {

constexpr double wl = 0.001; // mm, the start wavelength

// Flat mirror, distance L, curved mirror of effective radius R (Kogelnik and Li): the waist sits
// on the flat mirror with zR = sqrt(L (R - L)); beam radius and wavefront z mm from it.
struct FlatCurved {
    // Lengths in mm. The formulas need 0 < L < R: at L = R zR() is 0, and beyond that its square
    // root has a negative argument and gives NaN.
    double L, R;
    double zR() const { return std::sqrt(L * (R - L)); }
    // For L = 100 and R = 200, zR is sqrt(100 * 100) = 100 mm, so the waist is sqrt(0.001 * 100 /
    // pi) = 0.178412 mm; the factor 1000 turns that into 178.412 µm.
    double w0_um() const { return std::sqrt(wl * zR() / M_PI) * 1000; }
    double w_um(double z) const { return w0_um() * std::sqrt(1 + z * z / (zR() * zR())); }
    // At z = L this gives back R, because the wavefront fits the curved mirror: 100 + 100 * 100 /
    // 100 = 200. At z = 0, on the waist, the division makes it infinite.
    double R_at(double z) const { return z + zR() * zR() / z; }
};

// Every test gets a window of its own: it builds a cavity through the real buttons, calls
// calculate(), then reads the page, the plot or the status bar. Nothing shown is compared before
// that click except where a test checks the state between edit and calculation.
class BeamDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = shownMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The lambda captures the fixture, not a value, so a test can set saveAnswer just before
        // each export click and the next save request returns it.
        window->askSaveFileName = [this](const QString&, const QString&, const QString&) {
            return saveAnswer;
        };
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    void calculate() { QTest::mouseClick(window->button_calcCavity, Qt::LeftButton); }
    BeamDataPage* page() const { return window->beamDataPage; }
    // Finds the column by its header text, so the tests don't depend on column order. An unknown
    // header records a failure but doesn't stop the test, which goes on with an empty string.
    QString shown(int row, const QString& header) const {
        const QAbstractItemModel* table = page()->tableView()->model();
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->headerData(c, Qt::Horizontal).toString() == header)
                return table->index(row, c).data().toString();
        ADD_FAILURE() << "no column " << header.toStdString();
        return QString();
    }
    // The qualifier selects the form's status bar pointer; QMainWindow has a member function of
    // the same name.
    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }

    std::unique_ptr<MyApp> window;
    QString saveAnswer;
};

TEST_F(BeamDataTest, ThePageStandsBesideTheCavityPlot) {
    QTabWidget* tabs = window->tabWidget_plots;
    EXPECT_EQ(tabs->indexOf(window->tab_beamData), tabs->indexOf(window->tab_cavity) + 1);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(window->tab_beamData)), "Beam data");
    QStringList headers;
    const QAbstractItemModel* table = page()->tableView()->model();
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->headerData(c, Qt::Horizontal).toString();
    for (const char* header : {"w T (µm)", "R S (mm)", "w0 T physical (µm)", "Waist S at z (mm)", "zR T (mm)",
                               "Divergence S (mrad)", "Gouy phase T (rad)"})
        EXPECT_TRUE(headers.contains(QString::fromUtf8(header))) << header;
}

TEST_F(BeamDataTest, ThePageShowsEveryCalculation) {
    addFlatCurved(*window, "100", "200");
    calculate();
    const FlatCurved half{100, 200};
    ASSERT_EQ(page()->tableView()->model()->rowCount(), 3);
    EXPECT_EQ(shown(0, "Element"), "0 Flat Mirror");
    // The waist lies on the flat mirror, where the wavefront is plane. On the curved mirror, two
    // rows down, the wavefront radius equals the mirror's own 200 mm.
    EXPECT_EQ(shown(0, "R T (mm)"), "inf");
    EXPECT_EQ(shown(2, "R S (mm)"), "200.000");
    EXPECT_EQ(shown(1, QString::fromUtf8("w0 T (µm)")), QString::number(half.w0_um(), 'f', 3));
    EXPECT_EQ(shown(1, "Waist S lies"), "inside");
    EXPECT_EQ(shown(1, "zR T (mm)"), "100.000");
    // Numbers stand to the right with their full value as tooltip; texts have neither.
    const QAbstractItemModel* table = page()->tableView()->model();
    // shown() returns only display text, so the alignment and tooltip roles need the cell's index,
    // looked up by header here as well.
    for (int c = 0; c < table->columnCount(); ++c) {
        if (table->headerData(c, Qt::Horizontal).toString() == "zR T (mm)") {
            const QModelIndex zR = table->index(1, c);
            EXPECT_EQ(zR.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
            EXPECT_NEAR(zR.data(Qt::ToolTipRole).toDouble(), 100.0, 1e-9);
        }
    }
    EXPECT_FALSE(table->index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(shown(0, "Gouy phase T (rad)"), "");
    // FSR c / 200 mm; the round trip's Gouy phase pi / 2 is a quarter turn: near-degenerate.
    const QString summary = page()->summaryLabel()->text();
    // The round trip is 2 * 100 mm, so 299792458 / 0.2 Hz = 1498.9623 MHz. One pass adds atan(100
    // / 100) = pi / 4 of Gouy phase, the round trip 1.5708, which divided by 2 pi is 0.2500.
    EXPECT_TRUE(summary.contains("1498.9623 MHz")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("1.5708"));
    EXPECT_TRUE(summary.contains(QString::fromUtf8("0.2500 ≈ 1/4")));
    EXPECT_TRUE(summary.contains("Near-degenerate"));

    // With R = 500, zR is sqrt(100 * 400) = 200 mm and the round trip's Gouy phase 2 * atan(0.5) =
    // 0.927, about 0.148 of a turn, so the warning must go.
    typeInto(window->elementRow(2)->entry1, "500");
    calculate();
    EXPECT_EQ(shown(1, QString::fromUtf8("w0 S (µm)")),
              QString::number(FlatCurved{100, 500}.w0_um(), 'f', 3));
    EXPECT_FALSE(page()->summaryLabel()->text().contains("Near-degenerate"));
}

TEST_F(BeamDataTest, ThePageIsOutOfDateUntilTheNextStableCalculation) {
    addFlatCurved(*window, "100", "200");
    calculate();
    EXPECT_TRUE(page()->outOfDateNote().isEmpty());
    typeInto(window->elementRow(2)->entry1, "100"); // hemispherical: not stable
    // The edit alone must raise the note, before any calculation; the failed calculation after it
    // must neither clear the note nor replace the table's values.
    EXPECT_FALSE(page()->outOfDateNote().isEmpty());
    calculate();
    EXPECT_FALSE(page()->outOfDateNote().isEmpty());
    EXPECT_EQ(shown(2, "R T (mm)"), "200.000"); // the last stable cavity stays
    typeInto(window->elementRow(2)->entry1, "300");
    calculate();
    EXPECT_TRUE(page()->outOfDateNote().isEmpty());
    EXPECT_EQ(shown(2, "R T (mm)"), "300.000");
}

TEST_F(BeamDataTest, CopyAndCsvExportGiveTheValuesInFull) {
    addFlatCurved(*window, "100", "200");
    calculate();
    QTest::mouseClick(page()->findChild<QPushButton*>("button_copyBeamData"), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("Free spectral range"));
    EXPECT_TRUE(copied.contains(QString::fromUtf8("Element\tn\tz (mm)\tw T (µm)\tw S (µm)\t")));
    // The leading newline ties the match to the start of the distance's row, and the group
    // captures its fourth field, w T at the far end of the 100 mm.
    const QRegularExpression distance("\n1 Distance\t1.0\t100.0\t([0-9.]+)\t");
    const QRegularExpressionMatch match = distance.match(copied);
    ASSERT_TRUE(match.hasMatch()) << copied.toStdString();
    const FlatCurved half{100, 200};
    // A tolerance of 1e-9 would fail on the three decimals that the table displays, so this shows
    // that the copy carries the full value.
    EXPECT_NEAR(match.captured(1).toDouble(), half.w_um(100), 1e-9);

    QTemporaryDir dir;
    // The name has no extension: the export has to append ".csv", as the file opened below shows.
    saveAnswer = dir.filePath("beam");
    QTest::mouseClick(page()->findChild<QPushButton*>("button_exportBeamData"), Qt::LeftButton);
    QFile file(dir.filePath("beam.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // One header line and three element rows; skipping empty parts keeps a closing newline from
    // counting as a fifth line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("Element,n,z (mm),w T (µm),w S (µm),")));
    EXPECT_TRUE(lines[2].startsWith("1 Distance,1.0,100.0,"));
    EXPECT_EQ(message(), "Beam data written to " + dir.filePath("beam.csv"));

    // The folder "missing" doesn't exist, so the file can't be created and the status bar must
    // name the path.
    saveAnswer = dir.filePath("missing/beam.csv");
    QTest::mouseClick(page()->findChild<QPushButton*>("button_exportBeamData"), Qt::LeftButton);
    EXPECT_EQ(message(), "Error: could not write " + saveAnswer);
}

// A folding mirror at 20 degrees: each plane is a flat-curved cavity of its own, with the
// effective radius R cos(theta) or R / cos(theta); both waists sit on the flat mirror.
TEST_F(BeamDataTest, TheCavityPlotMarksTheWaistsOfBothPlanes) {
    addFlatCurved(*window, "100", "300");
    typeInto(window->elementRow(2)->entry2, "20");
    calculate();
    const double theta = 20 * M_PI / 180;
    const PlotSummary plot = window->cavityPlot->summary();
    ASSERT_EQ(plot.waists.size(), 2u);
    // The effective radii are 300 * 0.9397 = 281.9 mm and 300 / 0.9397 = 319.3 mm, giving waists
    // of about 207.2 and 217.1 µm, far enough apart to tell swapped planes.
    const double tangential = FlatCurved{100, 300 * std::cos(theta)}.w0_um();
    const double sagittal = FlatCurved{100, 300 / std::cos(theta)}.w0_um();
    EXPECT_NEAR(plot.waists[0].position.x(), 0.0, 1e-9);
    EXPECT_NEAR(plot.waists[0].position.y(), tangential, 1e-9);
    EXPECT_EQ(plot.waists[0].text, QString::number(tangential, 'f', 1) + QString::fromUtf8(" µm"));
    EXPECT_EQ(plot.waists[0].color, QColor("#008000"));
    EXPECT_NEAR(plot.waists[1].position.y(), sagittal, 1e-9);
    EXPECT_EQ(plot.waists[1].color, QColor("#0000FF"));
}

// The readout is the beam at the cursor's exact position: the closed form there, not a value
// between two samples.
TEST_F(BeamDataTest, TheCursorReadsBothPlanesWhereItStands) {
    addFlatCurved(*window, "100", "200");
    calculate();
    QWidget* area = window->cavityPlot->findChild<QWidget*>();
    // pixelOf gives a whole pixel, so the cursor lands near 37.3 mm rather than on it. The checks
    // below therefore use the position the cursor reports.
    const QPoint inside = window->cavityPlot->pixelOf(QPointF(37.3, 200));
    QTest::mouseMove(area, inside);
    const auto cursor = window->cavityPlot->summary().cursor;
    ASSERT_TRUE(cursor);
    const FlatCurved half{100, 200};
    const QRegularExpression plane("(Tangential|Sagittal): w = ([0-9.]+) µm, R = ([0-9.]+) mm");
    auto matches = plane.globalMatch(cursor->text);
    int planes = 0;
    for (; matches.hasNext(); ++planes) {
        const QRegularExpressionMatch m = matches.next();
        // The readout has three decimals, so it may differ from the closed form by half of the
        // last digit, 0.0005. At normal incidence both planes share the same closed form.
        EXPECT_NEAR(m.captured(2).toDouble(), half.w_um(cursor->x), 0.0005 + 1e-9)
            << cursor->text.toStdString();
        EXPECT_NEAR(m.captured(3).toDouble(), half.R_at(cursor->x), 0.0005 + 1e-9);
    }
    // Without this count, a readout that the pattern doesn't match would skip the loop and pass.
    EXPECT_EQ(planes, 2) << cursor->text.toStdString();
    EXPECT_TRUE(cursor->text.contains("in 1 Distance (n = 1.0)"));

    // In the margin of the axes, in front of the first mirror.
    QTest::mouseMove(area, window->cavityPlot->pixelOf(QPointF(-3, 200)));
    // Outside the cavity the cursor must still exist, with a text that says so instead of beam
    // values.
    const auto outside = window->cavityPlot->summary().cursor;
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->text.endsWith("outside the cavity")) << outside->text.toStdString();
}

} // namespace
} // namespace orlenz
