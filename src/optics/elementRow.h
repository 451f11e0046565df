#pragma once
// What the cavity model needs of an element row, and the rules every row follows for its
// entries: their initial texts and how their texts are read into numbers.

#include <optional>
#include <string>

namespace orlenz {

// The value of a numeric entry: a double, or no value when the entry holds no valid number.
using EntryValue = std::optional<double>;

// The element row that shows one element of the cavity. The GUI's row widget implements it;
// tests and the command-line tool use TextElementRow.
class ElementRow {
public:
    virtual ~ElementRow() = default;
    virtual int elementID() const = 0;
    virtual std::string elementType() const = 0;
    virtual int originalOrder() const = 0;
    // Reads "entry1" or "entry2" by the numeric-entry rule.
    virtual EntryValue readEntry(const std::string& key) = 0;
    // Shows the element's position in the row's number label.
    virtual void setNumberLabel(const std::string& text) = 0;
};

// The element's icon in the cavity schematic; the model only keeps a reference to it.
class ElementIcon {
public:
    virtual ~ElementIcon() = default;
};

// How a new row of a type starts: the entries' texts (empty shows the placeholder), their
// placeholders, and whether they can be edited.
struct InitialEntry {
    std::string text;
    std::string placeholder;
    bool enabled = true;
};
struct InitialEntries {
    InitialEntry entry1;
    InitialEntry entry2;
};
// Unknown types start like a "Custom Element".
InitialEntries initialEntries(const std::string& type);

// The text a row shows for an entry given `value`: a non-zero value by the number-to-text rule,
// otherwise (zero or no value) the type's initial text.
std::string entryText(const std::string& initialText, const EntryValue& value);

// A type name from a file: split at runs of blanks, each word capitalised, joined by one blank
// ("brewster  PLATE" gives "Brewster Plate").
std::string normaliseTypeName(const std::string& name);

// An element row without a window: holds the two entry texts and reads them by the
// numeric-entry rule. Used by the command-line tool and by tests.
class TextElementRow : public ElementRow {
public:
    TextElementRow(int id, std::string type, int order, std::string entry1Text, std::string entry2Text);
    // A row made as the element buttons or a loaded file would make it.
    static TextElementRow fromValues(int id, const std::string& type, int order, const EntryValue& entry1,
                                     const EntryValue& entry2);

    int elementID() const override { return id_; }
    std::string elementType() const override { return type_; }
    int originalOrder() const override { return order_; }
    EntryValue readEntry(const std::string& key) override;
    void setNumberLabel(const std::string& text) override { numberLabel_ = text; }

    void setEntryText(const std::string& key, const std::string& text);
    const std::string& numberLabel() const { return numberLabel_; }
    int readCount(const std::string& key) const;

private:
    int id_;
    std::string type_;
    int order_;
    std::string entry1_;
    std::string entry2_;
    std::string numberLabel_;
    int reads1_ = 0;
    int reads2_ = 0;
};

} // namespace orlenz
