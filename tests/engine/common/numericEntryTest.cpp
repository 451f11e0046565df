/*
 * Runs readNumericText over a table of texts and compares both halves of each reading, the
 * judgement and the value, with what the row expects. The rows share no state and their order does
 * not matter, so a new case needs only a new row.
 */
#include "common/numericEntry.h"

#include <gtest/gtest.h>

#include <optional>

namespace orlenz {
namespace {

struct EntryCase {
    const char* text;
    EntryJudgement judgement;
    // Set only in the acceptable rows. A text such as "1e-400" must come back with no value, not
    // with 0.
    std::optional<double> value;
};

TEST(NumericEntryRule, JudgesTextsAndReadsTheirValues) {
    using J = EntryJudgement;
    const EntryCase cases[] = {
        // Plain decimals, a comma taken as the point.
        {"2.5", J::acceptable, 2.5},
        {"2,5", J::acceptable, 2.5},
        {"0", J::acceptable, 0.0},
        {"-.5", J::acceptable, -0.5},
        {"+3.", J::acceptable, 3.0},
        // Exponent notation, as typed and as the number-to-text rule writes it.
        {"1e3", J::acceptable, 1000.0},
        {"2.5E-4", J::acceptable, 0.00025},
        {"1e+16", J::acceptable, 1e16},
        {"5e-05", J::acceptable, 0.00005},
        {"-1.5e-07", J::acceptable, -1.5e-07},
        {"1.7976931348623157e308", J::acceptable, 1.7976931348623157e308},
        // Beginnings of a number.
        {"", J::intermediate, std::nullopt},
        {"-", J::intermediate, std::nullopt},
        {".", J::intermediate, std::nullopt},
        {"1e", J::intermediate, std::nullopt},
        {"1e-", J::intermediate, std::nullopt},
        {"2.E+", J::intermediate, std::nullopt},
        // Numbers beyond a double: never cut to something else.
        {"1e400", J::outOfRange, std::nullopt},
        {"-1e400", J::outOfRange, std::nullopt},
        {"1.8e308", J::outOfRange, std::nullopt},
        {"1e-400", J::outOfRange, std::nullopt},
        // Anything else.
        {"abc", J::invalid, std::nullopt},
        {"1,000.5", J::invalid, std::nullopt},
        {"1.2.3", J::invalid, std::nullopt},
        {" 1", J::invalid, std::nullopt},
        {"1 ", J::invalid, std::nullopt},
        {"inf", J::invalid, std::nullopt},
        {"nan", J::invalid, std::nullopt},
        {"1e3e4", J::invalid, std::nullopt},
        {"1e3.5", J::invalid, std::nullopt},
        {"0x10", J::invalid, std::nullopt},
        {"--1", J::invalid, std::nullopt},
    };
    for (const EntryCase& entry : cases) {
        // Adds the row's text to a failure message, since the checks below sit on the same lines
        // for every row.
        SCOPED_TRACE(entry.text);
        const NumericReading reading = readNumericText(entry.text);
        EXPECT_EQ(reading.judgement, entry.judgement);
        // Compares exactly, without a tolerance: "2.5E-4" must give the same double as the literal
        // 0.00025. An empty optional equals only another empty one, so a stray value beside a
        // rejected text fails here.
        EXPECT_EQ(reading.value, entry.value);
    }
}

} // namespace
} // namespace orlenz
