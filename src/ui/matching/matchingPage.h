#pragma once
// MatchingPage: the "Mode matching" page beside the plots. The input beam per plane, the end
// mirror the beam enters by with its substrate, the chain of elements the beam crosses before
// it, and the lens search (its lens slots, the distance to the mirror and the best arrangements
// found). Above them the coupling of the setup into the calculated cavity's eigenmode, large,
// and a plot of the input beam through the chain with the eigenmode as its continuation.
//
// The page shows a setup and never changes it itself: every edit made on it is announced by
// setupEdited with the whole new setup, and the main window applies it (as an undoable step)
// by calling showSetup. Waist radii are shown in µm, lengths in mm.

#include "designer/matchingSolver.h"
#include "optics/modeMatching.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orlenz {

class OutOfDateNote;
class PlotCanvas;

class MatchingPage : public QWidget {
    Q_OBJECT
public:
    explicit MatchingPage(QWidget* parent = nullptr);

    // The setup on show; the page starts with the default one.
    const MatchingSetup& setup() const { return setup_; }
    // Shows `setup` in every field and row.
    void showSetup(const MatchingSetup& setup);
    // Shows the coupling and the beam of the setup on the calculated cavity `model`, or the
    // reason there is none; no model asks for a calculation.
    void showOutcome(const cavity* model);
    // The arrangements of a search, best first, found for the distance `span` to the mirror;
    // none clears the table.
    void showArrangements(const std::vector<Arrangement>& arrangements, double span);
    const std::vector<Arrangement>& arrangements() const { return arrangements_; }
    double arrangementsSpan() const { return arrangementsSpan_; }
    // Shows the arrangements as found for another cavity or setup, under `note`, or as current;
    // an empty table shows no note.
    void setArrangementsOutOfDate(bool outOfDate, const QString& note);
    // The note on show over the arrangements; empty while they are current.
    QString arrangementsOutOfDateNote() const;

    // Asks for the matrix entries (A, B, C, D) of a "Custom Element" added to the chain.
    std::function<std::optional<double>(char)> askMatrixEntry;

    QLabel* couplingLabel() const { return coupling_; }
    QLabel* planesLabel() const { return planes_; }
    PlotCanvas* plot() const { return plot_; }
    QTableWidget* chainTable() const { return chain_; }
    QTableWidget* slotsTable() const { return slots_; }
    QTableWidget* arrangementsTable() const { return arrangementsTable_; }
    // The input fields: waist radius (µm), waist position (mm) and M², by plane.
    QLineEdit* waistField(Plane plane) const { return waist_[plane]; }
    QLineEdit* positionField(Plane plane) const { return position_[plane]; }
    QLineEdit* qualityField(Plane plane) const { return quality_[plane]; }
    QComboBox* entranceBox() const { return entrance_; }
    QLineEdit* thicknessField() const { return thickness_; }
    QLineEdit* indexField() const { return index_; }
    QLineEdit* spanField() const { return span_; }
    QComboBox* chainTypeBox() const { return chainType_; }

    // The chain's buttons: a new row of the chosen type after the selected one (at the end
    // without a selection), the selected row one place up or down, the selected row deleted.
    void addChainElement();
    void moveChainElement(int step);
    void deleteChainElement();
    void addLensSlot();
    void removeLensSlot();

signals:
    // An edit on the page: the setup it makes and the name of the step.
    void setupEdited(const orlenz::MatchingSetup& setup, const QString& text);
    void findLensesRequested();
    // Apply the arrangement at `row` of the table.
    void applyRequested(int row);

private:
    QWidget* makeInputBox();
    QWidget* makeChainBox();
    QWidget* makeSearchBox();
    void fillChain();
    void fillSlots();
    // Reads the fields into a copy of the setup; a field without a number gets its value back.
    void readFields();
    void readChainItem(int row, int column);
    void readSlotItem(int row, int column);
    void announce(const MatchingSetup& edited, const QString& text);
    int selectedChainRow() const;

    MatchingSetup setup_;
    std::vector<Arrangement> arrangements_;
    double arrangementsSpan_ = 0.0;
    bool filling_ = false; // while the page fills its own tables

    QLabel* coupling_;
    QLabel* planes_;
    PlotCanvas* plot_;
    std::array<QLineEdit*, 2> waist_{};
    std::array<QLineEdit*, 2> position_{};
    std::array<QLineEdit*, 2> quality_{};
    QComboBox* entrance_ = nullptr;
    QLineEdit* thickness_ = nullptr;
    QLineEdit* index_ = nullptr;
    QTableWidget* chain_ = nullptr;
    QComboBox* chainType_ = nullptr;
    QTableWidget* slots_ = nullptr;
    QLineEdit* span_ = nullptr;
    QPushButton* find_ = nullptr;
    OutOfDateNote* arrangementsNote_ = nullptr;
    QTableWidget* arrangementsTable_ = nullptr;
    QPushButton* apply_ = nullptr;
};

} // namespace orlenz
