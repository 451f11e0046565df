#pragma once
// A cavity model with the entry texts it reads, for the tests of the optics and of the designer,
// which sit below the cavity document: each element's two texts are read by the numeric-entry
// rule, or as a formula of the cavity's parameters where they start with '=', and the reads are
// counted.

#include "common/formulas.h"
#include "common/numericEntry.h"
#include "optics/physics.h"

#include <array>
#include <string>
#include <vector>

namespace orlenz {

class TextCavity;

// One element of a TextCavity, by its position in the order it was added.
class TextRow {
public:
    TextRow(TextCavity& cavity, std::size_t index) : cavity_(&cavity), index_(index) {}
    int elementID() const;
    void setEntryText(const std::string& key, const std::string& text);
    // The element's position, as the window's number label shows it.
    std::string numberLabel() const;
    // How often the model has read "entry1" or "entry2" of the element.
    int readCount(const std::string& key) const;

private:
    TextCavity* cavity_;
    std::size_t index_;
};

class TextCavity : public ElementEntries {
public:
    TextCavity() { model.entries = this; }
    TextCavity(TextCavity&& other) noexcept
        : model(std::move(other.model)), rows_(std::move(other.rows_)),
          parameters_(std::move(other.parameters_)) {
        model.entries = this;
    }
    TextCavity& operator=(TextCavity&&) = delete;

    // Adds an element at the end, its entries as a row would show them for these values (zero or
    // no value keep the type's initial text).
    TextRow add(const std::string& type, const EntryValue& entry1 = std::nullopt,
                const EntryValue& entry2 = std::nullopt) {
        const InitialEntries initial = initialEntries(type);
        return addTyped(type, entryText(initial.entry1.text, entry1), entryText(initial.entry2.text, entry2));
    }
    // Adds an element with its entries' texts given as typed.
    TextRow addTyped(const std::string& type, const std::string& entry1Text, const std::string& entry2Text) {
        const int id = static_cast<int>(rows_.size()) + 1;
        rows_.push_back({id, {entry1Text, entry2Text}, {0, 0}});
        model.addElement(id, type, model.numberOfElements, isLengthBearing(type));
        ++model.numberOfElements;
        return TextRow(*this, rows_.size() - 1);
    }
    // The element at `order` in the model's list.
    TextRow row(int order) {
        return TextRow(*this,
                       static_cast<std::size_t>(model.elementList[static_cast<std::size_t>(order)].ID - 1));
    }

    // The parameter table the entries' formulas read.
    void setParameters(const ParameterTable& table) { parameters_ = ParameterValues(table); }
    // Holds a parameter at a value, as a command-line override does.
    bool setParameterValue(const std::string& name, double value) { return parameters_.set(name, value); }

    std::array<EntryValue, 2> entryValues(int elementID) const override {
        const Row& row = rows_[static_cast<std::size_t>(elementID - 1)];
        ++row.reads[0];
        ++row.reads[1];
        return {valueOf(row.texts[0]), valueOf(row.texts[1])};
    }
    std::array<std::string, 2> entryFormulas(int elementID) const override {
        const Row& row = rows_[static_cast<std::size_t>(elementID - 1)];
        const auto formula = [](const std::string& text) {
            return isFormulaText(text) ? formulaOf(text) : std::string();
        };
        return {formula(row.texts[0]), formula(row.texts[1])};
    }
    const ParameterValues& parameterValues() const override { return parameters_; }

    cavity model;

private:
    friend class TextRow;
    struct Row {
        int id;
        std::array<std::string, 2> texts;
        mutable std::array<int, 2> reads;
    };
    static std::size_t indexOf(const std::string& key) { return key == "entry1" ? 0 : 1; }
    EntryValue valueOf(const std::string& text) const {
        return isFormulaText(text) ? parameters_.evaluate(formulaOf(text)).value
                                   : readNumericText(text).value;
    }
    std::vector<Row> rows_;
    ParameterValues parameters_;
};

inline int TextRow::elementID() const {
    return cavity_->rows_[index_].id;
}
inline void TextRow::setEntryText(const std::string& key, const std::string& text) {
    cavity_->rows_[index_].texts[TextCavity::indexOf(key)] = text;
}
inline std::string TextRow::numberLabel() const {
    return std::to_string(cavity_->model.findElement(elementID())->Order);
}
inline int TextRow::readCount(const std::string& key) const {
    return cavity_->rows_[index_].reads[TextCavity::indexOf(key)];
}

} // namespace orlenz
