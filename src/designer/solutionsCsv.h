#pragma once
// The solutions of a search as CSV text: a line of column names, then a line for every row that
// answered every condition, with one column per value (a "Cav. length" total takes one) written
// in full by the number-to-text rule. The columns are the solutions table's. Lines are appended
// to a text with no memory allocated per value, and every element value's text is made once, so
// rows can be written as fast as a search finds them, block by block on several threads.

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
    // Appends the line of a kept row: its combination and its values as a RowBlock stores them.
    void appendRow(std::string& text, std::uint64_t combination, const double* rowValues) const;
    // Appends the lines of the block's rows that answered every condition.
    void appendRows(std::string& text, const RowBlock& block) const;

private:
    struct Column {
        int element = -1; // an element's value, which changes every `stride` combinations,
        std::uint64_t stride = 1;
        std::size_t value = 0; // or the place of the value among the row's values
    };

    std::vector<Column> columns_;
    // For every element shown, the texts of its values one after the other, and where each ends.
    std::vector<std::string> valueTexts_;
    std::vector<std::vector<std::uint32_t>> valueEnds_;
    std::size_t longestLine_ = 0;
    std::string header_;
};

} // namespace orlenz
