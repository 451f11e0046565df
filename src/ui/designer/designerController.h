#pragma once
// DesignerController: the designer page. Entering the page makes one range row per element of
// the calculated cavity and the first condition row (fixed: stability from 0 to 1); leaving it
// discards the rows. It adds, selects and deletes condition rows, runs the search over the
// ranges on a worker thread (progress and Cancel), shows the solutions table, and turns a
// solution the user picks into values for the element rows, refused when the cavity's elements
// are no longer those the search was made for.

#include "designer/designSearch.h"
#include "optics/physics.h"
#include "ui/common/entryValues.h"
#include "ui/designer/conditionWidget.h"
#include "ui/designer/designerWidget.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QBoxLayout;
class QLayout;
class QValidator;
class QWidget;

namespace orlenz {

class SolutionsTab;
class StatusBar;
struct SearchInProgress;

// The page's place in the main window: the layouts that hold the range rows, the condition rows
// and the solutions table, the validators of the rows' fields, and the window that the progress
// dialog is modal to.
struct DesignerWidgets {
    QBoxLayout* rangeRows;
    QBoxLayout* conditionRows;
    QBoxLayout* solutionsArea;
    const QValidator* validatorFloat;
    const QValidator* validatorInt;
    QWidget* window;
};

class DesignerController : public QObject {
    Q_OBJECT
public:
    // `calculated` brings the calculation up to date with the rows and says whether it succeeded;
    // `search` is shared with the other searches that run one at a time.
    DesignerController(cavity& model, StatusBar& status, const DesignerWidgets& widgets,
                       std::function<bool()> calculated, SearchInProgress& search, QObject* parent = nullptr);

    // Enters the page; false refuses it (the cavity does not calculate).
    bool enter();
    // Leaves the page: the range rows and the condition rows go.
    void leave();
    // Adds a condition row at the end of the list, disabled when `disabled`.
    void addCondition(bool disabled = false);
    // Deletes the condition rows selected.
    void deleteConditions();
    // Deletes the condition row `id` (once the current command is done), if the list has it.
    void delCondition(int id);
    // A left press on the condition row `conditionID` with the keyboard `modifiers`.
    void selectCondition(int conditionID, Qt::KeyboardModifiers modifiers);
    // Runs the search over the rows' ranges and shows its table.
    void calcSolutions();
    void presentResults(SolutionsTab* table, DesignSolutions solutions);
    // The values of the solution shown at `row` of the solutions table, for the element rows.
    void useSolution(int row);
    // Empties the layout; its widgets are hidden and deleted once the current command is done.
    static void clearLayout(QLayout* layout);

    // The designer's records, one per element and one per parameter of the cavity, made when the
    // page is entered.
    std::vector<DesignerRecord> designerElements;
    std::vector<DesignerParameterRecord> designerParameters;
    // The condition rows, in the order they were added, and those selected.
    std::vector<ConditionRecord> conditionList;
    std::vector<int> conditionFocus;
    // The table of the last search.
    QPointer<SolutionsTab> solutionsBox;
    // The most rows the table keeps: a search stops when it has found that many.
    std::uint64_t solutionsRowLimit = 20'000'000;

    // The save dialog the table's export uses; an empty answer is a cancel.
    std::function<QString(const QString& title, const QString& filter)> askSaveFileName;

signals:
    // A search starts: its table is the plot page to show.
    void searchStarted();
    // The values of a solution to write into the rows (as one edit named `text`) and calculate.
    void solutionChosen(const orlenz::ParameterValuesFor& parameters, const orlenz::EntryValues& values,
                        const QString& text);

private:
    // Reads every range row and condition row once, for a search.
    DesignRequest readDesignRequest();

    cavity& model;
    StatusBar& status;
    const DesignerWidgets widgets;
    std::function<bool()> calculated;
    SearchInProgress& search;
    // The elements of the cavity the solutions on show were searched for, and the entry of each
    // that the search varied.
    CavityElements solutionsCavity;
    std::vector<EntryField> solutionsFields;
};

} // namespace orlenz
