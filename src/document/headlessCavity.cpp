/*
 * Runs a cavity model and its rows together without a window. HeadlessParts owns both and stands
 * between them: the model asks it for entries, and it counts the reads and passes the request to
 * the rows. HeadlessCavity owns the parts on the heap and adds elements through one append path,
 * while HeadlessRow is a light handle of pointer and ID that must not outlive those parts.
 */
#include "document/headlessCavity.h"

#include "common/numberText.h"
#include "document/cavityDocument.h"

#include <algorithm>

namespace orlenz {

namespace {
EntryField fieldOf(const std::string& key) {
    // Any key other than "entry1" means the second entry; an unknown key is not reported.
    return key == "entry1" ? EntryField::entry1 : EntryField::entry2;
}
} // namespace

HeadlessParts::HeadlessParts() {
    // The model keeps this object's address, so the parts must stay at one place in memory.
    model.entries = this;
}

std::array<EntryValue, 2> HeadlessParts::entryValues(int elementID) const {
    // One call delivers both entries, so both counts rise together. A first read creates its count
    // at zero.
    ++reads[{elementID, EntryField::entry1}];
    ++reads[{elementID, EntryField::entry2}];
    return rows.entryValues(elementID);
}

std::array<std::string, 2> HeadlessParts::entryFormulas(int elementID) const {
    return rows.entryFormulas(elementID);
}

const ParameterValues& HeadlessParts::parameterValues() const {
    return rows.parameterValues();
}

void HeadlessRow::setEntryText(const std::string& key, const std::string& text) {
    parts_->rows.setEntryText(id_, fieldOf(key), QString::fromStdString(text));
}

std::string HeadlessRow::numberLabel() const {
    // The position is looked up at each call, so the label follows the row when others are
    // inserted before it.
    return std::to_string(parts_->rows.positionOf(id_));
}

int HeadlessRow::readCount(const std::string& key) const {
    const auto found = parts_->reads.find({id_, fieldOf(key)});
    return found == parts_->reads.end() ? 0 : found->second;
}

// The references bind to objects inside parts_, which is declared before them and so is
// initialized first.
HeadlessCavity::HeadlessCavity()
    : parts_(std::make_unique<HeadlessParts>()), model(parts_->model), rows(parts_->rows) {}

HeadlessCavity::HeadlessCavity(const CavitySnapshot& records) : HeadlessCavity() {
    if (records.empty())
        return;
    // The table first: the rows' formulas are evaluated as they are put in.
    rows.setParameters(parametersOf(records));
    std::vector<CavityRow> opened;
    opened.reserve(records.size());
    for (const SavedElement& record : records)
        opened.push_back(storedCavityRow(record));
    rows.insertRows(0, std::move(opened));
    // Both dereferences rely on the snapshot having been checked: the first record must have a
    // wavelength that yields a number.
    const double wavelength = *entryValueOf(*records.front().find(SavedKey::wavelength)).value();
    rows.setWavelength(QString::fromStdString(wavelengthFieldText(wavelength)), wavelength);
}

// The references are bound through the new owner's pointer after the move. The parts themselves do
// not move, so existing HeadlessRow handles stay valid; the source is left with a null parts_.
HeadlessCavity::HeadlessCavity(HeadlessCavity&& other) noexcept
    : parts_(std::move(other.parts_)), model(parts_->model), rows(parts_->rows) {}

HeadlessRow HeadlessCavity::add(const std::string& type, const EntryValue& entry1, const EntryValue& entry2) {
    return append(newCavityRow(type, entry1, entry2));
}

HeadlessRow HeadlessCavity::addTyped(const std::string& type, const std::string& entry1Text,
                                     const std::string& entry2Text) {
    CavityRow row = newCavityRow(type);
    row.texts = {QString::fromStdString(entry1Text), QString::fromStdString(entry2Text)};
    return append(std::move(row));
}

HeadlessRow HeadlessCavity::addStored(const SavedElement& record) {
    return append(storedCavityRow(record));
}

HeadlessRow HeadlessCavity::append(CavityRow row) {
    // The ID is copied out first because the row is moved from on the next line.
    const int id = row.ID;
    rows.insertRow(rows.count(), std::move(row));
    return HeadlessRow(*parts_, id);
}

HeadlessRow HeadlessCavity::row(int order) {
    return HeadlessRow(*parts_, rows.at(order).ID);
}

void HeadlessCavity::setParameters(ParameterTable table) {
    rows.setParameters(std::move(table));
}

bool HeadlessCavity::setParameterValue(const std::string& name, double value) {
    // The edit is made on a copy, and only setParameters puts it in force, so an unknown name
    // leaves the rows untouched.
    ParameterTable table = rows.parameters();
    const auto found =
        std::find_if(table.begin(), table.end(),
                     [&name](const ParameterDefinition& parameter) { return parameter.name == name; });
    if (found == table.end())
        return false;
    found->text = formatNumber(value);
    rows.setParameters(std::move(table));
    return true;
}

} // namespace orlenz
