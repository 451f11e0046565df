#pragma once
// The numeric-entry rule: how the text of every numeric field (the window's entries, the rows
// of the command-line tool) is read into a number. Plain decimals and exponent notation are
// accepted ("2.5", "-.5", "1e3", "2.5E-4", "1e+16"); a comma is taken as the decimal point.
// No blanks, no group separators, no "inf" or "nan".

#include <optional>
#include <string_view>

namespace orlenz {

enum class EntryJudgement {
    acceptable,   // a whole number with a finite value
    intermediate, // the beginning of a number: "", "-", ".", "1e", "1e-"
    outOfRange,   // a whole number whose value overflows (1e400) or underflows (1e-400)
    invalid,      // anything else
};

struct NumericReading {
    EntryJudgement judgement = EntryJudgement::invalid;
    // Present only for an acceptable text.
    std::optional<double> value;
};

NumericReading readNumericText(std::string_view text);

} // namespace orlenz
