/*
 * Carries the designer page from its rows to a chosen solution. enter() turns the model's elements
 * and parameters into row widgets with records beside them; calcSolutions() reads the rows into
 * one request, waits for the search and gives the outcome to presentResults(), which fills the
 * table or reports a failure. A pick in the table reaches useSolution(), which leaves the model
 * alone and emits the values for a receiver to write. Table columns index solutionsCavity and
 * solutionsFields, so both are captured as a search starts, in the order of designerElements.
 */
#include "ui/designer/designerController.h"

#include "designer/conditions.h"
#include "designer/requestCheck.h"
#include "designer/searchPlan.h"
#include "optics/variation.h"
#include "ui/common/statusBar.h"
#include "ui/designer/conditionWidget.h"
#include "ui/designer/searchRunner.h"
#include "ui/designer/solutionsModel.h"
#include "ui/designer/solutionsView.h"

#include <QBoxLayout>
#include <QComboBox>

#include <algorithm>
#include <iostream>

namespace orlenz {

namespace {

QString cancelledText(const DesignSolutions& solutions) {
    return QStringLiteral("Search cancelled: the table shows the solutions among the first %1 of %2 "
                          "combinations.")
        .arg(solutions.combinationsExamined)
        .arg(solutions.combinationsTotal);
}

// The three counts go in by call order: a limit of 1000 reached after 4000 of 9000 combinations
// reads "stopped at 1000 solutions" and "the first 4000 of 9000 combinations".
QString rowLimitText(const DesignSolutions& solutions, std::uint64_t limit) {
    return QStringLiteral("Search stopped at %1 solutions, the most the table holds: it shows those among "
                          "the first %2 of %3 combinations.")
        .arg(limit)
        .arg(solutions.combinationsExamined)
        .arg(solutions.combinationsTotal);
}

} // namespace

// The model, the status bar and the search flag are held by reference and must outlive the
// controller. The widgets struct is copied, so the caller's may be a temporary, but the layouts
// and validators it points to must stay alive.
DesignerController::DesignerController(cavity& model, StatusBar& status, const DesignerWidgets& widgets,
                                       std::function<bool()> calculated, SearchInProgress& search,
                                       QObject* parent)
    : QObject(parent), model(model), status(status), widgets(widgets), calculated(std::move(calculated)),
      search(search) {}

// A changed cavity is calculated and plotted first, so that the plots show what the designer
// starts from.
bool DesignerController::enter() {
    // Refusing here, before the records are cleared, leaves the page's state untouched.
    if (!calculated())
        return false;
    const std::vector<DesignerElement> elements = orlenz::designerElements(model);
    designerElements.clear();
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const ElementRecord& record = model.elementList[k];
        auto* row = new DesignerWidget(widgets.validatorFloat, widgets.validatorInt, record.Order,
                                       record.Type, record.entry1, record.entry2);
        widgets.rangeRows->addWidget(row);
        designerElements.push_back({row->itemID, row, elements[k], record.ID});
        // The row decides which entry is varied, so the record takes it from there. This also
        // gives every record a swept entry, which calcSolutions dereferences without a test.
        designerElements.back().element.swept = row->field();
    }
    designerParameters.clear();
    for (const ParameterDefinition& definition : parameterValues(model).table()) {
        // The parameter is looked up by name, and its start value becomes the row's initial value;
        // the record keeps the parameter so that readDesignRequest can fill in the range.
        const DesignerParameter parameter = designerParameter(model, definition.name);
        auto* row =
            new DesignerWidget(widgets.validatorFloat, widgets.validatorInt, parameter.name, parameter.start);
        widgets.rangeRows->addWidget(row);
        designerParameters.push_back({row, parameter});
    }
    // Added last and disabled: this row is always part of the request, and since it takes no
    // presses it never enters the selection that deleteConditions works through.
    addCondition(true);
    return true;
}

void DesignerController::leave() {
    clearLayout(widgets.rangeRows);
    clearLayout(widgets.conditionRows);
    conditionList.clear();
}

void DesignerController::clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Spacers and nested layouts have no widget, so for them just the item is deleted. A
        // widget is hidden first because it would otherwise stay painted until its delayed
        // deletion.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void DesignerController::addCondition(bool disabled) {
    auto* row = new ConditionWidget(model, widgets.validatorFloat);
    row->setEnabled(!disabled);
    // The row reports its own id with the press, so one slot serves all rows and no row needs to
    // know the list.
    connect(row, &ConditionWidget::pressed, this, &DesignerController::selectCondition);
    widgets.conditionRows->addWidget(row);
    conditionList.push_back({row->conditionID(), row});
}

void DesignerController::deleteConditions() {
    for (const int id : conditionFocus)
        delCondition(id);
}

// Looks the row up by id, not by position, since positions shift as rows are erased. An unknown
// id, such as one selected twice and already deleted, is ignored.
void DesignerController::delCondition(int id) {
    const auto found = std::find_if(conditionList.begin(), conditionList.end(),
                                    [id](const ConditionRecord& record) { return record.ID == id; });
    if (found == conditionList.end())
        return;
    found->Widget->deleteLater();
    conditionList.erase(found);
}

// Updates conditionFocus first and then repaints every row from it, so the list of ids is the one
// source of what is selected. With 4 and 5 selected, a plain press on 4 leaves {4} and the loop
// clears row 5. Shift and Ctrl together match neither test and act as a plain press.
void DesignerController::selectCondition(int conditionID, Qt::KeyboardModifiers modifiers) {
    if (modifiers == Qt::ShiftModifier) {
        conditionFocus.push_back(conditionID);
    } else if (modifiers == Qt::ControlModifier) {
        const auto found = std::find(conditionFocus.begin(), conditionFocus.end(), conditionID);
        if (found != conditionFocus.end())
            conditionFocus.erase(found);
    } else {
        conditionFocus = {conditionID};
    }
    for (const ConditionRecord& record : conditionList)
        record.Widget->setSelected(std::find(conditionFocus.begin(), conditionFocus.end(), record.ID) !=
                                   conditionFocus.end());
}

DesignRequest DesignerController::readDesignRequest() {
    DesignRequest request;
    for (DesignerRecord& record : designerElements) {
        if (DesignerWidget* row = record.Widget) {
            record.element.start = row->readEntry("entry1");
            record.element.end = row->readEntry("entry2");
            record.element.count = row->readEntry("entry3");
            // The choice may have changed since the page was entered, so the swept entry is read
            // again together with the range that belongs to it.
            record.element.swept = row->field();
        }
        request.elements.push_back(record.element);
    }
    // A parameter's row varies it only with more than one value: left at one, the parameter keeps
    // its own value (or formula), as an element's row keeps its entry.
    for (DesignerParameterRecord& record : designerParameters) {
        if (DesignerWidget* row = record.Widget) {
            record.parameter.start = row->readEntry("entry1");
            record.parameter.end = row->readEntry("entry2");
            record.parameter.count = row->readEntry("entry3");
        }
        if (valueCount(record.parameter) != 1.0)
            request.parameters.push_back(record.parameter);
    }
    // All of the cavity's parameter values go along, including those of rows just left out, so
    // that the search has a value for parameters it does not vary.
    request.parameterValues = parameterValues(model);
    for (const ConditionRecord& record : conditionList) {
        ConditionWidget* row = record.Widget;
        DesignCondition condition;
        condition.name = row->condition->currentText().toStdString();
        condition.start = row->readEntry("entry1");
        condition.end = row->readEntry("entry2");
        if (conditionNeedsElement(condition.name))
            condition.element = elementNumberOf(row->onElement->currentText().toStdString());
        condition.radius = row->radiusKind();
        request.conditions.push_back(std::move(condition));
    }
    request.wl_mm = model.wl_mm;
    request.keep = KeepRule::EveryAnswer;
    // The same member supplies the number in the row limit message, so the limit applied and the
    // limit reported agree.
    request.maxRows = solutionsRowLimit;
    return request;
}

void DesignerController::calcSolutions() {
    // The flag is shared with other searches, so one of those also blocks this command, not just a
    // second click on it.
    if (search.running)
        return;
    const DesignRequest request = readDesignRequest();
    if (const std::optional<std::string> reason = nothingToSearch(request)) {
        status.showMessage(QString::fromStdString(*reason), StatusBar::defaultTime, MessageKind::warning);
        return;
    }
    // The previous table goes at once, so that its rows make room for the next ones.
    delete solutionsBox.data();
    // Deleting the table has already taken it out of the layout; this removes whatever else still
    // stands there.
    clearLayout(widgets.solutionsArea);
    solutionsBox = new SolutionsTab;
    // The function is looked up when the table asks, not now, so it may be assigned after the
    // table is made, but it has to be set before the first export.
    solutionsBox->askSaveFileName = [this](const QString& title, const QString& filter) {
        return askSaveFileName(title, filter);
    };
    connect(solutionsBox, &SolutionsTab::statusMessage, this, [this](const QString& text, MessageKind kind) {
        status.showMessage(text, StatusBar::defaultTime, kind);
    });
    connect(solutionsBox, &SolutionsTab::solutionChosen, this, &DesignerController::useSolution);
    solutionsCavity.clear();
    solutionsFields.clear();
    // The fields are copied from the request, not read from the rows later, because the user can
    // change a row's choice while the table is on show. Both lists follow designerElements, so
    // element 2 of a solution belongs to entry 2 of each.
    for (const DesignerElement& element : request.elements)
        solutionsFields.push_back(*element.swept);
    for (const DesignerRecord& record : designerElements)
        solutionsCavity.emplace_back(record.elementID, record.element.Type);
    widgets.solutionsArea->addWidget(solutionsBox);
    // A widget added to a shown layout is shown only once the event loop runs again, which a
    // search that ends at once never lets happen before the results are presented.
    solutionsBox->show();
    // Emitted before the search because the call below returns once the search is over, too late
    // to bring its page to the front.
    emit searchStarted();

    std::cout << "Calculating solutions" << std::endl;
    search.running = true;
    DesignSolutions solutions = runSearchWithProgress(request, widgets.window);
    search.running = false;
    // The guarded pointer turns null if the table is destroyed while the search runs, and the
    // solutions are then dropped.
    if (solutionsBox)
        presentResults(solutionsBox, std::move(solutions));
}

// A failure ends here with the new table left empty. Otherwise the message for a stopped search
// takes precedence over "No valid results" and "finished", because the user must know that the
// table covers part of the combinations.
void DesignerController::presentResults(SolutionsTab* table, DesignSolutions solutions) {
    const std::string failure = searchFailureMessage(solutions.status);
    if (!failure.empty()) {
        status.showMessage(QString::fromStdString(failure), StatusBar::defaultTime, MessageKind::error);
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
    const bool kept = solutions.combinationsStable() > 0;
    // Read before the move below, after which solutions no longer holds the search's data.
    const QString rejected = QString::fromStdString(rejectionSummary(solutions));
    if (kept)
        shown = table->setSolutions(std::move(solutions));
    if (!stopMessage.isEmpty())
        status.showMessage(stopMessage, StatusBar::defaultTime, MessageKind::warning);
    else if (kept && shown == 0)
        status.showMessage(QStringLiteral("Attention: No valid results. ") + rejected, StatusBar::defaultTime,
                           MessageKind::warning);
    else if (kept)
        status.showMessage(QStringLiteral("Calculations finished"));
}

void DesignerController::useSolution(int row) {
    if (!solutionsBox || !solutionsBox->model() || row < 0)
        return;
    // A changed order counts as a difference too: with elements A and B swapped, column 0 would
    // otherwise write A's value into a different place in the cavity.
    if (elementsOf(model) != solutionsCavity) {
        status.showMessage(QStringLiteral("Error: this solution was found for another cavity: elements have "
                                          "been added, removed, moved or retyped since the search. Search "
                                          "again to use its values."),
                           StatusBar::defaultTime, MessageKind::error);
        return;
    }
    // The values of the row's element columns, in full, into the entries they replaced, and the
    // varied parameters' into the parameter table.
    const SolutionsTable& table = solutionsBox->model()->table();
    const std::size_t searchRow = table.searchRow(static_cast<std::size_t>(row));
    ParameterValuesFor parameters;
    const std::vector<std::string>& names = table.solutions().parameterNames;
    // Names and values share the index k, so the value at k of the search row belongs to names[k].
    for (std::size_t k = 0; k < names.size(); ++k)
        parameters.push_back({names[k], table.solutions().parameterValue(searchRow, k)});
    EntryValues values;
    for (int column = 0; column < table.columnCount(); ++column) {
        // Columns of other kinds are skipped, and the column's own index, not its position in the
        // table, says which element it shows.
        if (table.column(column).kind != TableColumn::Kind::Element)
            continue;
        const std::size_t element = table.column(column).index;
        values.push_back({solutionsCavity[element].first, solutionsFields[element],
                          table.solutions().value(searchRow, element)});
    }
    // Parameters and entries go out in one signal, so that the receiver can apply them as a single
    // edit and calculate once.
    emit solutionChosen(parameters, values, QStringLiteral("Use solution"));
}

} // namespace orlenz
