// A tool for looking at the designer as a user sees it: it enters a Z-fold cavity through the
// element buttons, opens the designer page, sets three varying elements and a waist condition,
// runs the search and writes PNGs of the designer page and of the solutions table into the
// directory given as its first argument. Run it under Xvfb (xvfb-run -a); it is built only on
// request (target designer_screenshots).

#include "cavityBuilding.h"
#include "ui/app/myApp.h"
#include "ui/designer/conditionWidget.h"
#include "ui/designer/designerController.h"
#include "ui/designer/designerWidget.h"
#include "ui/designer/solutionsModel.h"
#include "ui/designer/solutionsView.h"
#include "ui/editor/elementWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace {

using orlenz::MyApp;

// Five rounds of about 30 ms let layouts, repaints and short timers finish before a picture is
// taken or a state is read.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// A picture that cannot be written is reported and the run goes on, so the exit code does not tell
// of it. The directory is not created here and has to exist.
void save(QWidget* widget, const QDir& directory, const QString& name) {
    settle();
    const QString path = directory.filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        std::cerr << "could not write " << path.toStdString() << std::endl;
}

void type(QLineEdit* field, const char* text) {
    orlenz::typeInto(field, QString::fromUtf8(text));
}

// The texts go unchanged into the three entries of the range row at this position in the cavity:
// first value, last value and number of values.
struct Range {
    int order;
    const char* start;
    const char* end;
    const char* count;
};

} // namespace

// Returns 2 without a directory argument, 1 when the designer page is refused or a search leaves
// nothing to show, and 0 otherwise.
int main(int argc, char* argv[]) {
    // The version check goes to a closed port on this machine, and settings to a temporary folder.
    qputenv("ORLENZ_VERSION_URL", "http://127.0.0.1:9/version");
    QApplication app(argc, argv);
    // Declared before the window so that it is destroyed after it: the folder is still there while
    // the window closes.
    const QTemporaryDir settings;
    // Must come before the window is made, as the path does not affect QSettings objects that
    // already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Checked after the application is made, since QApplication removes the options it handles
    // itself, such as -platform, from argc and argv.
    if (argc < 2) {
        std::cerr << "usage: designer_screenshots <directory>" << std::endl;
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    MyApp window;
    window.resize(1280, 800);
    window.show();
    orlenz::waitForVersionCheck(window);

    orlenz::addZFold(window);
    QTest::mouseClick(window.button_calcCavity, Qt::LeftButton);
    window.tabWidget_controls->setCurrentIndex(1);
    settle();
    // A refused page puts the tab index back to 0, so the index is what tells whether the page
    // opened.
    if (window.tabWidget_controls->currentIndex() != 1) {
        std::cerr << "the designer page was refused" << std::endl;
        return 1;
    }

    // Both ends count as values: 200 to 240 in 41 values is a step of 1 mm, 500 to 1100 in 31 a
    // step of 20 mm. Together they make 41 * 41 * 31 = 52111 combinations.
    for (const Range& range :
         {Range{3, "200", "240", "41"}, Range{5, "195", "235", "41"}, Range{7, "500", "1100", "31"}}) {
        orlenz::DesignerWidget* row = window.designer->designerElements[std::size_t(range.order)].Widget;
        type(row->entry1, range.start);
        type(row->entry2, range.end);
        type(row->entry3, range.count);
    }
    QTest::mouseClick(window.button_conditionAdd, Qt::LeftButton);
    auto* waist = window.designer->conditionList.back().Widget;
    // The order matters: choosing the condition refills the list of elements and resets the
    // entries, so the element and the range come after it.
    waist->condition->setCurrentText(QStringLiteral("Waist"));
    waist->onElement->setCurrentText(QStringLiteral("4 Brewster Crystal"));
    type(waist->entry1, "100");
    type(waist->entry2, "200");
    QTest::mouseClick(window.button_conditionAdd, Qt::LeftButton);
    auto* spot = window.designer->conditionList.back().Widget;
    spot->condition->setCurrentText(QStringLiteral("w(element)"));
    spot->onElement->setCurrentText(QStringLiteral("8 Flat Mirror"));
    type(spot->entry1, "300");
    type(spot->entry2, "700");
    // A click on the row's margin, outside its fields, selects the row, so the picture also shows
    // a selected condition.
    QTest::mouseClick(spot, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseClick(window.button_conditionAdd, Qt::LeftButton);
    auto* length = window.designer->conditionList.back().Widget;
    length->condition->setCurrentText(QStringLiteral("Cav. length"));
    type(length->entry1, "1000");
    type(length->entry2, "2000");
    save(&window, directory, QStringLiteral("designer_page"));

    QTest::mouseClick(window.button_calcSolutions, Qt::LeftButton);
    save(&window, directory, QStringLiteral("designer_solutions"));
    orlenz::SolutionsTab* table = window.designer->solutionsBox;
    if (!table || !table->model()) {
        std::cerr << "no solutions" << std::endl;
        return 1;
    }
    QHeaderView* header = table->header();
    // Three varying elements take columns 0 to 2 and the stability 3 and 4, so 5 is the waist's
    // tangential column.
    const int column = 5;
    // Near the bottom edge the click meets the column's own name; on the title above it, it would
    // sort nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() - 4));
    table->view()->selectRow(2);
    save(table, directory, QStringLiteral("designer_solutions_sorted"));
    std::cout << window.Ui::MainWindow::statusBar->currentMessage().toStdString() << std::endl;

    // A long search: its progress dialog, then Cancel.
    for (const int order : {1, 3, 5, 7}) {
        orlenz::DesignerWidget* row = window.designer->designerElements[std::size_t(order)].Widget;
        // Four elements of 80 values make 80^4 = 40960000 combinations, enough to keep the search
        // running until the timer below fires.
        type(row->entry3, "80");
    }
    // Element 1 was not varied before, so it needs a range as well as a count.
    orlenz::DesignerWidget* first = window.designer->designerElements[1].Widget;
    type(first->entry1, "400");
    type(first->entry2, "600");
    // Started before the click, which does not return until the search ends; the timer fires from
    // the events handled during the search.
    QTimer::singleShot(1500, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible()) {
                // Saved before the cancel, which closes the dialog.
                save(dialog, directory, QStringLiteral("designer_progress"));
                dialog->cancel();
            }
    });
    QTest::mouseClick(window.button_calcSolutions, Qt::LeftButton);
    save(&window, directory, QStringLiteral("designer_cancelled"));
    std::cout << window.Ui::MainWindow::statusBar->currentMessage().toStdString() << std::endl;

    // A solution of the cancelled search written into the cavity and calculated.
    orlenz::SolutionsTab* kept = window.designer->solutionsBox;
    // A cancelled search keeps the rows found so far, which may be none.
    if (!kept || !kept->model() || kept->model()->rowCount() == 0) {
        std::cerr << "no solutions kept" << std::endl;
        return 1;
    }
    kept->view()->selectRow(0);
    // This also leaves the designer for the cavity page, so the last picture shows the cavity
    // calculated with the solution.
    QTest::mouseClick(kept->findChild<QPushButton*>(QStringLiteral("button_useSolution")), Qt::LeftButton);
    save(&window, directory, QStringLiteral("designer_used"));
    std::cout << window.Ui::MainWindow::statusBar->currentMessage().toStdString() << std::endl;
    return 0;
}
