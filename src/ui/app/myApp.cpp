/*
 * Builds the main window and joins its parts: the constructor makes pages, plots, controllers,
 * prompts and the undo stack, with later steps using what earlier ones made. The row commands are
 * forwarded to the cavity editor, and a new wavelength is pushed on the undo stack as a command.
 * The document's signals then bring the wavelength field and the marks for unsaved and out-of-date
 * work back into step. New, Open and closing first ask settleUnsavedChanges(), which compares the
 * document's digest with the saved one. An event filter on the application gives the undo keys
 * pressed in this window's entries to its undo stack.
 */
#include "ui/app/myApp.h"

#include "document/snapshot.h"
#include "ui/app/windowState.h"
#include "ui/beamdata/beamDataPage.h"
#include "ui/common/numericEntry.h"
#include "ui/common/resourcePath.h"
#include "ui/editor/cavityCommands.h"
#include "ui/editor/cavityEditor.h"
#include "ui/editor/cavitySchematic.h"
#include "ui/editor/compensationController.h"
#include "ui/editor/elementWidget.h"
#include "ui/editor/parameterPanel.h"
#include "ui/map/mapController.h"
#include "ui/map/mapPage.h"
#include "ui/plots/matrixWidget.h"
#include "ui/plots/plotCanvas.h"
#include "ui/plots/plotToolbar.h"
#include "ui/sweeps/entryChoice.h"
#include "ui/sweeps/sweepsController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <iostream>
#include <limits>

namespace orlenz {

namespace {

// A box layout without margins or spacing on `container`, for rows and icons.
QBoxLayout* listLayout(QWidget* container, QBoxLayout::Direction direction,
                       std::optional<Qt::Alignment> alignment) {
    auto* layout = new QBoxLayout(direction, container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (alignment)
        layout->setAlignment(*alignment);
    return layout;
}

// The plot toolbars report the kind of a message as text. Whatever is neither "warning" nor
// "error", an empty text included, counts as information.
MessageKind messageKindOf(const QString& kind) {
    if (kind == QLatin1String("warning"))
        return MessageKind::warning;
    if (kind == QLatin1String("error"))
        return MessageKind::error;
    return MessageKind::info;
}

// The type name an element button stands for, from its object name ("button_flatMirror" gives
// "Flat Mirror").
std::string typeNameOfButton(const QString& objectName) {
    // Seven characters are the length of "button_". The rest is split at its last capital:
    // "flatMirror" gives "flat" and "Mirror", while "distance" has no capital and becomes
    // "Distance" as a whole.
    const QString rest = objectName.mid(7);
    const auto capitalised = [](const QString& word) {
        return word.left(1).toUpper() + word.mid(1).toLower();
    };
    int lastUpper = -1;
    for (int i = 0; i < rest.size(); ++i)
        if (rest[i].isUpper())
            lastUpper = i;
    if (lastUpper < 0)
        return capitalised(rest).toStdString();
    return (capitalised(rest.left(lastUpper)) + QLatin1Char(' ') + rest.mid(lastUpper)).toStdString();
}

} // namespace

// The order of the steps matters. setupUi() makes the widgets that initUI() and drawCanvas()
// extend; initUI() makes the status bar and the validators that later steps pass on. The two
// designer layouts must exist before designer_setup(), and the page placed by drawCanvas() before
// matching_setup(). edit_setup() makes the undo stack that the cavity editor and the parameter
// panel take by reference.
MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    initResources();
    setStyleSheet(readResourceText(QStringLiteral("style_main.css")).value_or(QString()));
    setupUi(this);
    initUI();
    drawCanvas();
    designer_list_setup();
    designer_conditions_setup();
    analysis_setup();
    designer_setup();
    matching_setup();
    cavity.customEntryPrompt = [this](char entry) { return askCustomEntry(entry); };
    // The file dialogs are held as functions, so callers do not depend on QFileDialog. A cancelled
    // dialog gives an empty path, which openCavity() and fileSave() take as no choice.
    askOpenFileName = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    askSaveFileName = [this](const QString& title, const QString& startPath, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, startPath, filter);
    };
    askUseAnyway = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Out-of-date result"), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        // With No as the default, pressing Return does not let an out-of-date result through.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    applicationDir = QCoreApplication::applicationDirPath();
    endProgram = [] { QCoreApplication::exit(0); };
    edit_setup();
    cavity_editor_setup();
    parameter_panel_setup();
    connectSignals();
    connectActions();
    // The new document counts as saved, so that closing it untouched asks nothing. This has to
    // come before desktop_setup(), which compares with this digest for the mark in the title.
    digests.savedMD5 = documentSavingList().digest;
    checkupdates();
    wlLabel = bottomBar->init_statusBar(cavity.wl_mm);
    desktop_setup();
    // Comes after the Map and Mode matching pages are in place, so that a remembered plot page can
    // be one of them.
    restoreWindowState(*this);
}

// The application outlives the window: what it tells the window (focus changes, the events the
// window filters) must stop before the window's widgets are torn down, while the window is still
// a MyApp.
MyApp::~MyApp() {
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
}

void MyApp::initUI() {
    auto* wlCaption = new QLabel(QStringLiteral("λ = "));
    wlCaption->setMinimumWidth(35);
    wlCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    wlBox = new QLineEdit(QStringLiteral("1000"));
    wlBox->setPlaceholderText(QStringLiteral("nm"));
    wlBox->setMaximumWidth(90);
    wlBox->setAlignment(Qt::AlignCenter);
    wlBox->setToolTip(QStringLiteral("Wavelength in nanometres"));
    toolBar->addSeparator();
    toolBar->addWidget(wlCaption);
    toolBar->addWidget(wlBox);
    toolBar->addWidget(new QLabel(QStringLiteral(" nm")));

    // The combo box's index is looked up in its layout, so that the new choice stands right after
    // it wherever the form puts it. The beam-size entry below is placed in the same way.
    stabilityEntry = new EntryChoice(stability_comboBox, label_stabilityUnit);
    layout_stabilityControls->insertWidget(layout_stabilityControls->indexOf(stability_comboBox) + 1,
                                           stabilityEntry);
    beamsizeEntry = new EntryChoice(beamsize_comboBox_var, label_beamsizeUnit);
    layout_beamSizeElements->insertWidget(layout_beamSizeElements->indexOf(beamsize_comboBox_var) + 1,
                                          beamsizeEntry);

    bottomBar = std::make_unique<StatusBar>(Ui::MainWindow::statusBar);
    // Qt applies style rules that depend on a property when it polishes a widget. The button is
    // therefore unpolished and polished again after the property is set; otherwise it could keep
    // its former look.
    button_calcCavity->setProperty("calculate", true);
    button_calcCavity->style()->unpolish(button_calcCavity);
    button_calcCavity->style()->polish(button_calcCavity);

    // The window is the parent of the validators and deletes them; the fields that share one do
    // not own it.
    validatorInt = new QIntValidator(this);
    validatorFloatPositive = new PositiveValidator(this);
    validatorFloat = new NumericEntryValidator(this);
    validatorEntry = new FormulaEntryValidator(this);
    wlBox->setValidator(validatorFloatPositive);
    for (QLineEdit* field :
         {stability_xstart, stability_xend, beamsize_xstart, beamsize_xend, crossSectionBox})
        field->setValidator(validatorFloat);
}

void MyApp::drawCanvas() {
    cavityPlot = new PlotCanvas(QStringLiteral("z (mm)"), QStringLiteral("w (µm)"));
    stabilityPlot =
        new PlotCanvas(QStringLiteral("Variation of element X (mm)"), QStringLiteral("Stability (norm.)"));
    beamsizePlot = new PlotCanvas(QStringLiteral("Variation of element X (mm)"),
                                  QStringLiteral("Beam size at element X (µm)"));
    crossSectionPlot = new PlotCanvas(QStringLiteral("Tangential (µm)"), QStringLiteral("Sagittal (µm)"));

    // placePlot() needs a box layout. tab_cavity gets a new one here, while the form must already
    // have given one to the stability, beam-size and cross-section tabs for the casts to succeed.
    cavityPlot_toolbar = placePlot(cavityPlot, new QVBoxLayout(tab_cavity), QStringLiteral("beam"));
    stabilityPlot_toolbar = placePlot(stabilityPlot, qobject_cast<QBoxLayout*>(tab_stability->layout()),
                                      QStringLiteral("stability"));
    beamsizePlot_toolbar = placePlot(beamsizePlot, qobject_cast<QBoxLayout*>(tab_beamSize->layout()),
                                     QStringLiteral("beam-size"));
    crossSectionPlot_toolbar =
        placePlot(crossSectionPlot, qobject_cast<QBoxLayout*>(tab_crossSection->layout()),
                  QStringLiteral("cross-section"));
    placeBeamDataPage();
    placeMatchingPage();
    placeMapPage();

    tabWidget_plots->setCurrentWidget(tab_cavity);
    tabWidget_controls->setCurrentIndex(0);
    // No cavity qualifies for the designer yet; toggleDesigner() enables the tab when the elements
    // allow it.
    tabWidget_controls->setTabEnabled(1, false);
}

// Puts `plot` into `layout` with its navigation toolbar below it.
PlotToolbar* MyApp::placePlot(PlotCanvas* plot, QBoxLayout* layout, const QString& exportName) {
    auto* toolbar = new PlotToolbar(plot);
    // The toolbar gets a function and not the path itself, so that its exports follow a later Open
    // or Save as. A cavity without a file gives an empty path.
    toolbar->nameExports(exportName, [this] { return saveFile.value_or(QString()); });
    // The stretch of 1 gives the plot the room that the toolbar does not need.
    layout->addWidget(plot, 1);
    layout->addWidget(toolbar);
    connect(toolbar, &PlotToolbar::statusMessage, this, [this](const QString& text, const QString& kind) {
        bottomBar->showMessage(text, StatusBar::defaultTime, messageKindOf(kind));
    });
    return toolbar;
}

void MyApp::placeBeamDataPage() {
    beamDataPage = new BeamDataPage;
    (new QVBoxLayout(tab_beamData))->addWidget(beamDataPage);
    // The start path is built when the dialog opens, so it follows the file name the cavity has at
    // that moment.
    beamDataPage->askSaveFileName = [this](const QString& title, const QString& filter) {
        return askSaveFileName(title, exportStartPath(QStringLiteral("beam-data"), QStringLiteral("csv")),
                               filter);
    };
    connect(beamDataPage, &BeamDataPage::statusMessage, this, [this](const QString& text, MessageKind kind) {
        bottomBar->showMessage(text, StatusBar::defaultTime, kind);
    });
}

// The Map page follows the beam-size sweep.
void MyApp::placeMapPage() {
    mapPage = new MapPage;
    tabWidget_plots->insertTab(tabWidget_plots->indexOf(tab_beamSize) + 1, mapPage, QStringLiteral("Map"));
    // The Map page brings its own toolbar, which must be among its children. It gets the same file
    // name and message route here that placePlot() gives the other toolbars.
    auto* mapToolbar = mapPage->findChild<PlotToolbar*>();
    mapToolbar->nameExports(QStringLiteral("map"), [this] { return saveFile.value_or(QString()); });
    connect(mapToolbar, &PlotToolbar::statusMessage, this, [this](const QString& text, const QString& kind) {
        bottomBar->showMessage(text, StatusBar::defaultTime, messageKindOf(kind));
    });
}

void MyApp::designer_list_setup() {
    designerListLayout = listLayout(scrollArea_computation_layout, QBoxLayout::TopToBottom, Qt::AlignTop);
}

void MyApp::designer_conditions_setup() {
    designerConditionsLayout =
        listLayout(scrollArea_conditions_layout, QBoxLayout::TopToBottom, Qt::AlignTop);
    // Without an alignment the solutions can fill the height of their area, whereas the conditions
    // above gather at the top.
    designerSolutionsLayout = listLayout(scrollArea_solutionsContent, QBoxLayout::TopToBottom, std::nullopt);
}

// The element rows and the schematic follow the document; the element lists, the title and the
// out-of-date marks follow every change of what the user wrote.
void MyApp::cavity_editor_setup() {
    cavityEditor = new CavityEditor(document, *undoStack, *scrollArea_elements, *element_list_scroll,
                                    *scroll_cavityIconsArea, *validatorEntry, this);
    elementListLayout = cavityEditor->listLayout();
    cavitySchematic = cavityEditor->schematic();
    // Two things call for centring again: scrolling the list changes its middle row, and a new
    // range of the strip's scroll bar means that the schematic or the strip has another width.
    connect(scrollArea_elements->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MyApp::showRowsInSchematic);
    connect(scrollArea_cavityIcons->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &MyApp::showRowsInSchematic);
    connect(cavityEditor, &CavityEditor::calculateRequested, button_calcCavity, &QPushButton::click);
    compensation = new CompensationController(cavity, *cavityEditor, *bottomBar, this);
    // Values the compensation has applied are calculated at once, without a press of the button.
    connect(compensation, &CompensationController::applied, this, &MyApp::handle_button_calcCavity);
    connect(cavityEditor, &CavityEditor::elementListChanged, this, &MyApp::elementListChanged);
    connect(&document, &CavityRows::entryTextChanged, this, &MyApp::cavityEdited);
    // The change may have come from the field itself or from an undo. The text is compared first,
    // because setText() moves the cursor to the end and drops the selection even where the text is
    // the same.
    connect(&document, &CavityRows::wavelengthChanged, this, [this] {
        if (wlBox->text() != document.wavelengthText())
            wlBox->setText(document.wavelengthText());
        StatusBar::showWavelength(wlLabel, cavity.wl_mm);
        cavityEdited();
    });
}

// The parameter panel stands below the element list, which takes the room the panel does not
// need; a change of the table marks the window modified and the results out of date, as any edit
// of the rows does.
void MyApp::parameter_panel_setup() {
    parameterPanel = new ParameterPanel(document, *undoStack);
    layout_editor->insertWidget(layout_editor->indexOf(groupBox_elements) + 1, parameterPanel);
    connect(parameterPanel, &ParameterPanel::statusMessage, this,
            [this](const QString& text, MessageKind kind) {
                bottomBar->showMessage(text, StatusBar::defaultTime, kind);
            });
    connect(&document, &CavityRows::parametersChanged, this, &MyApp::cavityEdited);
}

// A schematic wider than its strip scrolls with the list: the icon of the row in the middle of
// the list's screen stands in the middle of the strip.
void MyApp::showRowsInSchematic() {
    const int rowHeight = cavityEditor->rowHeight();
    // A height of zero would be a divisor below, and an empty document would give clamp() an upper
    // bound of -1, under its lower bound of 0.
    if (rowHeight <= 0 || document.count() == 0)
        return;
    // Dividing a pixel position by the common row height gives a row index. With a scroll value of
    // 300, a viewport 200 high and rows of 40, the middle is (300 + 100) / 40 = 10.
    const int middle =
        (scrollArea_elements->verticalScrollBar()->value() + scrollArea_elements->viewport()->height() / 2) /
        rowHeight;
    // A list shorter than its screen can put the middle past the last row: with three rows and a
    // middle of 5 the clamp gives 2, the last row.
    const QRectF icon = cavitySchematic->imageRect(std::clamp(middle, 0, document.count() - 1));
    const QPoint centre = cavitySchematic->mapTo(scroll_cavityIconsArea, icon.center().toPoint());
    // A margin of half the strip's width makes ensureVisible() bring the icon to the centre and
    // not merely into view, as far as the scroll range allows.
    scrollArea_cavityIcons->ensureVisible(centre.x(), centre.y(),
                                          scrollArea_cavityIcons->viewport()->width() / 2, 0);
}

// Edits of an entry's text go straight to cavityEdited(). Changes of the list itself come through
// here, because they can also alter the elements on offer and whether the designer may be opened.
void MyApp::elementListChanged() {
    populateComboBoxes();
    toggleDesigner();
    cavityEdited();
}

// The count of rows is the position after the last one, so the element is appended;
// insertElement() takes a position instead.
void MyApp::handle_button_addElement(const std::string& typeName, const EntryValue& value1,
                                     const EntryValue& value2) {
    cavityEditor->addElement(typeName, document.count(), value1, value2);
}

void MyApp::insertElement(const std::string& typeName, int position) {
    cavityEditor->addElement(typeName, position);
}

void MyApp::updateElementList() {
    cavityEditor->updateElementList();
}

void MyApp::selectElement(int elementID, Qt::KeyboardModifiers modifiers) {
    cavityEditor->selectElement(elementID, modifiers);
}

void MyApp::handle_button_moveUp() {
    cavityEditor->moveSelectionUp();
}

void MyApp::handle_button_moveDown() {
    cavityEditor->moveSelectionDown();
}

void MyApp::handle_button_compensate() {
    compensation->open();
}

void MyApp::handle_button_delete() {
    cavityEditor->deleteSelection();
}

ElementWidget* MyApp::elementRow(int order) {
    return cavityEditor->elementRow(order);
}

void MyApp::moveElement(int elementID, int position) {
    cavityEditor->moveElement(elementID, position);
}

std::vector<int> MyApp::elementOrder() const {
    return document.order();
}

void MyApp::writeResultValues(const ParameterValuesFor& parameters, const EntryValues& values,
                              const QString& text) {
    cavityEditor->writeResultValues(parameters, values, text);
}

void MyApp::connectSignals() {
    connect(button_moveUp, &QPushButton::clicked, this, &MyApp::handle_button_moveUp);
    connect(button_moveDown, &QPushButton::clicked, this, &MyApp::handle_button_moveDown);
    connect(button_delete, &QPushButton::clicked, this, &MyApp::handle_button_delete);
    connect(button_calcCavity, &QPushButton::clicked, this, &MyApp::handle_button_calcCavity);
    connect(button_compensate, &QPushButton::clicked, this, &MyApp::handle_button_compensate);
    connect(button_calcStability, &QPushButton::clicked, this, &MyApp::handle_button_calcStability);
    connect(button_calcBeamsize, &QPushButton::clicked, this, &MyApp::handle_button_calcBeamsize);
    connect(button_crossSectionUpdate, &QPushButton::clicked, this, &MyApp::handle_button_crossSectionUpdate);
    connect(crossSectionSlider, &QSlider::valueChanged, this, &MyApp::modified_crossSectionSlider);
    connect(crossSectionBox, &QLineEdit::returnPressed, this, &MyApp::handle_crossSectionBox_entered);
    for (QPushButton* button : {button_flatMirror, button_curvedMirror, button_distance, button_block,
                                button_brewsterPlate, button_brewsterCrystal, button_flatInterface,
                                button_curvedInterface, button_thinLens, button_customElement}) {
        // The type comes from the button's object name and is captured by value. Renaming one of
        // these buttons in the form therefore changes the element it adds.
        const std::string type = typeNameOfButton(button->objectName());
        connect(button, &QPushButton::clicked, this, [this, type] { handle_button_addElement(type); });
    }
    connect(tabWidget_controls, &QTabWidget::currentChanged, this, &MyApp::handle_controlTab_changed);
    connect(wlBox, &QLineEdit::editingFinished, this, &MyApp::setWavelength);
    // Return raises both returnPressed and editingFinished, so setWavelength() runs twice; the
    // second run finds the wavelength unchanged and pushes nothing. Slots run in the order they
    // were connected, so this connection must stay ahead of the next one, which calculates with
    // the wavelength set here.
    connect(wlBox, &QLineEdit::returnPressed, this, &MyApp::setWavelength);
    // Return calculates with the new wavelength, as Return in an element's entry does, so that
    // the plots never show an older wavelength than the field.
    connect(wlBox, &QLineEdit::returnPressed, this, [this] {
        // With no elements there is nothing to calculate, and Return just sets the wavelength.
        if (!cavity.elementList.empty())
            button_calcCavity->click();
    });
}

void MyApp::connectActions() {
    // fileNew() clears the document without asking, so the question about unsaved changes comes
    // first.
    connect(actionNew, &QAction::triggered, this, [this] {
        if (settleUnsavedChanges())
            fileNew();
    });
    connect(actionOpen, &QAction::triggered, this, &MyApp::openCavity);
    // The lambda keeps the checked flag of triggered away from fileSave(), whose first parameter
    // is the bool that asks for another name.
    connect(actionSave, &QAction::triggered, this, [this] { fileSave(); });
    connect(actionSaveAs, &QAction::triggered, this, [this] { fileSave(true); });
    connect(actionQuit, &QAction::triggered, this, &MyApp::quit);
    connect(actionUpdate, &QAction::triggered, this, &MyApp::updateOrlenz);
    connect(actionToolbar, &QAction::toggled, toolBar, &QToolBar::setVisible);
    connect(actionABCD, &QAction::triggered, this, &MyApp::showABCD);
}

// The Edit menu and the toolbar's Undo and Redo, whose texts name the edit they take back or do
// again. Ctrl+Z in an entry is the window's Undo too (eventFilter), never the entry's own.
void MyApp::edit_setup() {
    undoStack = new QUndoStack(this);
    // The stack's own actions follow it: they are enabled while there is a step to take and carry
    // the text of that step. The same two actions serve the menu, the toolbar and eventFilter().
    actionUndo = undoStack->createUndoAction(this);
    actionUndo->setIcon(QIcon(QStringLiteral(":/Icons/t_undo.png")));
    actionUndo->setShortcuts({QKeySequence(Qt::CTRL + Qt::Key_Z)});
    actionRedo = undoStack->createRedoAction(this);
    actionRedo->setIcon(QIcon(QStringLiteral(":/Icons/t_redo.png")));
    actionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)});
    for (QAction* action : {actionUndo, actionRedo}) {
        menuEdit->addAction(action);
        toolBar->insertAction(actionUpdate, action);
        // The toolbar shows the icon; the text that names the edit is its tooltip.
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    toolBar->insertSeparator(actionUpdate);
    // Key events go to the entry that has the focus, and new rows bring new entries. A filter on
    // the application sees them all without being installed on each one.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { ++cavityEditor->focusSpan; });
}

namespace {

bool isShortcutOf(const QKeyEvent& key, const QAction& action) {
    // Modifiers and key are joined into one code, as a key sequence holds them, and must match as
    // a whole: Ctrl+Shift+Z is Redo and does not also count as Ctrl+Z.
    const QKeySequence pressed(static_cast<int>(key.modifiers()) | key.key());
    const QList<QKeySequence> shortcuts = action.shortcuts();
    return std::any_of(shortcuts.begin(), shortcuts.end(),
                       [&pressed](const QKeySequence& shortcut) { return shortcut == pressed; });
}

} // namespace

bool MyApp::eventFilter(QObject* watched, QEvent* event) {
    // An entry takes the undo and redo keys for its own text history; in this window they go to
    // the window's Undo and Redo instead.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // The cast gives null for whatever is not a line edit, and such events pass on below.
        // Entries in other windows, such as dialogs, keep their own undo history.
        auto* entry = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (entry && entry->window() == this) {
            for (QAction* action : {actionUndo, actionRedo}) {
                if (!isShortcutOf(*key, *action))
                    continue;
                // Qt sends a ShortcutOverride before the KeyPress. Accepting it keeps the shortcut
                // itself from firing and lets the key arrive as a KeyPress, where the action is
                // triggered; acting on both events would undo two steps for one press.
                if (event->type() == QEvent::KeyPress)
                    action->trigger();
                event->accept();
                // The key is taken even when there is nothing to undo or redo, so that the entry
                // does not fall back on its own history.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The sweeps and the map are given the same names in the document's order, so that a parameter is
// on offer in both.
void MyApp::offerParameters() {
    QStringList names;
    for (const ParameterDefinition& parameter : document.parameters())
        names << QString::fromStdString(parameter.name);
    sweeps->setParameters(names);
    mapController->setParameters(names);
}

void MyApp::populateComboBoxes() {
    const orlenz::cavity::EntryTexts lists = cavity.optionMenuLists();
    sweeps->setElements(lists);
    mapController->setElements(lists);
}

// Both conditions must hold. Should one be lost while the designer is open, disabling its tab
// makes Qt select another enabled tab, and handle_controlTab_changed() runs.
void MyApp::toggleDesigner() {
    tabWidget_controls->setTabEnabled(1, cavity.minimumElements() && cavity.closedCavity());
}

void MyApp::handle_controlTab_changed(int index) {
    // The designer is entered for index 1 alone, as the left side of the condition is tested
    // first. If entering is refused, going back to index 0 emits currentChanged again, so this
    // method runs a second time, nested, and calls tab_designer_destruction(). The designer's
    // leave() can therefore follow an enter() that returned false.
    if (index == 1 && !tab_designer_creation())
        tabWidget_controls->setCurrentIndex(0);
    else if (index == 0)
        tab_designer_destruction();
}

void MyApp::quit() {
    std::cout << "quit" << std::endl;
    // Goes through closeEvent(), so that quitting from the menu also asks about unsaved changes.
    close();
}

EntryValue MyApp::readEntry(QLineEdit* field) {
    return readNumericEntry(*field);
}

void MyApp::setWavelength() {
    const EntryValue nanometres = readEntry(wlBox);
    // A field that does not read as a number leaves the wavelength as it was.
    if (!nanometres)
        return;
    // The field holds nanometres and the model millimetres: 1000 becomes 0.001.
    const double millimetres = *nanometres / 1000000.0;
    // An exact comparison is enough, since the same number in the field gives the same quotient.
    // It keeps steps that change nothing out of the undo history.
    if (millimetres == cavity.wl_mm)
        return;
    // The command holds text and value from before and after, so that undoing can give the field
    // its former text and not one made anew from the number.
    undoStack->push(new WavelengthCommand(document, {document.wavelengthText(), cavity.wl_mm},
                                          {wlBox->text(), millimetres}));
}

// Asks for one entry of a custom matrix, with the identity as the starting point: 1 for A and D, 0
// for the others. A cancelled dialog gives no value, which differs from an entered 0.
std::optional<double> MyApp::askCustomEntry(char entry) {
    bool accepted = false;
    const double start = (entry == 'A' || entry == 'D') ? 1.0 : 0.0;
    // The range runs from -max to max, because min() of a floating-point type is its smallest
    // positive normal value and not its lowest.
    const double limit = std::numeric_limits<double>::max();
    const double value =
        QInputDialog::getDouble(this, QStringLiteral("Custom ABCD element"),
                                QStringLiteral("Element %1").arg(entry), start, -limit, limit, 10, &accepted);
    if (!accepted)
        return std::nullopt;
    return value;
}

// True means that the caller may let the document go: it was unmodified, has been saved, or was
// discarded by the user. Cancel gives false, and so does a save that fails or is called off, which
// keeps the changes in the window.
bool MyApp::settleUnsavedChanges() {
    const SavingList current = documentSavingList();
    if (digests.checkHash(current.digest))
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save cavity?"),
                    QStringLiteral("The document has been modified."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(QStringLiteral("Do you want to save your changes?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // The list that was compared is also the one written, so what reaches the file is what the
        // question was about. Passing it also keeps fileSave() from ending early with its message
        // that nothing has changed.
        return fileSave(false, &current);
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MyApp::closeEvent(QCloseEvent* event) {
    std::cout << "close event called" << std::endl;
    // Ignoring the event keeps the window open. Neither the matrices windows nor the stored window
    // state have been touched by then.
    if (!settleUnsavedChanges()) {
        event->ignore();
        return;
    }
    // showMatrices() creates these windows without a parent, so they do not close along with this
    // one.
    for (MainWidget* matrices : results.matricesWindows())
        matrices->close();
    // Written once the closing is settled, so a cancelled close stores nothing.
    saveWindowState(*this);
    event->accept();
}

} // namespace orlenz
