/*
 * Keeps the ordered element rows of a cavity and carries edits of them over to the engine's model,
 * whose element records stand at the same positions. An insertion, removal or reordering changes
 * both lists, counts revision_ up, renumbers the positions and then emits its signal. A number is
 * read from its entry text on demand, while a formula's result is kept in the row and worked out
 * again when its text or the parameter table changes. A row built by newCavityRow or
 * storedCavityRow has no formula results until insertRows evaluates them. Snapshots and digests
 * are derived from the rows, the parameters and the wavelength.
 */
#include "document/cavityRows.h"

#include "common/numericEntry.h"
#include "optics/physics.h"

#include <algorithm>

namespace orlenz {

namespace {

// Shared by all documents of the process and only ever counted up, so an identity is not given out
// again after its row is removed. The first row gets 1; 0 stays the mark of a row that was given
// none.
int nextElementID = 1;

NumericReading readingOf(const QString& text) {
    return readNumericText(text.toStdString());
}

} // namespace

// A number outside the accepted range counts as invalid, just like a text that is no number.
EntryCheck checkOf(const QString& text) {
    switch (readingOf(text).judgement) {
    case EntryJudgement::acceptable:
        return EntryCheck::number;
    case EntryJudgement::intermediate:
        return EntryCheck::intermediate;
    case EntryJudgement::outOfRange:
    case EntryJudgement::invalid:
        break;
    }
    return EntryCheck::invalid;
}

bool CavityRow::holdsFormula(EntryField field) const {
    // Most entries hold numbers: a text that starts with neither '=' nor a blank holds no
    // formula, which is told without converting it.
    const QString& entry = text(field);
    if (entry.isEmpty() || (entry.front() != QLatin1Char('=') && !entry.front().isSpace()))
        return false;
    return isFormulaText(entry.toStdString());
}

// A formula's value is the kept result, not a fresh evaluation, so it is right only once
// evaluateFormulas has run on the present text. A number needs no such step.
EntryValue CavityRow::value(EntryField field) const {
    if (holdsFormula(field))
        return formulaResults[index(field)].value;
    return readingOf(text(field)).value;
}

EntryCheck CavityRow::currentCheck(EntryField field) const {
    if (holdsFormula(field))
        return formulaResults[index(field)].value ? EntryCheck::number : EntryCheck::invalid;
    return checkOf(text(field));
}

// An empty `blamed` equals no field, so the comparison alone covers the row without a blame.
EntryCheck CavityRow::shownCheck(EntryField field) const {
    return blamed == field ? EntryCheck::invalid : checks[index(field)];
}

CavityRow newCavityRow(const std::string& type, const EntryValue& value1, const EntryValue& value2) {
    const InitialEntries initial = initialEntries(type);
    CavityRow row;
    row.ID = nextElementID++;
    row.Type = type;
    row.texts = {QString::fromStdString(entryText(initial.entry1.text, value1)),
                 QString::fromStdString(entryText(initial.entry2.text, value2))};
    return row;
}

// The record must hold the type as a text and both entry values, since they are dereferenced
// unchecked. The type name is normalised first because the initial entries, and whether each can
// be edited, are looked up by it.
CavityRow storedCavityRow(const SavedElement& record) {
    const std::string type = normaliseTypeName(std::get<std::string>(*record.find(SavedKey::type)));
    const InitialEntries initial = initialEntries(type);
    // A formula counts where the entry can be edited; the stored value serves other readers.
    const auto textOf = [&record](const InitialEntry& entry, const std::string& valueKey,
                                  const std::string& formulaKey) {
        // A stored formula "75*d" becomes the entry text "=75*d". When the entry cannot be edited,
        // or the formula member is not a text, the stored value is shown instead.
        if (const SavedValue* formula = record.find(formulaKey); formula && entry.enabled)
            if (const auto* text = std::get_if<std::string>(formula))
                return QString::fromStdString("=" + *text);
        return QString::fromStdString(storedEntryText(entry, *entryValueOf(*record.find(valueKey))));
    };
    // Called for the fresh identity and the type; the initial texts it sets are replaced on the
    // next line.
    CavityRow row = newCavityRow(type);
    row.texts = {textOf(initial.entry1, SavedKey::entry1_val, SavedKey::entry1_formula),
                 textOf(initial.entry2, SavedKey::entry2_val, SavedKey::entry2_formula)};
    row.keptMembers = unusedMembers(record);
    return row;
}

namespace {

const std::array<EntryField, 2> bothFields{EntryField::entry1, EntryField::entry2};

bool sameResult(const FormulaResult& a, const FormulaResult& b) {
    return a.value == b.value && a.problem == b.problem;
}

// Gives each repeated name once, in the order in which the repeats turn up.
std::vector<std::string> namesDefinedTwice(const ParameterTable& table) {
    std::vector<std::string> names;
    for (auto definition = table.begin(); definition != table.end(); ++definition) {
        const auto sameName = [&definition](const ParameterDefinition& other) {
            return other.name == definition->name;
        };
        // Searching only the definitions before this one returns `definition` itself when the name
        // is new. For the names d, f, d, d the third finds the first and is noted; the fourth
        // finds it too but is already in the list.
        if (std::find_if(table.begin(), definition, sameName) != definition &&
            std::find(names.begin(), names.end(), definition->name) == names.end())
            names.push_back(definition->name);
    }
    return names;
}

} // namespace

SavedElement savedRecordOf(const CavityRow& row, double wl_mm) {
    EntryFormulas formulas;
    for (const EntryField field : bothFields)
        if (row.holdsFormula(field))
            formulas[CavityRow::index(field)] = formulaOf(row.text(field).toStdString());
    return makeSavedElement(row.Type, row.value(EntryField::entry1), row.value(EntryField::entry2), wl_mm,
                            formulas);
}

CavityRows::CavityRows(cavity& model, QObject* parent) : QObject(parent), model_(model) {
    model_.entries = this;
}

CavityRows::~CavityRows() {
    // The model may have been handed to another document since; that one's registration must then
    // stay.
    if (model_.entries == this)
        model_.entries = nullptr;
}

const CavityRow* CavityRows::find(int elementID) const {
    const int position = positionOf(elementID);
    return position < 0 ? nullptr : &rows_[static_cast<std::size_t>(position)];
}

// Casting const away is allowed here because this method is not const, so the row found belongs to
// a modifiable rows_.
CavityRow* CavityRows::findRow(int elementID) {
    return const_cast<CavityRow*>(std::as_const(*this).find(elementID));
}

int CavityRows::positionOf(int elementID) const {
    const auto found = positions_.find(elementID);
    return found == positions_.end() ? -1 : found->second;
}

std::vector<int> CavityRows::order() const {
    std::vector<int> ids;
    ids.reserve(rows_.size());
    for (const CavityRow& row : rows_)
        ids.push_back(row.ID);
    return ids;
}

// Call it after rows_ and the model's list have both been changed, as it walks them by one index.
// Rows before `first` have not moved: taking position 2 out of five rows leaves four, and only
// positions 2 and 3 are written.
void CavityRows::renumberFrom(int first) {
    for (int k = first; k < count(); ++k) {
        positions_[rows_[static_cast<std::size_t>(k)].ID] = k;
        model_.elementList[static_cast<std::size_t>(k)].Order = k;
    }
}

void CavityRows::insertRow(int position, CavityRow row) {
    std::vector<CavityRow> rows;
    rows.push_back(std::move(row));
    insertRows(position, std::move(rows));
}

void CavityRows::insertRows(int position, std::vector<CavityRow> rows) {
    if (rows.empty())
        return;
    position = std::clamp(position, 0, count());
    std::vector<ElementRecord> records(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ElementRecord& record = records[k];
        // A row put back after removeRow gets its former record with the calculated fields; a row
        // not seen before starts with an empty one. The identity, type and isVector are set either
        // way, so they follow the row.
        if (const auto removed = removedRecords_.find(rows[k].ID); removed != removedRecords_.end()) {
            record = std::move(removed->second);
            removedRecords_.erase(removed);
        }
        record.ID = rows[k].ID;
        record.Type = rows[k].Type;
        record.isVector = isLengthBearing(rows[k].Type);
        // The parameters may have changed while the row was outside the document, and a newly
        // built row has no results yet.
        refreshFormulas(rows[k]);
    }
    const int added = static_cast<int>(rows.size());
    rows_.insert(rows_.begin() + position, std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    model_.elementList.insert(model_.elementList.begin() + position, std::make_move_iterator(records.begin()),
                              std::make_move_iterator(records.end()));
    model_.numberOfElements += added;
    ++revision_;
    // The rows behind the inserted ones have shifted as well, so renumbering runs to the end and
    // not just over the new rows.
    renumberFrom(position);
    emit rowsInserted(position, added);
}

std::optional<CavityRow> CavityRows::removeRow(int elementID) {
    const int position = positionOf(elementID);
    if (position < 0)
        return std::nullopt;
    const auto at = static_cast<std::size_t>(position);
    CavityRow row = std::move(rows_[at]);
    rows_.erase(rows_.begin() + position);
    // Kept under the identity so that insertRows can hand it back; it has to be moved out before
    // the erase below destroys it.
    removedRecords_[elementID] = std::move(model_.elementList[at]);
    model_.elementList.erase(model_.elementList.begin() + position);
    --model_.numberOfElements;
    ++revision_;
    // renumberFrom visits only rows still present, so without this positionOf would go on giving a
    // place for the removed row.
    positions_.erase(elementID);
    renumberFrom(position);
    // The selection is mended before rowRemoved goes out, so a listener does not find the identity
    // of a missing row in it. selectionChanged follows only if the row was selected.
    const auto selected = std::find(selection_.begin(), selection_.end(), elementID);
    const bool wasSelected = selected != selection_.end();
    if (wasSelected)
        selection_.erase(selected);
    emit rowRemoved(position, elementID);
    if (wasSelected)
        emit selectionChanged();
    return row;
}

void CavityRows::arrange(const std::vector<int>& elementIDs) {
    if (elementIDs.size() != rows_.size() || elementIDs == order())
        return;
    std::vector<CavityRow> rows;
    std::vector<ElementRecord> records;
    rows.reserve(rows_.size());
    records.reserve(rows_.size());
    for (const int id : elementIDs) {
        // positions_ still gives the old places, as renumberFrom runs only after the loop. With
        // rows 4, 7, 9 and the wanted order 9, 4, 7, the places read are 2, 0, 1.
        const auto at = static_cast<std::size_t>(positionOf(id));
        rows.push_back(std::move(rows_[at]));
        records.push_back(std::move(model_.elementList[at]));
    }
    rows_ = std::move(rows);
    model_.elementList = std::move(records);
    ++revision_;
    renumberFrom(0);
    emit rowsArranged();
}

// The new text's formula is evaluated at once, but `checks` and `blamed` keep their state until
// checkEntries, so the entry's shown state does not change while the user types.
void CavityRows::setEntryText(int elementID, EntryField field, const QString& text) {
    CavityRow* row = findRow(elementID);
    if (!row || row->text(field) == text)
        return;
    row->texts[CavityRow::index(field)] = text;
    evaluateFormulas(*row);
    row->recordText.reset();
    ++revision_;
    emit entryTextChanged(elementID, field);
}

FormulaResult CavityRows::evaluate(const std::string& formula) const {
    FormulaResult result = parameterValues_.evaluate(formula);
    // A formula that fails anyway keeps its own problem; the search for doubly defined names is
    // needed only where a value came out.
    if (!result.value || namesDefinedTwice_.empty())
        return result;
    for (const std::string& name : parameterValues_.namesRead(formula))
        if (std::find(namesDefinedTwice_.begin(), namesDefinedTwice_.end(), name) != namesDefinedTwice_.end())
            return FormulaResult{std::nullopt, "parameter \"" + name + "\" is defined twice"};
    return result;
}

// Entries holding numbers are skipped, so an old formula result may remain beside them; value and
// currentCheck do not read it.
bool CavityRows::evaluateFormulas(CavityRow& row) const {
    bool changed = false;
    for (const EntryField field : bothFields) {
        if (!row.holdsFormula(field))
            continue;
        FormulaResult result = evaluate(formulaOf(row.text(field).toStdString()));
        FormulaResult& kept = row.formulaResults[CavityRow::index(field)];
        if (!sameResult(result, kept)) {
            kept = std::move(result);
            changed = true;
        }
    }
    return changed;
}

bool CavityRows::refreshFormulas(CavityRow& row) const {
    const bool valueChanged = evaluateFormulas(row);
    if (valueChanged)
        row.recordText.reset();
    bool checkChanged = false;
    for (const EntryField field : bothFields) {
        EntryCheck& check = row.checks[CavityRow::index(field)];
        // Entries holding numbers keep the outcome of their last check. A new row's checks start
        // as `number`, so a formula that gives no value turns to `invalid` here.
        if (row.holdsFormula(field) && check != row.currentCheck(field)) {
            check = row.currentCheck(field);
            checkChanged = true;
        }
    }
    return valueChanged || checkChanged;
}

// Rows whose checks stay the same and that carry no blame are not told. The signal goes out while
// rows_ is being walked, so a slot connected to it must not add, remove or rearrange rows.
// revision_ stays, as checks are not part of the saved record.
void CavityRows::checkEntries() {
    for (CavityRow& row : rows_) {
        const std::array<EntryCheck, 2> checks{row.currentCheck(EntryField::entry1),
                                               row.currentCheck(EntryField::entry2)};
        if (checks == row.checks && !row.blamed)
            continue;
        row.checks = checks;
        row.blamed.reset();
        emit rowStateChanged(row.ID);
    }
}

EntryValue CavityRows::entryValue(int elementID, EntryField field) const {
    const CavityRow* row = find(elementID);
    return row ? row->value(field) : std::nullopt;
}

QString CavityRows::entryProblem(int elementID, EntryField field) const {
    const CavityRow* row = find(elementID);
    if (!row || !row->holdsFormula(field))
        return {};
    return QString::fromStdString(row->formulaResults[CavityRow::index(field)].problem);
}

// A row holds one blame, so blaming its other entry moves the mark.
void CavityRows::blame(int elementID, EntryField field) {
    CavityRow* row = findRow(elementID);
    if (!row || row->blamed == field)
        return;
    row->blamed = field;
    emit rowStateChanged(elementID);
}

void CavityRows::showWarnings(const std::vector<std::pair<int, std::string>>& warnings) {
    static const std::string none;
    std::unordered_map<int, const std::string*> given;
    // emplace keeps the first warning when an identity is given twice. The map points into
    // `warnings`, which outlives it.
    for (const auto& [elementID, text] : warnings)
        given.emplace(elementID, &text);
    for (CavityRow& row : rows_) {
        const auto found = given.find(row.ID);
        const std::string& text = found == given.end() ? none : *found->second;
        if (row.warning == text)
            continue;
        row.warning = text;
        emit rowStateChanged(row.ID);
    }
}

void CavityRows::clear() {
    rows_.clear();
    positions_.clear();
    // The kept records go too, so a row put in again after this starts with an empty record.
    removedRecords_.clear();
    model_.elementList.clear();
    model_.numberOfElements = 0;
    // Counting on, not back to zero, keeps a digest of an earlier state from matching again.
    ++revision_;
    selection_.clear();
    // The selection is emptied without selectionChanged; a listener that shows the selection has
    // to take `cleared` as the sign for it.
    emit cleared();
}

// Unknown and repeated identities are dropped: 3, 5, 3, 8 becomes 3, 5 when there is no row 8. The
// order counts in the comparison, so 5, 3 after 3, 5 is a change.
void CavityRows::setSelection(const std::vector<int>& elementIDs) {
    std::vector<int> selection;
    for (const int id : elementIDs)
        if (find(id) && std::find(selection.begin(), selection.end(), id) == selection.end())
            selection.push_back(id);
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    emit selectionChanged();
}

bool CavityRows::isSelected(int elementID) const {
    return std::find(selection_.begin(), selection_.end(), elementID) != selection_.end();
}

double CavityRows::wavelength_mm() const {
    return model_.wl_mm;
}

// The kept record texts need no reset, since each carries its wavelength and rowsDigest compares
// it.
void CavityRows::setWavelength(const QString& fieldText, double wl_mm) {
    if (fieldText == wavelengthText_ && wl_mm == model_.wl_mm)
        return;
    wavelengthText_ = fieldText;
    model_.wl_mm = wl_mm;
    ++revision_;
    emit wavelengthChanged();
}

void CavityRows::setParameters(ParameterTable table) {
    if (table == parameters())
        return;
    // Both the doubled names and the values must be in place before the rows are refreshed,
    // because evaluate reads the two together.
    namesDefinedTwice_ = namesDefinedTwice(table);
    parameterValues_ = ParameterValues(table);
    // Counts even if no row reads a parameter, as the table itself goes into the first record and
    // so into the digest.
    ++revision_;
    for (CavityRow& row : rows_)
        if (refreshFormulas(row))
            emit rowStateChanged(row.ID);
    emit parametersChanged();
}

// The setup is not in snapshot() or its digest, so revision_ is left alone. The signal is sent
// even for an equal setup.
void CavityRows::setMatchingSetup(const std::optional<MatchingSetup>& setup) {
    matchingSetup_ = setup;
    emit matchingSetupChanged();
}

CavitySnapshot CavityRows::snapshot() const {
    CavitySnapshot snapshot;
    snapshot.reserve(rows_.size());
    for (const CavityRow& row : rows_)
        snapshot.push_back(savedRecordOf(row, model_.wl_mm));
    // The namespace is spelled out because the member setParameters would hide the function meant
    // here. It comes after the loop, when the first record exists.
    orlenz::setParameters(snapshot, parameters());
    return snapshot;
}

// The digest of snapshot(), from the rows' kept record texts; the first record, which holds the
// parameter table where there is one, is written afresh.
Digest CavityRows::rowsDigest() const {
    if (digest_ && digest_->revision == revision_ && digest_->wl_mm == model_.wl_mm)
        return digest_->digest;
    const std::string text = digestTextOf(rows_.size(), [this](std::string& out, std::size_t k) {
        const CavityRow& row = rows_[k];
        // This text is not kept in the row: recordText holds the plain record, which stays usable
        // when the row leaves first place or the table changes.
        if (k == 0 && !parameters().empty()) {
            CavitySnapshot first{savedRecordOf(row, model_.wl_mm)};
            orlenz::setParameters(first, parameters());
            appendRecordText(out, first.front());
            return;
        }
        // Written again after an edit has reset it or when the wavelength differs; in a long
        // cavity, changing one entry so costs one new record, plus the first where there are
        // parameters.
        if (!row.recordText || row.recordText->first != model_.wl_mm) {
            std::string record;
            appendRecordText(record, savedRecordOf(row, model_.wl_mm));
            row.recordText = std::make_pair(model_.wl_mm, std::move(record));
        }
        out += row.recordText->second;
    });
    digest_ = KeptDigest{revision_, model_.wl_mm, md5Of(text)};
    return digest_->digest;
}

std::array<EntryValue, 2> CavityRows::entryValues(int elementID) const {
    const CavityRow* row = find(elementID);
    if (!row)
        return {};
    return {row->value(EntryField::entry1), row->value(EntryField::entry2)};
}

// A text stays empty for an entry holding a number, and both are empty for an unknown identity.
std::array<std::string, 2> CavityRows::entryFormulas(int elementID) const {
    const CavityRow* row = find(elementID);
    std::array<std::string, 2> formulas;
    if (row)
        for (const EntryField field : bothFields)
            if (row->holdsFormula(field))
                formulas[CavityRow::index(field)] = formulaOf(row->text(field).toStdString());
    return formulas;
}

// The check comes first because it emits signals whose slots may act on the document. Taking the
// snapshot and the digest emits nothing, so the two describe the same state.
SavingList constructSavingList(CavityRows& rows) {
    rows.checkEntries();
    SavingList result;
    result.snapshot = rows.snapshot();
    result.digest = rows.rowsDigest();
    return result;
}

} // namespace orlenz
