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
    // Where the value of every element shown last changed, carried from one line to the next, so
    // that the lines of nearby combinations find their element values without dividing.
    class ValueRuns {
        friend class SolutionsCsv;
        struct Run {
            bool known = false;
            std::uint64_t first = 0; // the first combination of the run
            std::size_t index = 0;   // the place of the run's value among the element's values
        };
        std::vector<Run> runs_;
    };

    // The room a line needs: the longest line, and what writing it may write past its end.
    std::size_t lineRoom() const { return lineRoom_; }
    // Writes the line of a kept row (its combination and its values as a RowBlock stores them) at
    // `out`, which has room for lineRoom() characters; returns the end of the line. `runs` is best
    // kept for the lines written after it.
    char* writeRow(char* out, std::uint64_t combination, const double* rowValues, ValueRuns& runs) const;
    // Appends the lines of the block's rows that answered every condition.
    void appendRows(TextBuffer& text, const RowBlock& block) const;

private:
    struct Column {
        int element = -1; // an element's value, which changes every `stride` combinations,
        std::uint64_t stride = 1;
        std::size_t value = 0; // or the place of the value among the row's values
    };
    // The place of the element's value for `combination`, dividing only where the combination is
    // neither in the run of `run` nor in the next.
    std::size_t valueIndex(const Column& column, ValueRuns::Run& run, std::uint64_t combination) const;
    // A value's text in a slot of fixed length, copied whole: fixed-length copies are the fast ones.
    struct ValueText {
        char text[maxNumberLength];
        std::uint8_t length;
    };

    std::vector<Column> columns_;
    std::vector<std::vector<ValueText>> valueTexts_; // for every element shown, the texts of its values
    std::size_t lineRoom_ = 0;
    std::string header_;
};

} // namespace orlenz
