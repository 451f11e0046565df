#pragma once
// The main window: builds the window from its form, owns the cavity model and its document, the
// cavity editor, the page controllers and the results state, and wires them together. The
// commands live in the editor and the controllers; the handler names of the design stay here as
// one-line forwards to them.

#include "document/cavityRows.h"
#include "document/changeDigests.h"
#include "document/fileChange.h"
#include "optics/physics.h"
#include "ui/app/calculationResults.h"
#include "ui/app/recentFiles.h"
#include "ui/common/entryValues.h"
#include "ui/common/statusBar.h"
#include "ui/designer/searchRunner.h"
#include "updates/backgroundVersionCheck.h"
#include "updates/versionCheck.h"

#include "ui_gui.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QIntValidator;
class QUndoStack;

namespace orlenz {

class CavityEditor;
class ElementWidget;
class MainWidget;
class BeamDataController;
class BeamDataPage;
class CavityCalculation;
class CavitySchematic;
class CompensationController;
class CrossSectionController;
class DesignerController;
class MatchingController;
class MatchingPage;
class PlotCanvas;
class EntryChoice;
class MapController;
class MapPage;
class PlotToolbar;
class NumericEntryValidator;
class FormulaEntryValidator;
class ParameterPanel;
class PositiveValidator;
class SolutionsTab;
class SweepsController;

class MyApp : public QMainWindow, public Ui::MainWindow {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    // Start-up and main window.
    void populateComboBoxes();
    // Offers the cavity's parameters to the sweeps and the map, after the elements.
    void offerParameters();
    void toggleDesigner();
    void handle_controlTab_changed(int index);
    // File menu Quit: closes the window through the unsaved-changes question.
    void quit();
    EntryValue readEntry(QLineEdit* field);
    // Applies the wavelength field, as one edit when it gives another wavelength.
    void setWavelength();
    // Designer page (the designer controller): entering it (false refuses it), leaving it,
    // the condition rows and the search for solutions.
    bool tab_designer_creation();
    bool tab_designer_destruction();
    void handle_button_conditionAdd(bool disableWidget = false);
    void handle_button_conditionDel();
    void handle_button_calcSolutions();
    void presentResults(SolutionsTab* table, DesignSolutions solutions);
    // Empties the layout; its widgets are hidden and deleted once the current command is done.
    void clearLayout(QLayout* layout);

    // Element rows, selection, reordering and deletion: forwards to the cavity editor, where each
    // handler that changes the cavity pushes one command (cavityCommands.h) on the undo stack.
    // `typeName` is normalised ("brewster  PLATE" adds a "Brewster Plate").
    void handle_button_addElement(const std::string& typeName, const EntryValue& value1 = std::nullopt,
                                  const EntryValue& value2 = std::nullopt);
    void updateElementList();
    // A left press on the row `elementID` with the keyboard `modifiers`.
    void selectElement(int elementID, Qt::KeyboardModifiers modifiers);
    void handle_button_moveUp();
    void handle_button_moveDown();
    void handle_button_delete();
    // The row at `order` with its columns, which it then keeps; none past the end.
    ElementWidget* elementRow(int order);
    // Adds an element of `typeName` at `position` (0 to the number of elements), as one edit.
    void insertElement(const std::string& typeName, int position);
    // Moves the element `elementID` to `position`, as one edit.
    void moveElement(int elementID, int position);
    // The identities of the elements in cavity order.
    std::vector<int> elementOrder() const;

    // The undo history of the cavity's edits; New and Open start it afresh.
    QUndoStack* undoStack = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;

    // Analysis commands, each forwarded to the controller of its page.
    bool handle_button_calcCavity();
    void handle_button_calcStability();
    void handle_button_calcBeamsize();
    bool handle_button_crossSectionUpdate();
    bool modified_crossSectionSlider(int value);
    void update_crossSectionBox(double z);
    // A position typed into the cross-section's position box: the slider goes to the nearest point.
    void handle_crossSectionBox_entered();
    bool showABCD();
    // The folding angle that compensates the astigmatism of the Brewster element (its dialog).
    void handle_button_compensate();
    // The matrices windows that are still open.
    std::vector<MainWidget*> matricesWindows() const;

    // Document commands.
    void fileNew();
    void openCavity();
    bool fileOpen(const QString& path);
    void showLoaded(const std::string& setupProblem);
    // Save, or Save as with `saveAs`. The close prompt hands over `closing`, the snapshot it took,
    // which is then written without comparing it with the saved digest. A failed Save as leaves
    // the document's file name as it was. Save first checks the file on disk (askBeforeOverwriting).
    bool fileSave(bool saveAs = false, const SavingList* closing = nullptr);
    // Asks, when another program changed or removed the document's file (`change`) since it was
    // opened or last saved, whether to write over it (or write it again), to save under another
    // name or to cancel.
    enum class OverwriteAnswer { overwrite, saveAs, cancel };
    OverwriteAnswer askBeforeOverwriting(const QString& path, FileChange change);
    // The question before unsaved changes would be lost (closing, New, Open, Open recent,
    // Update): Save, Discard or Cancel. True when the caller may go on: nothing was unsaved, the
    // cavity was saved, or the user discarded the changes.
    bool settleUnsavedChanges();
    // The digest of the cavity as its rows show it, read without colouring any entry.
    Digest rowsDigest() const;
    // The Open command once it has a path (also a file named on the command line or chosen
    // from the recent files): opens it and makes it the document's file.
    void openCavityFile(const QString& path);

    // The file dialogs, given their title and filter (and for saving the path it starts at); an
    // empty answer is a cancel. Tests replace them.
    std::function<QString(const QString& title, const QString& filter)> askOpenFileName;
    std::function<QString(const QString& title, const QString& startPath, const QString& filter)>
        askSaveFileName;
    // Where an export named `what` starts: beside the document's file, named after it
    // (exportPath), or in the home folder for a document without a file.
    QString exportStartPath(const QString& what, const QString& suffix) const;

    const QString version = QStringLiteral(ORLENZ_VERSION);
    orlenz::cavity cavity;
    // The cavity as the user wrote it; `cavity` follows it.
    CavityRows document{cavity};
    // The element rows, the schematic and the edits of the cavity.
    CavityEditor* cavityEditor = nullptr;
    // The cavity's parameters, below the element list.
    ParameterPanel* parameterPanel = nullptr;
    // The selection of element rows (the document's).
    const std::vector<int>& elementFocus = document.selection();
    // The calculated digest (cavityMD5) and the saved digest (savedMD5).
    ChangeDigests digests;
    // The document's file; none until a file was opened or saved.
    std::optional<QString> saveFile;
    // The digest of that file's content as it was opened or last saved (contentDigest).
    QByteArray saveFileDigest;

    // Mode matching: the page, whose controller keeps the setup the document holds.
    MatchingPage* matchingPage = nullptr;
    // The document as it is saved: the rows' snapshot with the setup, and its digest.
    SavingList documentSavingList();
    Digest documentDigest() const;

    // Version check and the Update action. The check runs off the window's thread; its outcome
    // reaches inform_updating on the window's thread whenever it arrives.
    void checkupdates();
    void inform_updating(const VersionCheck& check);
    std::unique_ptr<BackgroundVersionCheck> versionCheck;
    void updateOrlenz();
    // The folder of the running program, which holds the updater. Tests give their own.
    QString applicationDir;
    // Ends the program once the updater has started. Tests replace it.
    std::function<void()> endProgram;

    // After every edit of the rows, the element list or the wavelength: the title's mark and the
    // out-of-date marks follow the cavity.
    void cavityEdited();
    // Which cavity each result on show was made for.
    CalculationResults results;
    // Marks every plot page, matrices window and results table whose results were made for
    // another cavity than the one the rows and the wavelength show now (or, for the lens
    // arrangements, another setup than the page's), and clears the marks of the others.
    void refreshOutOfDate();
    // Whether a result (a designer solution, a map point, a lens arrangement) may be used: yes
    // when it still belongs to the cavity and setup on show, or when only entries it writes
    // (`written`) changed; otherwise the user is told what changed and asked.
    bool mayUseResult(Result result, const EntryValues& written);
    // The question before an out-of-date result is used; true uses it. Tests replace it.
    std::function<bool(const QString& question)> askUseAnyway;

    // The window title (the file's name, and a mark for unsaved changes) and the recent files.
    void refreshWindowTitle();
    void openRecentFile(const QString& path);
    RecentFiles recentFiles;
    QMenu* menuRecent = nullptr;

    std::unique_ptr<StatusBar> bottomBar;
    QLabel* wlLabel = nullptr;
    QLineEdit* wlBox = nullptr;
    QIntValidator* validatorInt = nullptr;
    PositiveValidator* validatorFloatPositive = nullptr;
    NumericEntryValidator* validatorFloat = nullptr;
    // The element rows' entries: a number, or a formula after '='.
    FormulaEntryValidator* validatorEntry = nullptr;

    PlotCanvas* cavityPlot = nullptr;
    PlotCanvas* stabilityPlot = nullptr;
    PlotCanvas* beamsizePlot = nullptr;
    // Which entry of the varied element each sweep varies.
    EntryChoice* stabilityEntry = nullptr;
    EntryChoice* beamsizeEntry = nullptr;
    PlotCanvas* crossSectionPlot = nullptr;
    PlotToolbar* cavityPlot_toolbar = nullptr;
    PlotToolbar* stabilityPlot_toolbar = nullptr;
    PlotToolbar* beamsizePlot_toolbar = nullptr;
    PlotToolbar* crossSectionPlot_toolbar = nullptr;
    BeamDataPage* beamDataPage = nullptr;
    MapPage* mapPage = nullptr;

    // The controllers of the pages.
    CavityCalculation* calculation = nullptr;
    SweepsController* sweeps = nullptr;
    CompensationController* compensation = nullptr;
    CrossSectionController* crossSection = nullptr;
    BeamDataController* beamData = nullptr;
    MapController* mapController = nullptr;
    DesignerController* designer = nullptr;
    MatchingController* matching = nullptr;

    QBoxLayout* elementListLayout = nullptr;
    CavitySchematic* cavitySchematic = nullptr;
    QBoxLayout* designerListLayout = nullptr;
    QBoxLayout* designerConditionsLayout = nullptr;
    QBoxLayout* designerSolutionsLayout = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Fits the schematic whenever its strip changes size; takes the undo and redo keys from the
    // window's entries for the window's Undo and Redo.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initUI();
    void drawCanvas();
    PlotToolbar* placePlot(PlotCanvas* plot, QBoxLayout* layout, const QString& exportName);
    void placeBeamDataPage();
    void placeMatchingPage();
    // Makes the mode-matching page's controller and connects what it reports.
    void matching_setup();
    // Shows the setup's coupling on the page while the calculation is that of the rows.
    void refreshMatching();
    // Whether the last calculation of the rows as they stand succeeded.
    bool eigenmodeIsCurrent() const;
    // The rows as a snapshot, read without colouring any entry.
    CavitySnapshot rowsSnapshot() const;
    // The rows as a result computed now remembers them.
    ComputedFrom rowsState() const;
    // The cavity the designer page was entered with: its searches read the elements as they
    // were then.
    std::optional<ComputedFrom> designerCavity;
    // What a search of the designer page reads: designerCavity at the wavelength of now.
    ComputedFrom designerSearchState() const;
    void placeMapPage();
    // Makes the controllers of the analysis pages and connects what they report.
    void analysis_setup();
    void designer_list_setup();
    void designer_conditions_setup();
    void cavity_editor_setup();
    void parameter_panel_setup();
    void connectSignals();
    void connectActions();
    void edit_setup();
    // The element lists of the sweeps, the designer tab and the window title, after rows were added.
    void elementListChanged();
    void showRowsInSchematic();
    std::optional<double> askCustomEntry(char entry);
    // Makes the designer page's controller and connects what it reports.
    void designer_setup();
    // Whether a designer search or a lens search is running.
    SearchInProgress search;
    // Writes a used result (a solution, a map point): the parameters' values into the parameter
    // table and the entries', each as the number-to-text rule writes it, as one edit named
    // `text`; entries that show their value's text already are left out.
    void writeResultValues(const ParameterValuesFor& parameters, const EntryValues& values,
                           const QString& text);

    void desktop_setup();
    void refreshRecentFilesMenu();
};

} // namespace orlenz
