/*
 * Checks the table made from a designer search: its headers, cell texts, styles, sorting and CSV,
 * and that SolutionsCsv writes a block of rows with the same text. Hand-written rows pass through
 * blockOf into a RowBlock and through solutionsOf into a DesignSolutions, from which the tables
 * are built; the last test takes its rows from a real search instead. A combination number picks
 * one value for each varying element, with the last element changing fastest. The table may hide
 * or reorder rows, so searchRow leads from a shown row back to the search's own.
 */
#include "designer/solutionsTable.h"
#include "designer/solutionsCsv.h"

#include "designerTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orlenz {
namespace {

// Entry i of answers belongs to condition i, and nullopt marks a condition the row did not answer.
// The stability pair is held apart because each row has one, whether or not "Stability" is among
// the conditions.
struct Row {
    std::uint64_t combination;
    std::array<double, 2> stability;
    std::vector<std::optional<std::array<double, 2>>> answers; // one per condition
};

// Rows written by hand, as a search's block holds them.
RowBlock blockOf(const std::vector<std::string>& conditions, const std::vector<Row>& rows) {
    RowBlock block;
    block.conditions = conditions.size();
    // A "Stability" condition adds no values, since the row's own stability pair already holds
    // them. The four conditions of the worked example therefore add 6 values for the other three.
    for (const std::string& name : conditions)
        block.valuesPerRow += name != "Stability" ? 2 : 0;
    for (const Row& row : rows) {
        // A row's values begin with the stability pair, and the answers follow in the order of the
        // conditions.
        std::vector<double> values(row.stability.begin(), row.stability.end());
        std::vector<std::uint8_t> answered;
        for (std::size_t c = 0; c < row.answers.size(); ++c) {
            answered.push_back(row.answers[c].has_value());
            if (conditions[c] != "Stability") {
                // An unanswered condition still takes its two places, filled with zeros, so that
                // later answers keep their offsets. The flag in answered tells such a filler from
                // a real pair of zeros.
                const std::array<double, 2> pair = row.answers[c].value_or(std::array<double, 2>{});
                values.insert(values.end(), pair.begin(), pair.end());
            }
        }
        block.addRow(row.combination, values.data(), answered.data());
    }
    return block;
}

// Search results written by hand: element values, condition names and rows.
DesignSolutions solutionsOf(std::vector<std::vector<double>> values, std::vector<std::string> headers,
                            std::vector<std::string> conditions, const std::vector<Row>& rows) {
    DesignSolutions solutions;
    solutions.elementValues = std::move(values);
    solutions.headerNames = std::move(headers);
    solutions.conditionNames = std::move(conditions);
    // The names have been moved into solutions by now, so the block must be built from there and
    // not from the moved-from argument.
    solutions.rows.append(blockOf(solutions.conditionNames, rows));
    return solutions;
}

// Flat Mirror, Distance (varying), Curved Mirror, Distance (varying), Flat Mirror; the conditions
// of the worked example. Combination 3 holds the second value of both distances.
SolutionsTable workedExample() {
    // With two values for each distance, combination 3 is 1 * 2 + 1 and gives 110 and 60, while
    // combination 0 gives 100 and 50. The row of combination 3 is listed first, so the order of
    // the rows differs from that of the combinations.
    const std::array<double, 2> w{310.5, 295.25};
    // The cavity length is a single total, so its second value is a filler that no cell shows.
    const std::array<double, 2> length{1234.567, 0};
    const std::array<double, 2> waist{40.125, 41.375};
    DesignSolutions solutions =
        solutionsOf({{0}, {100, 110}, {200}, {50, 60}, {0}}, {"1 Distance", "3 Distance"},
                    {"Stability", "w(element)", "Cav. length", "Waist"},
                    {{3, {0.5, 0.25}, {std::array<double, 2>{0.5, 0.25}, w, length, waist}},
                     {0, {0.75, 0.125}, {std::array<double, 2>{0.75, 0.125}, w, length, waist}}});
    // These titles add the element to a condition's name. Where a test leaves them out, the plain
    // condition names head the columns.
    solutions.conditionTitles = {"Stability", "w(element) 2 Curved Mirror", "Cav. length",
                                 "Waist 3 Distance"};
    return SolutionsTable(std::move(solutions));
}

void expectCells(const std::vector<HeaderCell>& cells, const std::vector<HeaderCell>& expected) {
    // A failed ASSERT returns from this helper before the loop could index past the shorter list,
    // but the calling test goes on.
    ASSERT_EQ(cells.size(), expected.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].text, expected[i].text);
        EXPECT_EQ(cells[i].column, expected[i].column) << cells[i].text;
        EXPECT_EQ(cells[i].span, expected[i].span) << cells[i].text;
    }
}

TEST(SolutionsTable, HeadersAndColumnsOfTheWorkedExample) {
    const SolutionsTable table = workedExample();
    // Two varying distances, two stability columns and two for each of the three other conditions.
    EXPECT_EQ(table.columnCount(), 10);
    // Each condition is titled with its element over its own two columns.
    expectCells(table.titles(), {{"Varying elements", 0, 2},
                                 {"Stability", 2, 2},
                                 {"w(element) 2 Curved Mirror", 4, 2},
                                 {"Cav. length", 6, 2},
                                 {"Waist 3 Distance", 8, 2}});
    // "Total" spans both columns of the cavity length, so the list has no cell that starts at
    // column 7.
    expectCells(table.subtitles(), {{"1 Distance", 0, 1},
                                    {"3 Distance", 1, 1},
                                    {"Tangential", 2, 1},
                                    {"Sagittal", 3, 1},
                                    {"Tangential", 4, 1},
                                    {"Sagittal", 5, 1},
                                    {"Total", 6, 2},
                                    {"Tangential", 8, 1},
                                    {"Sagittal", 9, 1}});
    std::vector<std::string> texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts.push_back(table.cellText(0, c));
    // Cells are rounded for display: 1234.567 shows as 1234.57. Both 40.125 and 41.375 are exact
    // in binary and lie halfway between two texts, so they go to the even last digit, 40.12 and
    // 41.38. Whole numbers keep one decimal.
    EXPECT_EQ(texts, (std::vector<std::string>{"110.0", "60.0", "0.5", "0.25", "310.5", "295.25", "1234.57",
                                               "", "40.12", "41.38"}));
    // A span of 0 marks a column covered by the cell to its left, which has neither a text nor a
    // value of its own.
    EXPECT_EQ(table.column(6).span, 2);
    EXPECT_EQ(table.column(7).span, 0);
    EXPECT_FALSE(table.cellValue(0, 7));
}

TEST(SolutionsTable, StabilityConditionsTakeNoColumns) {
    const std::array<double, 2> waist{20, 30};
    const SolutionsTable table(solutionsOf(
        {{0}, {100, 110}, {0}}, {"1 Distance"}, {"Stability", "Stability", "Waist"},
        {{1, {0.5, 0.5}, {std::array<double, 2>{0.5, 0.5}, std::array<double, 2>{0.5, 0.5}, waist}}}));
    // One element, the stability pair and the waist make 5 columns, however many "Stability"
    // conditions there are. Reading 20.0 and 30.0 below shows that those conditions do not shift
    // the waist's values either.
    EXPECT_EQ(table.columnCount(), 5);
    expectCells(table.titles(), {{"Varying elements", 0, 1}, {"Stability", 1, 2}, {"Waist", 3, 2}});
    expectCells(table.subtitles(), {{"1 Distance", 0, 1},
                                    {"Tangential", 1, 1},
                                    {"Sagittal", 2, 1},
                                    {"Tangential", 3, 1},
                                    {"Sagittal", 4, 1}});
    EXPECT_EQ(table.cellText(0, 3), "20.0");
    EXPECT_EQ(table.cellText(0, 4), "30.0");
}

TEST(SolutionsTable, ShowsEveryElementWhenNoneVaries) {
    // Each element has a single value here, so the headers name all three and not a varying
    // subset. The values also pin the number format: -0.001 rounds to zero but keeps its sign, and
    // 1e16 switches to an exponent.
    const SolutionsTable table(solutionsOf({{0}, {250}, {-0.001}},
                                           {"Flat Mirror", "Distance", "Curved Mirror"}, {"Stability"},
                                           {{0, {1e16, 0.5}, {std::array<double, 2>{1e16, 0.5}}}}));
    expectCells(table.titles(), {{"Varying elements", 0, 3}, {"Stability", 3, 2}});
    EXPECT_EQ(table.cellText(0, 0), "0.0");
    EXPECT_EQ(table.cellText(0, 1), "250.0");
    EXPECT_EQ(table.cellText(0, 2), "-0.0");
    EXPECT_EQ(table.cellText(0, 3), "1e+16");
}

TEST(SolutionsTable, ShowsOnlyRowsThatAnsweredEveryCondition) {
    const std::array<double, 2> some{1, 2};
    const SolutionsTable table(solutionsOf({{0}, {1, 2, 3}, {0}}, {"1 Distance"}, {"Stability", "w(0)"},
                                           {{0, {0.5, 0.5}, {some, some}},
                                            {1, {0.5, 0.5}, {some, std::nullopt}},
                                            {2, {0.5, 0.5}, {some, some}}}));
    // The search's row 1 has no w(0) and is hidden, which leaves combinations 0 and 2 with the
    // element values 1 and 3. Shown row 1 is therefore row 2 of the search.
    ASSERT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(table.cellText(0, 0), "1.0");
    EXPECT_EQ(table.cellText(1, 0), "3.0");
    EXPECT_EQ(table.searchRow(1), 2u);
}

TEST(SolutionsTable, StylesAlternateRowsAndGroups) {
    const SolutionsTable table = workedExample();
    // impar follows the shown row's position, while grupo follows the column: empty for elements,
    // "stab" for the stability pair and "solution" for the conditions after it.
    EXPECT_FALSE(table.cellStyle(0, 0).impar);
    EXPECT_TRUE(table.cellStyle(1, 0).impar);
    EXPECT_EQ(table.cellStyle(0, 1).grupo, "");
    EXPECT_EQ(table.cellStyle(0, 2).grupo, "stab");
    EXPECT_EQ(table.cellStyle(0, 3).grupo, "stab");
    EXPECT_EQ(table.cellStyle(0, 6).grupo, "solution");
    EXPECT_EQ(table.cellStyle(1, 9).grupo, "solution");
}

TEST(SolutionsTable, SortsByAnyColumnKeepingTheSearchOrderOfTies) {
    const auto answer = [](double t) { return std::optional<std::array<double, 2>>({t, 2 * t}); };
    // Column 0 is the element, 1 and 2 are the stability pair, and 3 and 4 belong to the cavity
    // length. The element value names the row in the checks below.
    SolutionsTable table(solutionsOf({{0}, {10, 20, 30, 40}, {0}}, {"1 Distance"}, {"Cav. length"},
                                     {{0, {0.3, 0.9}, {answer(5)}},
                                      {1, {0.1, 0.8}, {answer(7)}},
                                      {2, {0.3, 0.7}, {answer(5)}},
                                      {3, {0.2, 0.6}, {answer(6)}}}));
    const auto shown = [&table] {
        std::vector<std::string> values;
        for (std::size_t row = 0; row < table.rowCount(); ++row)
            values.push_back(table.cellText(row, 0));
        return values;
    };
    table.sortByColumn(1, true);
    // The tangential stabilities in this order are 0.1, 0.2, 0.3 and 0.3; the two equal rows stay
    // as the search had them, 10 before 30.
    EXPECT_EQ(shown(), (std::vector<std::string>{"20.0", "40.0", "10.0", "30.0"}));
    table.sortByColumn(1, false);
    // Descending order is not the ascending one reversed: 10 still comes before 30 within the tie.
    EXPECT_EQ(shown(), (std::vector<std::string>{"10.0", "30.0", "40.0", "20.0"}));
    table.sortByColumn(4, true); // the column under the total sorts by the total
    // The totals in this order are 5, 5, 6 and 7.
    EXPECT_EQ(shown(), (std::vector<std::string>{"10.0", "30.0", "40.0", "20.0"}));
    table.sortByColumn(2, false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"10.0", "20.0", "30.0", "40.0"}));
    EXPECT_FALSE(table.cellStyle(0, 0).impar);
    // Shown in reverse of the search's order, then sorted again: the ties still follow the search.
    table.sortByColumn(2, true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"40.0", "30.0", "20.0", "10.0"}));
    table.sortByColumn(1, true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"20.0", "40.0", "10.0", "30.0"}));
}

TEST(SolutionsTable, WritesCsvInFullPrecision) {
    SolutionsTable table = workedExample();
    // Ascending sagittal stability puts 0.125, the search's second row, in front, so the CSV must
    // follow the sorted order. The covered column gets no field, and the total is written as
    // 1234.567 where its cell shows 1234.57.
    table.sortByColumn(3, true);
    std::ostringstream csv;
    table.writeCsv(csv);
    EXPECT_EQ(csv.str(),
              "1 Distance,3 Distance,Stability Tangential,Stability Sagittal,w(element) 2 Curved Mirror "
              "Tangential,w(element) 2 Curved Mirror Sagittal,Cav. length,Waist 3 Distance Tangential,"
              "Waist 3 Distance Sagittal\n"
              "100.0,50.0,0.75,0.125,310.5,295.25,1234.567,40.125,41.375\n"
              "110.0,60.0,0.5,0.25,310.5,295.25,1234.567,40.125,41.375\n");
}

TEST(SolutionsCsv, WritesTheCompleteRowsOfABlockAsTheTableDoes) {
    const std::array<double, 2> waist{40.125, 41.375};
    const std::vector<std::string> conditions{"Stability", "Waist"};
    // The middle row lacks its waist, so both writers must leave it out. The 1e-5 and the 1.0
    // check that they format numbers alike.
    const std::vector<Row> rows{{3, {0.5, 0.25}, {std::array<double, 2>{0.5, 0.25}, waist}},
                                {1, {0.75, 0.125}, {std::array<double, 2>{0.75, 0.125}, std::nullopt}},
                                {0, {1e-5, 1.0}, {std::array<double, 2>{1e-5, 1.0}, waist}}};
    const SolutionsTable table(
        solutionsOf({{0}, {100, 110}, {200}, {50, 60}, {0}}, {"1 Distance", "3 Distance"}, conditions, rows));
    const SolutionsCsv csv(table);
    TextBuffer text;
    csv.appendRows(text, blockOf(conditions, rows));
    EXPECT_EQ(text.view(), "110.0,60.0,0.5,0.25,40.125,41.375\n"
                           "100.0,50.0,1e-05,1.0,40.125,41.375\n");
    std::ostringstream written;
    table.writeCsv(written);
    // appendRows writes no header, so the header and the rows together must make up the table's
    // whole CSV, including the line break between them.
    EXPECT_EQ(csv.header() + std::string(text.view()), written.str());
}

TEST(SolutionsCsv, FollowsTheElementValuesAcrossRunsOfCombinations) {
    // Two values of elements 1 and 2 and three of element 3: combination c holds value c / 6 of
    // element 1, c / 3 % 2 of element 2 and c % 3 of element 3. The rows step within a run of
    // element 3, into the next value of element 2 (element 3 wrapping to its first), over a
    // combination, and into the next value of element 1.
    const std::vector<std::string> conditions{"Stability"};
    std::vector<Row> rows;
    // Combination 5 is 0 * 6 + 1 * 3 + 2, which gives 100, 210 and 70. Combination 4 is left out,
    // and the step from 6 to 11 changes elements 2 and 3 at once.
    for (const std::uint64_t combination : {0, 1, 2, 3, 5, 6, 11})
        rows.push_back({combination, {0.5, 0.25}, {std::array<double, 2>{0.5, 0.25}}});
    const SolutionsTable table(solutionsOf({{0}, {100, 110}, {200, 210}, {50, 60, 70}, {0}},
                                           {"1 Distance", "2 Distance", "3 Distance"}, conditions, rows));
    TextBuffer text;
    SolutionsCsv(table).appendRows(text, blockOf(conditions, rows));
    EXPECT_EQ(text.view(), "100.0,200.0,50.0,0.5,0.25\n"
                           "100.0,200.0,60.0,0.5,0.25\n"
                           "100.0,200.0,70.0,0.5,0.25\n"
                           "100.0,210.0,50.0,0.5,0.25\n"
                           "100.0,210.0,70.0,0.5,0.25\n"
                           "110.0,200.0,50.0,0.5,0.25\n"
                           "110.0,210.0,70.0,0.5,0.25\n");
}

TEST(SolutionsTable, QuotesNamesThatNeedIt) {
    // The header needs no rows. A comma or a quote puts the whole field, suffix included, in
    // quotes and doubles the quotes inside it.
    const SolutionsTable table(solutionsOf({{0}, {1}, {0}}, {"A", "B", "C"}, {"odd, \"name\""}, {}));
    EXPECT_EQ(table.csvHeader(),
              "A,B,C,Stability Tangential,Stability Sagittal,\"odd, \"\"name\"\" Tangential\","
              "\"odd, \"\"name\"\" Sagittal\"");
}

TEST(SolutionsTable, ServesTheValuesOfARealSearch) {
    TextCavity cavity = testing::calculatedCavity(
        {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "0"}});
    // Eleven lengths and three radii make 33 combinations, of which more than ten must be kept for
    // the comparison to mean something.
    DesignRequest request = testing::requestFor(cavity.model, {{1, 50, 150, 11}, {2, 150, 250, 3}},
                                                {{"Stability", 0.0, 1.0, {}}, {"Waist", 0.0, 1e9, 1}});
    const DesignSolutions solutions = calcSolutions(request);
    const SolutionsTable table(solutions);
    // Equal counts mean that no row is hidden, so in the unsorted table the same index serves both
    // sides below.
    ASSERT_EQ(table.rowCount(), solutions.size());
    ASSERT_GT(table.rowCount(), 10u);
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // Cell values are the unrounded numbers, so they are compared exactly. Column 5 is the
        // second column of the waist, hence answer 1 and its value 1.
        EXPECT_EQ(*table.cellValue(row, 0), solutions.value(row, 1));
        EXPECT_EQ(*table.cellValue(row, 1), solutions.value(row, 2));
        EXPECT_EQ(*table.cellValue(row, 2), solutions.stability(row)[0]);
        EXPECT_EQ(*table.cellValue(row, 5), solutions.answer(row, 1)->values[1]);
    }
}

} // namespace
} // namespace orlenz
