// The main window's designer commands: entering and leaving the designer page, adding, selecting
// and deleting condition rows, and the search for solutions with its table.

#include "designer/conditions.h"
#include "designer/requestCheck.h"
#include "ui/app/myApp.h"
#include "ui/designer/conditionWidget.h"
#include "ui/designer/designerWidget.h"
#include "ui/designer/searchRunner.h"
#include "ui/designer/solutionsModel.h"
#include "ui/designer/solutionsView.h"
#include "ui/editor/elementWidget.h"

#include <QLineEdit>

#include <algorithm>
#include <iostream>

namespace orlenz {

namespace {

// Chained arg() calls fill the lowest-numbered marker still open, so their order decides which
// count lands where: 500 examined out of 2000 reads "the first 500 of 2000 combinations".
QString cancelledText(const DesignSolutions& solutions) {
    return QStringLiteral("Search cancelled: the table shows the solutions among the first %1 of %2 "
                          "combinations.")
        .arg(solutions.combinationsExamined)
        .arg(solutions.combinationsTotal);
}

// The limit comes from the caller, so it has to be the value the request carried as maxRows;
// presentResults passes solutionsRowLimit, the same member readDesignRequest copies.
QString rowLimitText(const DesignSolutions& solutions, std::uint64_t limit) {
    return QStringLiteral("Search stopped at %1 solutions, the most the table holds: it shows those among "
                          "the first %2 of %3 combinations.")
        .arg(limit)
        .arg(solutions.combinationsExamined)
        .arg(solutions.combinationsTotal);
}

} // namespace

void MyApp::connectDesigner() {
    // The lambda drops the checked flag that clicked carries; connected directly, the slot would
    // receive it as disableWidget.
    connect(button_conditionAdd, &QPushButton::clicked, this, [this] { handle_button_conditionAdd(); });
    connect(button_conditionDel, &QPushButton::clicked, this, &MyApp::handle_button_conditionDel);
    connect(button_calcSolutions, &QPushButton::clicked, this, &MyApp::handle_button_calcSolutions);
}

// A changed cavity is calculated and plotted first, so that the plots show what the designer
// starts from.
bool MyApp::tab_designer_creation() {
    // Both tests come before a row is touched, so a refused entry leaves the designer's records as
    // they were. lastCalculationSucceeded has to be asked second, after the calculation it judges.
    if (!handle_button_calcCavity() || !lastCalculationSucceeded(cavity))
        return false;
    const std::vector<DesignerElement> elements = orlenz::designerElements(cavity);
    designerElements.clear();
    // The list runs parallel to cavity.elementList, so k picks the same element in both. The
    // element's ID goes into the record because useSolution later addresses the element by it.
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const ElementRecord& record = cavity.elementList[k];
        auto* row = new DesignerWidget(*this, record.Order, record.Type, record.entry1, record.entry2);
        designerListLayout->addWidget(row);
        designerElements.push_back({row->itemID, row, elements[k], record.ID});
    }
    // The first condition row is added disabled: it takes no input, so its preset condition stays
    // as it is and a press cannot select it for deletion.
    handle_button_conditionAdd(true);
    return true;
}

// The rows themselves live on until the event loop deletes them, so their condition records are
// dropped here to keep later commands from reaching them. The solutions layout is not emptied, so
// the last table survives leaving the page.
bool MyApp::tab_designer_destruction() {
    clearLayout(designerListLayout);
    clearLayout(designerConditionsLayout);
    conditionList.clear();
    return true;
}

// takeAt(0) removes the first item and moves the rest up, so the loop ends with a null item once
// the layout is empty. The caller then owns the item, but deleting it does not delete its widget,
// hence the two separate deletions. The widget goes by deleteLater because one of its own signals
// may still be running.
void MyApp::clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void MyApp::handle_button_conditionAdd(bool disableWidget) {
    auto* row = new ConditionWidget(*this);
    row->setEnabled(!disableWidget);
    designerConditionsLayout->addWidget(row);
    addCondition(row);
}

// delCondition changes conditionList and leaves conditionFocus alone, so this loop's iterators
// stay valid. An id that the list no longer has is skipped there.
void MyApp::handle_button_conditionDel() {
    for (const int id : conditionFocus)
        delCondition(id);
}

void MyApp::addCondition(ConditionWidget* row) {
    conditionList.push_back({row->conditionID(), row});
}

void MyApp::delCondition(int id) {
    const auto found = std::find_if(conditionList.begin(), conditionList.end(),
                                    [id](const ConditionRecord& record) { return record.ID == id; });
    if (found == conditionList.end())
        return;
    // The widget is reached through the record, so this has to come before the erase that
    // invalidates found.
    found->Widget->deleteLater();
    conditionList.erase(found);
}

// Modifiers are compared as a whole, so Shift and Ctrl held together count as a plain press. From
// a focus of {1}, Shift on 3 gives {1, 3}, Ctrl on 1 then gives {3}, and a plain press on 2 gives
// {2}. Ctrl on a row that is not selected changes nothing.
void MyApp::selectCondition(int conditionID, Qt::KeyboardModifiers modifiers) {
    if (modifiers == Qt::ShiftModifier) {
        conditionFocus.push_back(conditionID);
    } else if (modifiers == Qt::ControlModifier) {
        const auto found = std::find(conditionFocus.begin(), conditionFocus.end(), conditionID);
        if (found != conditionFocus.end())
            conditionFocus.erase(found);
    } else {
        conditionFocus = {conditionID};
    }
    // Every row is refreshed, not just the pressed one, because a plain press also deselects
    // others.
    for (const ConditionRecord& record : conditionList)
        record.Widget->setSelected(std::find(conditionFocus.begin(), conditionFocus.end(), record.ID) !=
                                   conditionFocus.end());
}

// The ranges are written back into the records before being copied to the request, which is why
// the loop takes them by reference. A record without a row passes on the values it already holds.
DesignRequest MyApp::readDesignRequest() {
    DesignRequest request;
    for (DesignerRecord& record : designerElements) {
        if (DesignerWidget* row = record.Widget) {
            record.element.start = row->readEntry("entry1");
            record.element.end = row->readEntry("entry2");
            record.element.count = row->readEntry("entry3");
        }
        request.elements.push_back(record.element);
    }
    for (const ConditionRecord& record : conditionList) {
        ConditionWidget* row = record.Widget;
        DesignCondition condition;
        condition.name = row->condition->currentText().toStdString();
        condition.start = row->readEntry("entry1");
        condition.end = row->readEntry("entry2");
        // The element choice is read just for conditions that refer to an element; for the others
        // the field keeps its default, whatever the combo box shows.
        if (conditionNeedsElement(condition.name))
            condition.element = elementNumberOf(row->onElement->currentText().toStdString());
        request.conditions.push_back(std::move(condition));
    }
    request.wl_mm = cavity.wl_mm;
    request.keep = KeepRule::EveryAnswer;
    request.maxRows = solutionsRowLimit;
    return request;
}

void MyApp::handle_button_calcSolutions() {
    if (searchRunning)
        return;
    const DesignRequest request = readDesignRequest();
    // This check stands before the old table is deleted, so a request with nothing to search
    // leaves the previous results on screen.
    if (const std::optional<std::string> reason = nothingToSearch(request)) {
        bottomBar->showMessage(QString::fromStdString(*reason), StatusBar::defaultTime, MessageKind::warning);
        return;
    }
    // The previous table goes at once, so that its rows make room for the next ones.
    delete solutionsBox.data();
    clearLayout(designerSolutionsLayout);
    solutionsBox = new SolutionsTab;
    solutionsBox->askSaveFileName = [this](const QString& title, const QString& filter) {
        return askSaveFileName(title, filter);
    };
    connect(solutionsBox, &SolutionsTab::statusMessage, this, [this](const QString& text, MessageKind kind) {
        bottomBar->showMessage(text, StatusBar::defaultTime, kind);
    });
    connect(solutionsBox, &SolutionsTab::solutionChosen, this, &MyApp::useSolution);
    // Notes which elements, in which order, the columns of the new table stand for. useSolution
    // compares this with the cavity and looks up the target elements in it.
    solutionsCavity.clear();
    for (const DesignerRecord& record : designerElements)
        solutionsCavity.emplace_back(record.elementID, record.element.Type);
    designerSolutionsLayout->addWidget(solutionsBox);
    // A widget added to a shown layout is shown only once the event loop runs again, which a
    // search that ends at once never lets happen before the results are presented.
    solutionsBox->show();
    tabWidget_plots->setCurrentWidget(tab_solutions);

    std::cout << "Calculating solutions" << std::endl;
    // The flag turns away a second click that arrives while the search is still running; it has to
    // be cleared before the results are presented or the button would stay without effect.
    searchRunning = true;
    DesignSolutions solutions = runSearchWithProgress(request, this);
    searchRunning = false;
    // The table is tested again because it may have been destroyed during the search.
    if (solutionsBox)
        presentResults(solutionsBox, std::move(solutions));
}

void MyApp::presentResults(SolutionsTab* table, DesignSolutions solutions) {
    const std::string failure = searchFailureMessage(solutions.status);
    if (!failure.empty()) {
        bottomBar->showMessage(QString::fromStdString(failure), StatusBar::defaultTime, MessageKind::error);
        return;
    }
    QString stopMessage;
    if (solutions.status == SearchStatus::Cancelled)
        stopMessage = cancelledText(solutions);
    else if (solutions.status == SearchStatus::RowLimit)
        stopMessage = rowLimitText(solutions, solutionsRowLimit);
    // With the first condition row every stable combination answers a condition: those are the
    // combinations the search kept, and without any the table stays without headers.
    std::size_t shown = 0;
    // This count and the rejection summary are taken before setSolutions, because the move hands
    // the solutions over and they must not be read afterwards.
    const bool kept = solutions.combinationsStable() > 0;
    const QString rejected = QString::fromStdString(rejectionSummary(solutions));
    if (kept)
        shown = table->setSolutions(std::move(solutions));
    if (!stopMessage.isEmpty())
        bottomBar->showMessage(stopMessage, StatusBar::defaultTime, MessageKind::warning);
    else if (kept && shown == 0)
        bottomBar->showMessage(QStringLiteral("Attention: No valid results. ") + rejected,
                               StatusBar::defaultTime, MessageKind::warning);
    else if (kept)
        bottomBar->showMessage(QStringLiteral("Calculations finished"));
}

void MyApp::useSolution(int row) {
    // The sign test has to precede the cast to size_t below, where -1 would become a huge index.
    if (!solutionsBox || !solutionsBox->model() || row < 0)
        return;
    // IDs, types and order must all match. Edited entry values do not count as a difference, so a
    // solution can still be used after the user has changed some of them.
    if (elementsOf(cavity) != solutionsCavity) {
        bottomBar->showMessage(
            QStringLiteral("Error: this solution was found for another cavity: elements have "
                           "been added, removed, moved or retyped since the search. Search "
                           "again to use its values."),
            StatusBar::defaultTime, MessageKind::error);
        return;
    }
    // The values of the row's element columns, in full, into the parameters they replaced.
    const SolutionsTable& table = solutionsBox->model()->table();
    // The row as shown need not be the row in the search's data, so it is translated once and that
    // index is used for the values.
    const std::size_t searchRow = table.searchRow(static_cast<std::size_t>(row));
    std::vector<EntryValueFor> values;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.column(column).kind != TableColumn::Kind::Element)
            continue;
        const std::size_t element = table.column(column).index;
        const auto& [elementID, type] = solutionsCavity[element];
        values.push_back({elementID, sweptParameter(type) == SweptParameter::entry1 ? "entry1" : "entry2",
                          table.solutions().value(searchRow, element)});
    }
    tabWidget_controls->setCurrentIndex(0);
    // The values have to be written before the calculation, which is what makes the plots follow
    // the chosen solution.
    writeEntryValues(values, QStringLiteral("Use solution"));
    handle_button_calcCavity();
    tabWidget_plots->setCurrentWidget(tab_cavity);
}

} // namespace orlenz
