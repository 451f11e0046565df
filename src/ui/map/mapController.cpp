/*
 * Runs the map page: it checks the settings against the model, calculates and shows the map, and
 * turns a chosen point into values for the entries or parameters. calculate keeps in mapCavity the
 * elements the map was made for, and usePoint compares them with the present ones before it uses
 * the map's element numbers. Problems are told in the status bar. The chosen values leave by the
 * valuesChosen signal and are not entered here.
 */
#include "ui/map/mapController.h"

#include "ui/common/comboItems.h"
#include "ui/common/statusBar.h"
#include "ui/designer/searchRunner.h"
#include "ui/map/mapPage.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

namespace orlenz {

// The window is the controller's parent, so it also destroys it, and it is handed to the progress
// run.
MapController::MapController(cavity& model, StatusBar& status, MapPage* page,
                             std::function<Digest()> rowsDigest, QWidget* window)
    : QObject(window), model(model), status(status), page(page), rowsDigest(std::move(rowsDigest)),
      window(window) {
    connect(page->calculateButton(), &QPushButton::clicked, this, &MapController::calculate);
    connect(page, &MapPage::pointChosen, this, &MapController::usePoint);
}

void MapController::setElements(const cavity::EntryTexts& lists) {
    page->setElements(comboItemsOf(lists.all));
}

void MapController::setParameters(const QStringList& names) {
    for (const QString& gone : page->setParameters(names))
        status.showMessage(QStringLiteral("The parameter %1 that an axis of the map varied is gone: the axis "
                                          "now varies an element.")
                               .arg(gone),
                           StatusBar::defaultTime, MessageKind::warning);
}

void MapController::calculate() {
    const std::optional<MapSettings> settings = page->settings();
    if (!settings) {
        status.showMessage(QStringLiteral("Please enter the ranges and numbers of values of X and Y."), 5000,
                           MessageKind::warning);
        return;
    }
    // The setup comes before the check of the settings, which is given the model. The message
    // relies on a failed setup having left a fault to read.
    if (!model.basicSetup()) {
        status.showMessage(
            QString::fromStdString(setupFaultMessage(*model.lastSetupFault(), model.elementList)),
            StatusBar::defaultTime, MessageKind::error);
        return;
    }
    if (const std::optional<std::string> problem = mapSettingsProblem(model, *settings)) {
        status.showMessage(QStringLiteral("Error: ") + QString::fromStdString(*problem),
                           StatusBar::defaultTime, MessageKind::error);
        return;
    }
    // The cavity's own point: its entries' values, or the parameters' where an axis varies one.
    const auto value = [this](const MapAxis& axis) -> EntryValue {
        if (axis.quantity().isParameter()) {
            // A parameter that is not found, or has no value, gives no value for the axis.
            const FormulaResult* parameter = parameterValues(model).find(axis.parameter);
            return parameter ? parameter->value : std::nullopt;
        }
        // The axis holds an index into the list, so it must be in range here.
        const ElementRecord& record = model.elementList[static_cast<std::size_t>(axis.element)];
        return axis.field == EntryField::entry1 ? record.entry1 : record.entry2;
    };
    const EntryValue x = value(settings->x);
    const EntryValue y = value(settings->y);
    // The cavity's own point needs both values; with one missing, the map is shown without it.
    const std::optional<QPointF> current =
        x && y ? std::optional<QPointF>(QPointF(*x, *y)) : std::optional<QPointF>();
    const QString xLabel = QString::fromStdString(variationLabel(model, settings->x.quantity()));
    const QString yLabel = QString::fromStdString(variationLabel(model, settings->y.quantity()));
    // Digest, elements and request are all taken before the run, because the rows could change
    // while the window goes on; together they describe the cavity the map is made from.
    const Digest madeFor = rowsDigest();
    const auto elements = elementsOf(model);
    const MapRequest request = mapRequest(model, *settings);
    // The window goes on while the map is calculated: no second map meanwhile. Disabling the
    // button, and the progress dialog, move the focus on; it comes back where the user had it.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    page->calculateButton()->setEnabled(false);
    ParameterMap map = runMapWithProgress(request, window);
    page->calculateButton()->setEnabled(true);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    // Set only after the run, so that until then a point chosen on the previous map is checked
    // against that map's own elements.
    mapCavity = elements;
    // Read before the map is moved into the page.
    const bool cancelled = map.status == SearchStatus::Cancelled;
    page->canvas()->setWavelength(request.wl_mm);
    page->showMap(std::move(map), xLabel, yLabel, current);
    emit mapShown(madeFor);
    if (cancelled)
        status.showMessage(QStringLiteral("Map cancelled: the points not calculated are grey."),
                           StatusBar::defaultTime, MessageKind::warning);
}

void MapController::usePoint(const PlotMapPoint& point) {
    // These are the settings of the map on display, which the entries of the page may no longer
    // match.
    const std::optional<MapSettings> shown = page->shownSettings();
    if (!shown)
        return;
    // With equal lists, an index from the map still means the same element, so mapCavity can be
    // indexed by it below.
    if (elementsOf(model) != mapCavity) {
        status.showMessage(QStringLiteral("Error: this map was made for another cavity: elements have been "
                                          "added, removed, moved or retyped since. Calculate the map again "
                                          "to use its values."),
                           StatusBar::defaultTime, MessageKind::error);
        return;
    }
    ParameterValuesFor parameters;
    EntryValues values;
    // Each axis goes into one of the two lists: with a parameter on X and an entry on Y, both
    // lists get one item. They leave in a single signal under one label.
    for (const auto& [axis, value] : {std::pair{shown->x, point.x}, std::pair{shown->y, point.y}}) {
        if (axis.quantity().isParameter())
            parameters.push_back({axis.parameter, roundedToAxis(axis, value)});
        else
            values.push_back({mapCavity[static_cast<std::size_t>(axis.element)].first, axis.field,
                              roundedToAxis(axis, value)});
    }
    emit valuesChosen(parameters, values, QStringLiteral("Use map point"));
}

} // namespace orlenz
