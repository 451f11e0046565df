#pragma once
// The solutions of a search as CSV text: a line of column names, then a line for every row that
// answered every condition, with one column per value (a "Cav. length" total takes one) written
// in full by the number-to-text rule. The columns are the solutions table's. Lines are written
// with no memory allocated per line, and every element value's text is made once, so rows can be
// written as fast as a search finds them, block by block on several threads.

#include "common/numberText.h"
#include "common/textBuffer.h"
#include "designer/solutionsTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlenz {

class SolutionsCsv {
public:
    // The columns of `table`, which may hold no rows.
    explicit SolutionsCsv(const SolutionsTable& table);

    // The line of column names, with its line end.
    const std::string& header() const { return header_; }
    // The texts of the element columns before the last, kept from one line to the next: the
    // lines of nearby combinations share them, and only the last column's value changes.
    class LinePrefix {
        friend class SolutionsCsv;
        bool known = false;
        std::uint64_t first = 0; // the first combination that shares the texts
        std::string text;        // each text with its comma, and room to copy it in whole blocks
        std::size_t length = 0;
    };

    // The room a line needs: the longest line, and what writing it may write past its end.
    std::size_t lineRoom() const { return lineRoom_; }
    // Writes the line of a kept row (its combination and its values as a RowBlock stores them) at
    // `out`, which has room for lineRoom() characters; returns the end of the line. `prefix` is
    // best kept for the lines written after it.
    char* writeRow(char* out, std::uint64_t combination, const double* rowValues, LinePrefix& prefix) const;
    // Appends the lines of the block's rows that answered every condition.
    void appendRows(TextBuffer& text, const RowBlock& block) const;

private:
    // A value's text in a slot of fixed length, copied whole: fixed-length copies are the fast ones.
    struct ValueText {
        char text[maxNumberLength];
        std::uint8_t length;
    };
    // An element shown in a column: its value changes every `stride` combinations.
    struct ElementColumn {
        std::uint64_t stride = 1;
        std::vector<ValueText> texts; // the texts of the element's values
    };
    // Sets `prefix` to the texts of `combination`.
    void makePrefix(LinePrefix& prefix, std::uint64_t combination) const;

    std::vector<ElementColumn> elementColumns_;
    std::vector<std::size_t> valueColumns_; // the places among the row's values of the other columns
    std::size_t lineRoom_ = 0;
    std::string header_;
};

} // namespace orlenz
