/*
 * Edits made on the page travel in a loop: a handler copies the held setup, changes the copy and
 * passes it to announce, which emits setupEdited when the copy's stored text differs from the held
 * one. The held setup is replaced in showSetup alone, which then refills the fields and both
 * editable tables from it. A flag set during those refills keeps the tables' own change signals
 * from being read as user edits. The coupling and its plot are worked out from the held setup and
 * the given cavity by showOutcome, which showSetup does not call, so a new setup has to be shown
 * first and its outcome afterwards. Search results take a separate path: they are stored and
 * tabulated as given, and a request to apply one leaves as a row number.
 */
#include "ui/matching/matchingPage.h"

#include "common/numberText.h"
#include "common/numericEntry.h"
#include "common/units.h"
#include "document/matchingStore.h"
#include "optics/elementFeatures.h"
#include "ui/common/outOfDateNote.h"
#include "ui/editor/elementWidget.h"
#include "ui/plots/plotCanvas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orlenz {

namespace {

// Indexed by Plane, so the order must follow the enum's values. The names serve both as row labels
// and as the endings of object names, as in "entry_inputWaistTangential"; renaming one changes how
// its fields are looked up.
const char* const planeNames[2] = {"Tangential", "Sagittal"};
const QString calculateFirst = QStringLiteral("Calculate a stable cavity to see the coupling.");

QString numberText(double value) {
    return QString::fromStdString(formatNumber(value));
}

// Takes the coupling as a fraction of 1: 0.987 becomes "98.7 %".
QString percentText(double coupling) {
    return QString::fromStdString(formatFixed(100.0 * coupling, 1)) + QStringLiteral(" %");
}

std::optional<double> numberIn(const QString& text) {
    return readNumericText(text.trimmed().toStdString()).value;
}

// The value a field gives: the one it showed when its text is unchanged (so that µm shown for
// mm read back exactly), the number typed otherwise; no value when it holds none.
std::optional<double> fieldValue(const QLineEdit* field, double current, double scale) {
    // The comparison works only while showSetup writes the field with the same scale and number
    // format as used here. With 0.25 mm held and a scale of 1000 the field shows "250"; leaving
    // that text returns the held 0.25 itself, while typing "300" goes on to give 0.3.
    if (field->text() == numberText(current * scale))
        return current;
    const std::optional<double> typed = numberIn(field->text());
    if (!typed)
        return std::nullopt;
    return *typed / scale;
}

// The field is returned without a parent. It gets one, and with it an owner, when the layout it is
// put in is installed on a box.
QLineEdit* makeField(const QString& name, const QString& tip) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setToolTip(tip);
    field->setMinimumWidth(60);
    return field;
}

// Rows are selected whole and one at a time, which is what lets the page take the top row of the
// first selected range as the selection.
QTableWidget* makeTable(const QString& name, const QStringList& headers) {
    auto* table = new QTableWidget;
    table->setObjectName(name);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Writes a cell, reusing its item: the page refills its tables while one of their cells
// reports its change.
void setCell(QTableWidget* table, int row, int column, const QString& text, bool editable = true,
             const QString& tip = QString()) {
    QTableWidgetItem* item = table->item(row, column);
    // A row just added by setRowCount has no items yet. The table takes ownership of the item
    // through setItem.
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    // Writing to an item already in the table can raise cellChanged, so callers filling a table
    // that is connected to a reader must have filling_ set.
    item->setText(text);
    item->setToolTip(tip);
    // Only the editable bit is touched. A locked cell, such as the element's name, can still be
    // clicked to select its row.
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
}

// A list of focal lengths as the slots table shows it, and read back: numbers separated by
// blanks, commas or semicolons.
QString focalLengthsText(const std::vector<double>& focalLengths) {
    // The separator must stay one that focalLengthsIn splits at, since an edited cell is read back
    // whole: {50, 75.5} is written as "50, 75.5".
    QStringList texts;
    for (const double f : focalLengths)
        texts << numberText(f);
    return texts.join(QStringLiteral(", "));
}

// One unreadable part refuses the whole list. Text with no parts gives an empty list, not a
// failure. A comma always separates, so "12,5" reads as the two lengths 12 and 5, not as twelve
// and a half.
std::optional<std::vector<double>> focalLengthsIn(const QString& text) {
    std::vector<double> values;
    for (const QString& field :
         text.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
        const std::optional<double> value = numberIn(field);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

} // namespace

MatchingPage::MatchingPage(QWidget* parent)
    : QWidget(parent), coupling_(new QLabel), planes_(new QLabel), plot_(new PlotCanvas) {
    coupling_->setObjectName(QStringLiteral("label_coupling"));
    QFont big = coupling_->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    coupling_->setFont(big);
    planes_->setObjectName(QStringLiteral("label_couplingPlanes"));
    planes_->setWordWrap(true);
    plot_->setObjectName(QStringLiteral("plot_matching"));
    plot_->setMinimumHeight(180);

    auto* couplingBox = new QVBoxLayout;
    couplingBox->addWidget(new QLabel(QStringLiteral("Coupling into the eigenmode")));
    couplingBox->addWidget(coupling_);
    couplingBox->addWidget(planes_);
    couplingBox->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(couplingBox, 1);
    top->addWidget(makeInputBox());

    auto* middle = new QSplitter(Qt::Horizontal);
    middle->addWidget(makeChainBox());
    middle->addWidget(plot_);
    middle->setStretchFactor(1, 1);
    middle->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(middle, 5);
    layout->addWidget(makeSearchBox(), 4);

    // The three boxes must be built by now, because showSetup writes into their widgets. The null
    // model then puts the dash and the request to calculate in place of a coupling.
    showSetup(setup_);
    showOutcome(nullptr);
}

QWidget* MatchingPage::makeInputBox() {
    auto* box = new QGroupBox(QStringLiteral("Input beam and entrance"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Waist radius (µm)")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Waist at (mm)")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("M²")), 0, 3);
    for (const Plane plane : {Tangential, Sagittal}) {
        const QString name = QString::fromLatin1(planeNames[plane]);
        waist_[plane] = makeField("entry_inputWaist" + name, "The input beam's waist radius (µm)");
        position_[plane] = makeField("entry_inputPosition" + name,
                                     "Where the waist lies from the chain's start (mm); negative: before it");
        quality_[plane] = makeField("entry_inputM2" + name, "Beam quality M² (1 for a Gaussian beam)");
        // Row 0 holds the column headings, so the planes take rows 1 and 2, and the entrance line
        // below spans row 3.
        const int row = plane + 1;
        grid->addWidget(new QLabel(name), row, 0);
        grid->addWidget(waist_[plane], row, 1);
        grid->addWidget(position_[plane], row, 2);
        grid->addWidget(quality_[plane], row, 3);
    }
    entrance_ = new QComboBox;
    entrance_->setObjectName(QStringLiteral("combo_entrance"));
    entrance_->addItems({QStringLiteral("first mirror"), QStringLiteral("last mirror")});
    entrance_->setToolTip(QStringLiteral("The end mirror the beam enters the cavity by"));
    thickness_ = makeField(QStringLiteral("entry_substrateThickness"),
                           QStringLiteral("The mirror substrate's thickness (mm)"));
    index_ =
        makeField(QStringLiteral("entry_substrateIndex"), QStringLiteral("The mirror substrate's index"));
    auto* entrance = new QHBoxLayout;
    entrance->addWidget(new QLabel(QStringLiteral("Enters by the")));
    entrance->addWidget(entrance_);
    entrance->addWidget(new QLabel(QStringLiteral("substrate (mm)")));
    entrance->addWidget(thickness_);
    entrance->addWidget(new QLabel(QStringLiteral("index")));
    entrance->addWidget(index_);
    grid->addLayout(entrance, 3, 0, 1, 4);

    // All these fields share one reader, which takes them together. editingFinished also comes
    // when a field merely loses the focus; announce drops that case because the setup is
    // unchanged.
    for (QLineEdit* field :
         {waist_[0], waist_[1], position_[0], position_[1], quality_[0], quality_[1], thickness_, index_})
        connect(field, &QLineEdit::editingFinished, this, &MatchingPage::readFields);
    // activated is emitted for a choice by the user, not for the setCurrentIndex in showSetup, so
    // showing a setup does not come back as an edit. The mapping of index 0 to the first mirror
    // must match the one there.
    connect(entrance_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        MatchingSetup edited = setup_;
        edited.end = index == 0 ? EntranceMirror::First : EntranceMirror::Last;
        announce(edited, QStringLiteral("Entrance mirror"));
    });
    return box;
}

QWidget* MatchingPage::makeChainBox() {
    auto* box = new QGroupBox(QStringLiteral("Chain, from the input beam to the mirror"));
    box->setMinimumWidth(340);
    chain_ = makeTable(QStringLiteral("table_chain"),
                       {QStringLiteral("Element"), QStringLiteral("Entry 1"), QStringLiteral("Entry 2")});
    chain_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to follow the call for all sections, which would otherwise set this column back to
    // stretching.
    chain_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(chain_, &QTableWidget::cellChanged, this, &MatchingPage::readChainItem);

    chainType_ = new QComboBox;
    chainType_->setObjectName(QStringLiteral("combo_chainType"));
    // addChainElement turns the chosen text straight back into the element's type, so the items
    // must be the type names themselves, not translated or decorated labels.
    for (const std::string& type : elementTypes())
        chainType_->addItem(QString::fromStdString(type));
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("button_chainAdd"));
    auto* up = new QPushButton(QStringLiteral("Up"));
    up->setObjectName(QStringLiteral("button_chainUp"));
    auto* down = new QPushButton(QStringLiteral("Down"));
    down->setObjectName(QStringLiteral("button_chainDown"));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("button_chainDelete"));
    connect(add, &QPushButton::clicked, this, &MatchingPage::addChainElement);
    connect(up, &QPushButton::clicked, this, [this] { moveChainElement(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveChainElement(1); });
    connect(remove, &QPushButton::clicked, this, &MatchingPage::deleteChainElement);

    auto* adding = new QHBoxLayout;
    adding->addWidget(chainType_, 1);
    adding->addWidget(add);
    auto* moving = new QHBoxLayout;
    moving->addWidget(up);
    moving->addWidget(down);
    moving->addStretch(1);
    moving->addWidget(remove);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(adding);
    layout->addWidget(chain_, 1);
    layout->addLayout(moving);
    return box;
}

QWidget* MatchingPage::makeSearchBox() {
    auto* box = new QGroupBox(QStringLiteral("Lens search"));
    slots_ = makeTable(
        QStringLiteral("table_lensSlots"),
        {QStringLiteral("Focal lengths (mm)"), QStringLiteral("From (mm)"), QStringLiteral("To (mm)")});
    slots_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Undoes the setting made by makeTable, so that the spare width goes to the focal lengths and
    // not to the "To" column.
    slots_->horizontalHeader()->setStretchLastSection(false);
    slots_->setToolTip(
        QStringLiteral("One row per lens, in order along the beam: the focal lengths to choose "
                       "from (separated by blanks, commas or semicolons) and the range of its "
                       "position from the chain's start"));
    connect(slots_, &QTableWidget::cellChanged, this, &MatchingPage::readSlotItem);
    auto* addSlot = new QPushButton(QStringLiteral("Add lens"));
    addSlot->setObjectName(QStringLiteral("button_lensSlotAdd"));
    auto* removeSlot = new QPushButton(QStringLiteral("Remove lens"));
    removeSlot->setObjectName(QStringLiteral("button_lensSlotRemove"));
    connect(addSlot, &QPushButton::clicked, this, &MatchingPage::addLensSlot);
    connect(removeSlot, &QPushButton::clicked, this, &MatchingPage::removeLensSlot);
    span_ = makeField(QStringLiteral("entry_span"),
                      QStringLiteral("The distance from the chain's start to the entrance mirror (mm)"));
    connect(span_, &QLineEdit::editingFinished, this, &MatchingPage::readFields);
    find_ = new QPushButton(QStringLiteral("Find lenses"));
    find_->setObjectName(QStringLiteral("button_findLenses"));
    // The click is only passed on as a signal; the page runs no search itself.
    connect(find_, &QPushButton::clicked, this, &MatchingPage::findLensesRequested);

    auto* slotButtons = new QHBoxLayout;
    slotButtons->addWidget(addSlot);
    slotButtons->addWidget(removeSlot);
    slotButtons->addStretch(1);
    auto* spanRow = new QHBoxLayout;
    spanRow->addWidget(new QLabel(QStringLiteral("Distance to the mirror (mm)")));
    spanRow->addWidget(span_);
    spanRow->addStretch(1);
    spanRow->addWidget(find_);
    auto* left = new QVBoxLayout;
    left->addWidget(slots_, 1);
    left->addLayout(slotButtons);
    left->addLayout(spanRow);

    // Created without columns, because their number depends on how many lenses the arrangements
    // have; showArrangements sets them.
    arrangementsTable_ = makeTable(QStringLiteral("table_arrangements"), {});
    // With editing off, a double click on a cell is free to mean "apply this row".
    arrangementsTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arrangementsTable_->setToolTip(QStringLiteral("The best arrangements, best first; ± is the move of a "
                                                  "lens that costs 1 % of the coupling. Double-click one "
                                                  "to apply it."));
    apply_ = new QPushButton(QStringLiteral("Apply arrangement"));
    apply_->setObjectName(QStringLiteral("button_applyArrangement"));
    apply_->setEnabled(false);
    const auto applySelected = [this] {
        const QList<QTableWidgetSelectionRange> ranges = arrangementsTable_->selectedRanges();
        // Without a selection the first row is meant, which is the best arrangement. The button is
        // disabled while the table is empty, so row 0 exists whenever this runs from a click.
        emit applyRequested(ranges.isEmpty() ? 0 : ranges.front().topRow());
    };
    connect(apply_, &QPushButton::clicked, this, applySelected);
    connect(arrangementsTable_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { emit applyRequested(row); });
    arrangementsNote_ = new OutOfDateNote(QStringLiteral("label_arrangementsOutOfDate"));
    auto* right = new QVBoxLayout;
    right->addWidget(arrangementsNote_);
    right->addWidget(arrangementsTable_, 1);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyRow->addWidget(apply_);
    right->addLayout(applyRow);

    auto* layout = new QHBoxLayout(box);
    layout->addLayout(left, 2);
    layout->addLayout(right, 5);
    return box;
}

void MatchingPage::showSetup(const MatchingSetup& setup) {
    // The constructor and readFields pass setup_ itself, to refill the widgets from the values
    // already held.
    setup_ = setup;
    for (const Plane plane : {Tangential, Sagittal}) {
        // Waist radii are held in mm and shown in µm: 0.25 is written as "250". readFields
        // reverses this with the matching factor.
        waist_[plane]->setText(numberText(toMicrometres(setup.input[plane].w0)));
        position_[plane]->setText(numberText(setup.input[plane].z));
        quality_[plane]->setText(numberText(setup.input[plane].m2));
    }
    entrance_->setCurrentIndex(setup.end == EntranceMirror::First ? 0 : 1);
    thickness_->setText(numberText(setup.substrate.thickness));
    index_->setText(numberText(setup.substrate.index));
    span_->setText(numberText(setup.span));
    fillChain();
    fillSlots();
}

void MatchingPage::fillChain() {
    // Stays set until the last line, so that readChainItem ignores the writes below. A return
    // added in between would leave both tables deaf to the user's edits.
    filling_ = true;
    // Read before the row count changes, since shrinking the table can remove the selected row.
    const int selected = selectedChainRow();
    chain_->setRowCount(static_cast<int>(setup_.chain.size()));
    for (std::size_t k = 0; k < setup_.chain.size(); ++k) {
        const ChainElement& element = setup_.chain[k];
        const int row = static_cast<int>(k);
        const InitialEntries initial = initialEntries(element.type);
        const auto [meaning1, meaning2] = entryMeanings(element.type);
        setCell(chain_, row, 0, QString::fromStdString(element.type), false);
        // Pairs the type's initial entry, which says whether the cell can be edited, with the
        // value this element holds. The pointers refer to locals of this pass of the loop and to
        // setup_, so they must not be kept.
        const std::array<std::pair<const InitialEntry*, const EntryValue*>, 2> entries = {
            std::pair{&initial.entry1, &element.entry1}, std::pair{&initial.entry2, &element.entry2}};
        for (int column = 1; column <= 2; ++column) {
            const auto [start, value] = entries[static_cast<std::size_t>(column - 1)];
            setCell(chain_, row, column, QString::fromStdString(storedEntryText(*start, *value)),
                    start->enabled, column == 1 ? meaning1 : meaning2);
        }
    }
    // The selection stays at its row number, not with its element. After deleting row 1 of 3, row
    // 1 is selected again and holds the former row 2; after deleting row 2 of 3, nothing is
    // reselected.
    if (selected >= 0 && selected < chain_->rowCount())
        chain_->selectRow(selected);
    filling_ = false;
}

void MatchingPage::fillSlots() {
    // The same guard as in fillChain, here against readSlotItem. Rows follow the order of
    // lensSlots, which lets the reader use a row number as an index.
    filling_ = true;
    slots_->setRowCount(static_cast<int>(setup_.lensSlots.size()));
    for (std::size_t i = 0; i < setup_.lensSlots.size(); ++i) {
        const LensSlot& slot = setup_.lensSlots[i];
        const int row = static_cast<int>(i);
        setCell(slots_, row, 0, focalLengthsText(slot.focalLengths));
        setCell(slots_, row, 1, numberText(slot.from));
        setCell(slots_, row, 2, numberText(slot.to));
    }
    filling_ = false;
}

void MatchingPage::readFields() {
    MatchingSetup edited = setup_;
    bool readable = true;
    // The value passed in is both the one the field is compared with and the one overwritten. A
    // field that cannot be read leaves it alone and marks the whole reading as failed.
    const auto read = [&](QLineEdit* field, double& value, double scale) {
        if (const std::optional<double> typed = fieldValue(field, value, scale))
            value = *typed;
        else
            readable = false;
    };
    for (const Plane plane : {Tangential, Sagittal}) {
        read(waist_[plane], edited.input[plane].w0, micrometresPerMillimetre);
        read(position_[plane], edited.input[plane].z, 1.0);
        read(quality_[plane], edited.input[plane].m2, 1.0);
    }
    read(thickness_, edited.substrate.thickness, 1.0);
    read(index_, edited.substrate.index, 1.0);
    read(span_, edited.span, 1.0);
    // One unreadable field refuses the whole reading: every field is written back from the held
    // setup and no step is announced.
    if (!readable) {
        showSetup(setup_);
        return;
    }
    announce(edited, QStringLiteral("Mode-matching entry"));
}

void MatchingPage::readChainItem(int row, int column) {
    // Column 0 holds the element's type, which is not edited in place.
    if (filling_ || column == 0)
        return;
    MatchingSetup edited = setup_;
    ChainElement& element = edited.chain[static_cast<std::size_t>(row)];
    const QString text = chain_->item(row, column)->text().trimmed();
    const NumericReading reading = readNumericText(text.toStdString());
    // An empty cell is a legitimate edit and goes on to the assignment below; text that is not a
    // number puts the held entries back.
    if (!text.isEmpty() && !reading.value) {
        fillChain();
        return;
    }
    (column == 1 ? element.entry1 : element.entry2) = reading.value;
    announce(edited, QStringLiteral("Chain entry"));
}

void MatchingPage::readSlotItem(int row, int column) {
    if (filling_)
        return;
    MatchingSetup edited = setup_;
    LensSlot& slot = edited.lensSlots[static_cast<std::size_t>(row)];
    const QString text = slots_->item(row, column)->text();
    bool readable = false;
    // Column 0 is read as a list and the other two as single numbers. Clearing the focal lengths
    // counts as readable and gives the slot an empty list, whereas a cleared limit needs a number
    // to be accepted.
    if (column == 0) {
        if (const auto values = focalLengthsIn(text)) {
            slot.focalLengths = *values;
            readable = true;
        }
    } else if (const std::optional<double> value = numberIn(text)) {
        (column == 1 ? slot.from : slot.to) = *value;
        readable = true;
    }
    if (!readable) {
        fillSlots();
        return;
    }
    announce(edited, QStringLiteral("Lens slot"));
}

// Every edit on the page ends here. setup_ is not changed: it takes the new values only if a
// receiver of the signal calls showSetup, possibly before the emit returns, so handlers must not
// assume either state afterwards.
void MatchingPage::announce(const MatchingSetup& edited, const QString& text) {
    // Nothing changed (a field left as it was): no step.
    if (matchingSetupText(edited) == matchingSetupText(setup_))
        return;
    emit setupEdited(edited, text);
}

// Gives -1 without a selection; callers must test for it before using it as an index.
int MatchingPage::selectedChainRow() const {
    const QList<QTableWidgetSelectionRange> ranges = chain_->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void MatchingPage::addChainElement() {
    ChainElement element;
    element.type = chainType_->currentText().toStdString();
    const InitialEntries initial = initialEntries(element.type);
    // An initial text that holds no number leaves the entry without a value.
    element.entry1 = numberIn(QString::fromStdString(initial.entry1.text));
    element.entry2 = numberIn(QString::fromStdString(initial.entry2.text));
    if (element.type == ElementType::CustomElement) {
        Matrix2 m;
        for (const auto& [letter, entry] : {std::pair{'A', &m.A}, {'B', &m.B}, {'C', &m.C}, {'D', &m.D}}) {
            // The four entries are asked for in the order A, B, C, D. A missing handler or one
            // unanswered question abandons the addition before any setup is copied, so no
            // half-filled matrix reaches the chain.
            const std::optional<double> value = askMatrixEntry ? askMatrixEntry(letter) : std::nullopt;
            if (!value)
                return;
            *entry = *value;
        }
        element.customMatrix = m;
    }
    MatchingSetup edited = setup_;
    const int selected = selectedChainRow();
    // Inserting happens before `at`: with row 1 selected the new element becomes row 2, and
    // without a selection it goes to the end.
    const auto at = selected < 0 ? edited.chain.end() : edited.chain.begin() + selected + 1;
    edited.chain.insert(at, element);
    announce(edited, QStringLiteral("Add ") + chainType_->currentText() + QStringLiteral(" to the chain"));
}

void MatchingPage::moveChainElement(int step) {
    const int selected = selectedChainRow();
    const int target = selected + step;
    // The selection is tested on its own because -1 with a step of 1 would give the valid-looking
    // target 0. In a chain of 4, moving row 3 down gives target 4 and is refused.
    if (selected < 0 || target < 0 || target >= static_cast<int>(setup_.chain.size()))
        return;
    MatchingSetup edited = setup_;
    std::swap(edited.chain[static_cast<std::size_t>(selected)],
              edited.chain[static_cast<std::size_t>(target)]);
    announce(edited, QStringLiteral("Move chain element"));
    // True when the step was applied during announce, or when two identical elements were swapped
    // and no step was needed. fillChain keeps the old row selected, so the selection is moved here
    // to follow the element, and repeated clicks carry it further. If the edit was not applied,
    // the selection stays.
    if (matchingSetupText(setup_) == matchingSetupText(edited))
        chain_->selectRow(target);
}

void MatchingPage::deleteChainElement() {
    const int selected = selectedChainRow();
    if (selected < 0)
        return;
    MatchingSetup edited = setup_;
    edited.chain.erase(edited.chain.begin() + selected);
    announce(edited, QStringLiteral("Delete chain element"));
}

void MatchingPage::addLensSlot() {
    if (setup_.lensSlots.size() >= maxLensSlots)
        return;
    MatchingSetup edited = setup_;
    // The new slot offers one focal length, 100 mm, anywhere between the chain's start and the
    // mirror. The upper limit is a copy of the distance at this moment; editing the distance later
    // does not move it.
    edited.lensSlots.push_back(LensSlot{{100.0}, 0.0, edited.span});
    announce(edited, QStringLiteral("Add lens slot"));
}

void MatchingPage::removeLensSlot() {
    // Also keeps the size minus one below from wrapping round on an empty list.
    if (setup_.lensSlots.empty())
        return;
    MatchingSetup edited = setup_;
    const QList<QTableWidgetSelectionRange> ranges = slots_->selectedRanges();
    // Without a selection the last slot goes: of 3 slots, index 2.
    const std::size_t row =
        ranges.isEmpty() ? edited.lensSlots.size() - 1 : static_cast<std::size_t>(ranges.front().topRow());
    edited.lensSlots.erase(edited.lensSlots.begin() + static_cast<long>(row));
    announce(edited, QStringLiteral("Remove lens slot"));
}

void MatchingPage::showOutcome(const cavity* model) {
    // The coupling is worked out afresh from setup_ on each call. Without a model the outcome is a
    // default one with no coupling, so the branch below covers both that case and a cavity the
    // setup cannot be coupled into.
    const MatchingOutcome outcome = model ? evaluateMatching(setup_, *model) : MatchingOutcome{};
    if (!outcome.coupling) {
        coupling_->setText(QStringLiteral("–"));
        planes_->setText(model ? QString::fromStdString(outcome.message) : calculateFirst);
        // An empty plot replaces the previous curve, which would otherwise stay beside the dash.
        plot_->plotCavity({});
        return;
    }
    // The model cannot be null here, since a coupling comes only from evaluating one.
    const cavity& calculated = *model;
    const Coupling& coupling = *outcome.coupling;
    coupling_->setText(percentText(coupling.total));
    QString planes = QStringLiteral("tangential %1\nsagittal %2")
                         .arg(percentText(coupling.plane[Tangential]), percentText(coupling.plane[Sagittal]));
    if (coupling.estimate)
        planes += QStringLiteral("\nan estimate: M² above 1 (the embedded Gaussian beam)");
    planes_->setText(planes);

    CavityPlot plot = cavityPlotOf(matchingProfile(outcome, calculated, setup_.end).beamTrace);
    plot.axes.xLabel = QStringLiteral("z from the chain's start (mm)");
    plot.axes.yLabel = QStringLiteral("w (µm)");
    plot_->setWavelength(calculated.wl_mm);
    plot_->plotCavity(plot);
}

namespace {

// "none" where the arrangement couples nothing, "> span" where no move within the span costs 1 %.
QString toleranceText(const Arrangement& arrangement, std::size_t lens) {
    // The list is either empty or holds an entry for each lens, which the index below relies on.
    if (arrangement.tolerance.empty())
        return QStringLiteral("none");
    const std::optional<double>& tolerance = arrangement.tolerance[lens];
    return tolerance ? QString::fromStdString(formatFixed(*tolerance, 2)) : QStringLiteral("> span");
}

} // namespace

void MatchingPage::showArrangements(const std::vector<Arrangement>& arrangements, double span) {
    arrangements_ = arrangements;
    arrangementsSpan_ = span;
    // The first arrangement sets the columns for all, so they must share one number of lenses. Two
    // lenses give 3 + 2 × 3 = 9 columns.
    const std::size_t lenses = arrangements.empty() ? 0 : arrangements.front().lenses.size();
    QStringList headers{QStringLiteral("Total"), QStringLiteral("Tangential"), QStringLiteral("Sagittal")};
    for (std::size_t k = 1; k <= lenses; ++k)
        headers << QStringLiteral("f%1 (mm)").arg(k) << QStringLiteral("z%1 (mm)").arg(k)
                << QStringLiteral("± z%1 (mm)").arg(k);
    // Removes the headings along with the cells, so it has to come before the new headings are
    // set.
    arrangementsTable_->clear();
    arrangementsTable_->setColumnCount(headers.size());
    arrangementsTable_->setHorizontalHeaderLabels(headers);
    arrangementsTable_->setRowCount(static_cast<int>(arrangements.size()));
    for (std::size_t r = 0; r < arrangements.size(); ++r) {
        const Arrangement& arrangement = arrangements[r];
        const int row = static_cast<int>(r);
        // The cells must be listed in the order of the headers: the three couplings, then focal
        // length, position and tolerance for each lens.
        QStringList cells{percentText(arrangement.coupling.total),
                          percentText(arrangement.coupling.plane[Tangential]),
                          percentText(arrangement.coupling.plane[Sagittal])};
        for (std::size_t k = 0; k < arrangement.lenses.size(); ++k)
            cells << numberText(arrangement.lenses[k].f)
                  << QString::fromStdString(formatFixed(arrangement.lenses[k].z, 2))
                  << toleranceText(arrangement, k);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            arrangementsTable_->setItem(row, column, item);
        }
    }
    arrangementsTable_->resizeColumnsToContents();
    // The best arrangement starts out selected, so the apply button acts on a visible choice
    // straight away.
    if (!arrangements.empty())
        arrangementsTable_->selectRow(0);
    apply_->setEnabled(!arrangements.empty());
}

// Whether there are arrangements is checked at the moment of the call, and showArrangements does
// not touch the note. After new results or a cleared table this has to be called again to bring
// the note up to date.
void MatchingPage::setArrangementsOutOfDate(bool outOfDate, const QString& note) {
    arrangementsNote_->mark(outOfDate && !arrangements_.empty(), note);
}

QString MatchingPage::arrangementsOutOfDateNote() const {
    return arrangementsNote_->shown();
}

} // namespace orlenz
