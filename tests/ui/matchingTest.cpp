// Widget tests of the "Mode matching" page in the real window: the coupling of a typed input
// beam against closed forms (Kogelnik and Li's two-mirror cavity, the overlap of two round
// beams), the chain's rows, the lens search with its progress and Cancel, applying an
// arrangement, and every edit of the page as an undoable step kept with the document.

#include "cavityBuilding.h"
#include "document/cavityDocument.h"
#include "document/matchingStore.h"
#include "ui/matching/matchingController.h"
#include "ui/matching/matchingPage.h"
#include "ui/plots/plotCanvas.h"
#include "widgetTestHelpers.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

namespace orlenz {
namespace {

QString exact(double value) {
    return QString::number(value, 'g', 17);
}

QString percent(double coupling) {
    return QString::number(100.0 * coupling, 'f', 1) + QStringLiteral(" %");
}

// Flat mirror, distance L, curved mirror R at the wavelength wl (mm): the waist lies on the flat
// mirror with zR = sqrt(L (R - L)) (Kogelnik and Li).
struct FlatCurved {
    double L, R, wl;
    double zR() const { return std::sqrt(L * (R - L)); }
    double w0() const { return std::sqrt(wl * zR() / M_PI); }
};

class MatchingTest : public ShownWindowTest {
protected:
    MatchingPage* page() const { return window->matchingPage; }
    QString coupling() const { return page()->couplingLabel()->text(); }
    QString message() const { return window->Ui::MainWindow::statusBar->currentMessage(); }
    void calculate() { QTest::mouseClick(window->button_calcCavity, Qt::LeftButton); }

    void enter(QLineEdit* field, const QString& text) {
        window->tabWidget_plots->setCurrentWidget(page());
        typeInto(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A round input beam: waist radius (mm) and its position from the chain's start (mm).
    void enterRoundBeam(double w0, double z) {
        for (const Plane plane : {Tangential, Sagittal}) {
            enter(page()->waistField(plane), exact(1000.0 * w0));
            enter(page()->positionField(plane), exact(z));
        }
    }
    void click(const char* name) {
        window->tabWidget_plots->setCurrentWidget(page());
        auto* button = page()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void addChainElement(const QString& type) {
        page()->chainTypeBox()->setCurrentText(type);
        click("button_chainAdd");
    }
    // What a user types into a cell of a table.
    static void setCell(QTableWidget* table, int row, int column, const QString& text) {
        ASSERT_NE(table->item(row, column), nullptr);
        table->item(row, column)->setText(text);
    }
    // The search of Self's focusing below: one slot of four lenses from 0 to 200 mm.
    void searchSelfsFocusing() {
        typeInto(window->wlBox, "1064");
        QTest::keyClick(window->wlBox, Qt::Key_Return);
        const double zR = M_PI * 0.0323966 * 0.0323966 / 0.001064;
        addFlatCurved(*window, "40", exact(40.0 + zR * zR / 40.0).toUtf8().constData());
        calculate();
        enter(page()->thicknessField(), "0");
        enterRoundBeam(1.0, -900.0);
        enter(page()->spanField(), "200.9446");
        click("button_lensSlotAdd");
        setCell(page()->slotsTable(), 0, 0, "60 80, 100;120");
        setCell(page()->slotsTable(), 0, 2, "200");
        click("button_findLenses");
    }
    QStringList chainRows() const {
        QStringList rows;
        const QTableWidget* table = page()->chainTable();
        for (int r = 0; r < table->rowCount(); ++r)
            rows << table->item(r, 0)->text() + " " + table->item(r, 1)->text() + " " +
                        table->item(r, 2)->text();
        return rows;
    }
};

// The coupling shown large for beams typed into the page, through the first mirror with no
// substrate: the cavity's own waist couples completely, a waist 1.3 times larger gives
// (2r / (1 + r²))², and the right waist 50 mm too early gives 4 zR² / (Δz² + 4 zR²).
TEST_F(MatchingTest, ShowsTheCouplingOfTheTypedBeamAsTheClosedFormsGiveIt) {
    const FlatCurved cavity{100.0, 200.0, 0.001};
    addFlatCurved(*window, "100", "200");
    EXPECT_EQ(coupling(), "–");
    EXPECT_EQ(page()->planesLabel()->text(), "Calculate a stable cavity to see the coupling.");
    calculate();
    enter(page()->thicknessField(), "0");

    enterRoundBeam(cavity.w0(), 0.0);
    EXPECT_EQ(coupling(), "100.0 %");
    EXPECT_EQ(page()->planesLabel()->text(), "tangential 100.0 %\nsagittal 100.0 %");

    const double r = 1.3;
    enterRoundBeam(r * cavity.w0(), 0.0);
    EXPECT_EQ(coupling(), percent(std::pow(2 * r / (1 + r * r), 2)));

    const double dz = 50.0;
    enterRoundBeam(cavity.w0(), -dz);
    const double offset = 4 * cavity.zR() * cavity.zR() / (dz * dz + 4 * cavity.zR() * cavity.zR());
    EXPECT_EQ(coupling(), percent(offset));
    EXPECT_EQ(page()->planesLabel()->text(),
              "tangential " + percent(std::sqrt(offset)) + "\nsagittal " + percent(std::sqrt(offset)));

    // M² above 1 is marked as an estimate.
    enter(page()->qualityField(Sagittal), "1.2");
    EXPECT_TRUE(page()->planesLabel()->text().contains("estimate"));

    // An edited cavity has no eigenmode to show until it is calculated again.
    typeInto(window->elementRow(1)->entry1, "120");
    EXPECT_EQ(coupling(), "–");
    calculate();
    EXPECT_NE(coupling(), "–");
}

// Entering by the curved last mirror: its substrate (index 1.5, no thickness) is a lens of
// -R / (n - 1) for the transmitted beam. A beam made for it behind a 100 mm chain couples
// completely, and the plot carries it on into the cavity's eigenmode, to the flat mirror.
TEST_F(MatchingTest, PlotsTheBeamThroughTheChainIntoTheCavityFromTheLastMirror) {
    const FlatCurved cavity{100.0, 200.0, 0.001};
    addFlatCurved(*window, "100", "200");
    calculate();
    page()->entranceBox()->setCurrentIndex(1);
    emit page()->entranceBox()->activated(1);
    enter(page()->thicknessField(), "0");
    enter(page()->indexField(), "1.5");
    addChainElement("Distance");
    setCell(page()->chainTable(), 0, 1, "100");
    ASSERT_EQ(chainRows(), QStringList{"Distance 100.0 1.0"});

    // The mode leaving the mirror into the cavity is 100 mm before its waist; taken back
    // through the substrate's lens: 1 / q = 1 / q_mode + 1 / f.
    const std::complex<double> mode{-cavity.L, cavity.zR()};
    const std::complex<double> before = 1.0 / (1.0 / mode + 1.0 / (-200.0 / 0.5));
    enterRoundBeam(std::sqrt(before.imag() * cavity.wl / M_PI), 100.0 - before.real());
    EXPECT_EQ(coupling(), "100.0 %");

    const PlotSummary plot = page()->plot()->summary();
    ASSERT_FALSE(plot.curves.empty());
    EXPECT_DOUBLE_EQ(plot.curves.front().x.front(), 0.0);
    const PlotCurveInfo& last = plot.curves.back();
    EXPECT_NEAR(last.x.back(), 100.0 + cavity.L, 1e-9);
    EXPECT_NEAR(last.y.back(), 1000.0 * cavity.w0(), 1e-6); // µm, at the flat mirror's waist
}

// Rows of the chain are added after the selected one, moved and deleted, each as one step of
// the window's undo history; undoing them all leaves the cavity without a setup.
TEST_F(MatchingTest, ChainRowsAreAddedMovedAndDeletedAsUndoableSteps) {
    addFlatCurved(*window, "100", "200");
    const int start = window->undoStack->index();
    addChainElement("Distance");
    addChainElement("Thin Lens");
    page()->chainTable()->selectRow(0);
    addChainElement("Block");
    EXPECT_EQ(chainRows(), (QStringList{"Distance  1.0", "Block  ", "Thin Lens  0"}));

    page()->chainTable()->selectRow(2);
    click("button_chainUp");
    EXPECT_EQ(chainRows(), (QStringList{"Distance  1.0", "Thin Lens  0", "Block  "}));
    click("button_chainDelete");
    EXPECT_EQ(chainRows(), (QStringList{"Distance  1.0", "Block  "}));
    EXPECT_EQ(window->undoStack->index(), start + 5);
    EXPECT_EQ(window->actionUndo->text(), "Undo Delete chain element");

    window->actionUndo->trigger();
    EXPECT_EQ(chainRows(), (QStringList{"Distance  1.0", "Thin Lens  0", "Block  "}));
    while (window->undoStack->index() > start)
        window->actionUndo->trigger();
    EXPECT_TRUE(chainRows().isEmpty());
    EXPECT_FALSE(window->matching->documentSetup());
    window->actionRedo->trigger();
    EXPECT_EQ(chainRows(), QStringList{"Distance  1.0"});
}

// Self (1983): a 1 mm waist 1000 mm before a lens of 100 mm is focused to 32.3966 µm at
// 100.9446 mm (1064 nm). The cavity's waist is that focus, on the flat mirror the beam enters by;
// the input waist lies 900 mm before the chain's start, so the catalogue's 100 mm lens belongs
// at 100 mm. Applied with one click it becomes the chain, as one step.
TEST_F(MatchingTest, FindsTheLensOfSelfsFocusingAndAppliesItAsOneStep) {
    searchSelfsFocusing();
    ASSERT_TRUE(waitFor([this] { return !page()->arrangements().empty(); }));
    EXPECT_TRUE(message().startsWith("Lens search finished")) << message().toStdString();
    const QTableWidget* table = page()->arrangementsTable();
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(0, 0)->text(), "100.0 %");
    EXPECT_EQ(table->item(0, 3)->text(), "100.0");
    EXPECT_EQ(table->item(0, 4)->text(), "100.00");
    EXPECT_EQ(window->tabWidget_plots->currentWidget(), page());

    const int steps = window->undoStack->count();
    click("button_applyArrangement");
    EXPECT_EQ(window->undoStack->count(), steps + 1);
    const QStringList rows = chainRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], "Thin Lens 100.0 0");
    ASSERT_TRUE(window->matching->documentSetup());
    const std::vector<ChainElement>& chain = window->matching->documentSetup()->chain;
    EXPECT_NEAR(*chain[0].entry1, 100.0, 0.01);
    EXPECT_NEAR(*chain[0].entry1 + *chain[2].entry1, 200.9446, 1e-9);
    EXPECT_EQ(coupling(), "100.0 %");
    window->actionUndo->trigger();
    EXPECT_TRUE(chainRows().isEmpty());
}

// Three slots of 50 lenses are many combinations: the progress dialog shows and Cancel stops
// the search with the best arrangements among those tried.
TEST_F(MatchingTest, CancelsALongLensSearch) {
    addFlatCurved(*window, "100", "200");
    calculate();
    QStringList catalogue;
    for (int k = 1; k <= 50; ++k)
        catalogue << QString::number(10 * k);
    for (int slot = 0; slot < 3; ++slot) {
        click("button_lensSlotAdd");
        setCell(page()->slotsTable(), slot, 0, catalogue.join(' '));
    }
    bool cancelled = false;
    ProgressWatcher watcher([&](QProgressDialog* dialog) {
        if (cancelled)
            return;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        cancelled = true;
        dialog->cancel();
    });
    click("button_findLenses");
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(message().startsWith("Lens search cancelled: the best arrangements among the first "))
        << message().toStdString();
    EXPECT_TRUE(message().endsWith(" of 125000 combinations of focal lengths.")) << message().toStdString();
}

// A search whose catalogues make too many combinations, or whose slots leave no room for the
// lenses in order, is refused before it starts, in the words of the command line.
TEST_F(MatchingTest, RefusesSearchesThatCannotRunBeforeTheyStart) {
    addFlatCurved(*window, "100", "200");
    calculate();
    QStringList catalogue;
    for (int k = 1; k <= 101; ++k)
        catalogue << QString::number(10 * k);
    for (int slot = 0; slot < 3; ++slot) {
        click("button_lensSlotAdd");
        setCell(page()->slotsTable(), slot, 0, catalogue.join(' '));
    }
    bool searched = false;
    ProgressWatcher watcher([&](QProgressDialog*) { searched = true; });
    click("button_findLenses");
    EXPECT_FALSE(searched);
    EXPECT_EQ(message().toStdString(),
              "Error: the lists of focal lengths (101 × 101 × 101) make more than 1000000 "
              "combinations, the most a search takes; shorten them.");
    EXPECT_TRUE(page()->arrangements().empty());
}

// An arrangement that couples nothing has no tolerance to show; one whose lens can move over the
// whole span without losing 1 % shows that.
TEST_F(MatchingTest, ShowsNoToleranceWhereNothingCouples) {
    Arrangement none{{PlacedLens{100.0, 50.0}}, Coupling{}, {}};
    Arrangement loose{{PlacedLens{100.0, 50.0}}, Coupling{{0.5, 0.5}, 0.25, false}, {std::nullopt}};
    page()->showArrangements({none, loose}, 200.0);
    const QTableWidget* table = page()->arrangementsTable();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 5)->text(), "none");
    EXPECT_EQ(table->item(1, 5)->text(), "> span");
}

// The setup is part of the document: editing it marks the window modified, undoing the edit
// takes the mark away and leaves the file exactly as without a setup, and a saved setup comes
// back when the file is opened again.
TEST_F(MatchingTest, SetupIsKeptWithTheDocument) {
    addFlatCurved(*window, "100", "200");
    const auto bytesOf = [](const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    saveAnswer = path("plain.oz");
    window->actionSave->trigger();
    EXPECT_FALSE(window->isWindowModified());

    enter(page()->waistField(Sagittal), "250");
    EXPECT_TRUE(window->isWindowModified());
    window->actionUndo->trigger();
    EXPECT_FALSE(window->isWindowModified());
    saveAnswer = path("undone.oz");
    window->actionSaveAs->trigger();
    EXPECT_EQ(bytesOf(path("undone.oz")), bytesOf(path("plain.oz")));

    window->actionRedo->trigger();
    EXPECT_TRUE(window->isWindowModified());
    saveAnswer = path("matched.oz");
    window->actionSaveAs->trigger();
    EXPECT_FALSE(window->isWindowModified());
    const CavityDocumentResult read = loadCavityDocument(bytesOf(path("matched.oz")), "matched.oz");
    ASSERT_TRUE(read.snapshot);
    const MatchingSetupResult stored = matchingSetupOf(*read.snapshot);
    ASSERT_TRUE(stored.setup) << stored.problem;
    EXPECT_EQ(stored.setup->input[Sagittal].w0, 0.25);
    EXPECT_EQ(stored.setup->input[Tangential].w0, 0.5);

    window->actionNew->trigger();
    EXPECT_EQ(page()->waistField(Sagittal)->text(), "500.0");
    openAnswer = path("matched.oz");
    window->actionOpen->trigger();
    EXPECT_EQ(page()->waistField(Sagittal)->text(), "250.0");
    EXPECT_EQ(page()->waistField(Tangential)->text(), "500.0");
    EXPECT_FALSE(window->isWindowModified());
    // Saved again unchanged, the file is the same: the setup went nowhere else on the way.
    saveAnswer = path("again.oz");
    window->actionSaveAs->trigger();
    EXPECT_EQ(bytesOf(path("again.oz")), bytesOf(path("matched.oz")));
}

// The arrangements belong to the cavity and the setup they were found for. An edit of the input
// beam, the distance to the mirror, a catalogue, an entry or the wavelength marks them out of
// date, and applying one asks first, naming the change; undoing the edit clears the mark. The
// chain is theirs to replace: applying one after another asks nothing. New (and Open, which
// starts with it) clears them.
TEST_F(MatchingTest, AsksBeforeApplyingArrangementsOfAnEditedSetup) {
    searchSelfsFocusing();
    ASSERT_TRUE(waitFor([this] { return !page()->arrangements().empty(); }));
    ASSERT_EQ(page()->arrangementsTable()->rowCount(), 4);
    QStringList asked;
    bool answer = false;
    window->askUseAnyway = [&](const QString& question) {
        asked << question;
        return answer;
    };
    const auto apply = [this](int row) {
        page()->arrangementsTable()->selectRow(row);
        click("button_applyArrangement");
    };
    const auto lens = [this] { return chainRows().value(1); };
    apply(1);
    apply(0);
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(lens(), "Thin Lens 100.0 0");
    EXPECT_EQ(page()->arrangementsOutOfDateNote(), QString());

    const struct {
        const char* named;
        std::function<void()> edit;
    } edits[] = {
        {"input beam", [&] { enter(page()->waistField(Tangential), "1100"); }},
        {"distance to the mirror", [&] { enter(page()->spanField(), "250"); }},
        {"lens slots", [&] { setCell(page()->slotsTable(), 0, 0, "60 80"); }},
        {"element 1 length", [&] { typeInto(window->elementRow(1)->entry1, "41"); }},
        {"wavelength",
         [&] {
             typeInto(window->wlBox, "1000");
             QTest::keyClick(window->wlBox, Qt::Key_Return);
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.named);
        const int before = window->undoStack->index();
        edit.edit();
        EXPECT_EQ(page()->arrangementsOutOfDateNote(),
                  "Out of date: the cavity or the setup has changed since this lens search");
        const int steps = window->undoStack->count();
        apply(1);
        EXPECT_EQ(asked.value(asked.size() - 1),
                  QStringLiteral("The cavity or the setup has changed since this lens search: %1. Apply the "
                                 "arrangement anyway?")
                      .arg(QString::fromLatin1(edit.named)));
        EXPECT_EQ(window->undoStack->count(), steps);
        EXPECT_EQ(lens(), "Thin Lens 100.0 0");
        window->undoStack->setIndex(before);
        EXPECT_EQ(page()->arrangementsOutOfDateNote(), QString());
    }
    EXPECT_EQ(asked.size(), 5);

    enter(page()->spanField(), "250");
    answer = true;
    apply(1);
    EXPECT_EQ(asked.size(), 6);
    EXPECT_NE(lens(), "Thin Lens 100.0 0");

    window->fileNew();
    EXPECT_TRUE(page()->arrangements().empty());
    EXPECT_EQ(page()->arrangementsTable()->rowCount(), 0);
    EXPECT_EQ(page()->arrangementsOutOfDateNote(), QString());
}

// A setup from a newer Orlenz, edited here and saved: its format and the members this version
// does not know are still in the file, and so is a setup that another record holds.
TEST_F(MatchingTest, SavingKeepsWhatThisVersionDoesNotKnowOfASetup) {
    CavitySnapshot records = {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001),
                              makeSavedElement("Distance", 100.0, 1.0, 0.001),
                              makeSavedElement("Curved Mirror", 200.0, 0.0, 0.001)};
    records[0].set(matchingKey, std::string(R"({"format": 2, "newthing": true, "input": {"tangential": )"
                                            R"({"w0": 0.5, "z": 0.0, "ellipticity": 0.9}}})"));
    const std::string second = R"({"format": 1, "span": 42.0})";
    records[1].set(matchingKey, second);
    const QString file = path("newer.oz");
    ASSERT_TRUE(saveCavityDocument(records, file));
    openAnswer = file;
    window->actionOpen->trigger();
    enter(page()->waistField(Tangential), "250");
    window->actionSave->trigger();
    ASSERT_EQ(message(), "Save successful");

    const CavityDocumentResult read = loadCavityDocumentFile(file);
    ASSERT_TRUE(read.snapshot) << read.message;
    const QJsonObject setup =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(std::get<std::string>(*(*read.snapshot)[0].find(matchingKey))))
            .object();
    EXPECT_EQ(setup["format"].toInt(), 2);
    EXPECT_TRUE(setup["newthing"].toBool());
    const QJsonObject tangential = setup["input"].toObject()["tangential"].toObject();
    EXPECT_EQ(tangential["w0"].toDouble(), 0.25);
    EXPECT_EQ(tangential["ellipticity"].toDouble(), 0.9);
    ASSERT_TRUE((*read.snapshot)[1].find(matchingKey));
    EXPECT_EQ(std::get<std::string>(*(*read.snapshot)[1].find(matchingKey)), second);
}

} // namespace
} // namespace orlenz
