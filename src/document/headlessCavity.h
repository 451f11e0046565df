#pragma once
// A cavity document with its cavity model, for use without a window: the command-line tool,
// tests and benchmarks build cavities with it, and read them as the window does.

#include "document/cavityRows.h"
#include "optics/physics.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace orlenz {

// The document and the model of a HeadlessCavity, in one place that stays where it is when the
// cavity is moved. The model reads its entries through it, which counts the reads.
struct HeadlessParts : ElementEntries {
    HeadlessParts();
    std::array<EntryValue, 2> entryValues(int elementID) const override;
    std::array<std::string, 2> entryFormulas(int elementID) const override;
    const ParameterValues& parameterValues() const override;

    cavity model;
    CavityRows rows{model};
    mutable std::map<std::pair<int, EntryField>, int> reads;
};

// One element row of a HeadlessCavity, by its identity.
class HeadlessRow {
public:
    HeadlessRow(HeadlessParts& parts, int elementID) : parts_(&parts), id_(elementID) {}
    int elementID() const { return id_; }
    // Writes "entry1" or "entry2" as the user would type it.
    void setEntryText(const std::string& key, const std::string& text);
    // The text of the row's number: its position.
    std::string numberLabel() const;
    // How often the model has read "entry1" or "entry2" of the row.
    int readCount(const std::string& key) const;

private:
    HeadlessParts* parts_;
    int id_;
};

class HeadlessCavity {
public:
    HeadlessCavity();
    // The cavity of a checked snapshot, as Open makes it: its elements (storedCavityRow), the
    // first record's wavelength and parameter table.
    explicit HeadlessCavity(const CavitySnapshot& records);
    HeadlessCavity(HeadlessCavity&& other) noexcept;
    HeadlessCavity& operator=(HeadlessCavity&&) = delete;

    // Adds an element at the end, its entries as a row would show them for these values
    // (zero or no value keep the type's initial text).
    HeadlessRow add(const std::string& type, const EntryValue& entry1 = std::nullopt,
                    const EntryValue& entry2 = std::nullopt);
    // Adds an element with its entries' texts given as typed.
    HeadlessRow addTyped(const std::string& type, const std::string& entry1Text,
                         const std::string& entry2Text);
    // Adds the element of a checked file record, its entries as an opened file shows them
    // (storedCavityRow).
    HeadlessRow addStored(const SavedElement& record);
    HeadlessRow row(int order);

    void setParameters(ParameterTable table);
    // Holds the parameter `name` at `value` (a command-line override): its text becomes the
    // number, and every formula that reads it follows. False, and nothing changes, when the
    // table has no parameter of that name.
    bool setParameterValue(const std::string& name, double value);

private:
    std::unique_ptr<HeadlessParts> parts_;

public:
    cavity& model;
    CavityRows& rows;

private:
    HeadlessRow append(CavityRow row);
};

} // namespace orlenz
