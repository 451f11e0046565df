/*
 * Checks calcSolutions, the search over combinations of element values, mainly by comparing it
 * with the slow plain search of the test support. A test turns rows of text into a calculated
 * cavity, builds a request from it with value ranges and conditions, and runs the search on that
 * request. Agreement is exact, to the last bit of the doubles, because the cases at the edge of
 * stability turn on single roundings. Other tests compare the search with itself under other
 * thread counts, block sizes, row limits, sinks and cancellation, where the kept rows have to be
 * the same or a leading part of the same list.
 */
#include "designer/designSearch.h"

#include "designerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>

namespace orlenz {
namespace {

using testing::calculatedCavity;
using testing::ElementRows;
using testing::referenceSearch;
using testing::requestFor;
using testing::Vary;

// Upper end for ranges that start at 0, wide enough that the size of a radius or length does not
// decide the answer.
constexpr double everything = 1e12;

// Ranges and conditions name elements by their position here, counted from 0: 3 and 5 are the
// distances of 220 and 215 on either side of the crystal at 4. Inserting a row shifts the numbers
// in the tests that use this list.
const ElementRows zFold = {
    {"Flat Mirror", "0", "0"},      {"Distance", "500", "1"},           {"Curved Mirror", "400", "10"},
    {"Distance", "220", "1"},       {"Brewster Crystal", "10", "1.76"}, {"Distance", "215", "1"},
    {"Curved Mirror", "400", "10"}, {"Distance", "800", "1"},           {"Flat Mirror", "0", "0"}};

// Interfaces, faces and a lens; the flat interfaces are swept through their index, which changes
// the curved interface and the block behind them.
const ElementRows withInterfaces = {
    {"Curved Mirror", "300", "0"},   {"Distance", "60", "1"},           {"Flat Interface", "0", "1.4"},
    {"Block", "10", "1.5"},          {"Curved Interface", "150", "1"},  {"Distance", "40", "1"},
    {"Brewster Plate", "3", "1.45"}, {"Thin Lens", "200", "5"},         {"Distance", "50", "1"},
    {"Flat Interface", "0", "1.2"},  {"Curved Interface", "-200", "1"}, {"Distance", "30", "1"},
    {"Curved Mirror", "250", "3"}};

// The custom element at position 2 takes its matrix from the second argument of calculatedCavity,
// not from its two entries.
const ElementRows withCustom = {{"Flat Mirror", "0", "0"},
                                {"Distance", "50", "1"},
                                {"Custom Element", "0", "1"},
                                {"Distance", "60", "1"},
                                {"Curved Mirror", "300", "0"}};
// C = -0.005 is -1/200, so this is the matrix of a thin lens of focal length 200.
const Matrix2 customLens{1, 0, -0.005, 1};

// Two custom elements of determinant -1 around a lens turn the beam over and back: between them
// it is no beam, behind them a beam again.
const ElementRows turnedOverAndBack = {
    {"Flat Mirror", "0", "0"},  {"Distance", "50", "1"},      {"Custom Element", "0", "1"},
    {"Thin Lens", "-150", "0"}, {"Custom Element", "0", "1"}, {"Distance", "50", "1"},
    {"Block", "10", "1.5"},     {"Distance", "50", "1"},      {"Curved Mirror", "200", "0"}};
// It maps q to q/(-1) = -q, which reverses the sign of the imaginary part, so q stops describing a
// beam until a second pass restores the sign. Around a lens of focal length f the pair gives the
// matrix of a lens of -f, so the -150 in the list above focuses like +150.
const Matrix2 turnOver{1, 0, 0, -1};

// Thirteen elements: a condition on element 12 must not be read as element 1.
const ElementRows thirteen = {
    {"Curved Mirror", "500", "0"}, {"Distance", "20", "1"},    {"Thin Lens", "1000", "0"},
    {"Distance", "20", "1"},       {"Thin Lens", "1000", "0"}, {"Distance", "20", "1"},
    {"Thin Lens", "1000", "0"},    {"Distance", "20", "1"},    {"Thin Lens", "1000", "0"},
    {"Distance", "20", "1"},       {"Thin Lens", "1000", "0"}, {"Distance", "20", "1"},
    {"Curved Mirror", "800", "0"}};

// Flat mirror, distance, curved mirror R = 200: the half trace is 1 - L/100, within rounding of
// the edges of the stable range (1e-10 of the round trip's size) for L = 1e-8 and L = 200 - 1e-8.
const ElementRows flatCurved = {
    {"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "0"}};

// Two mirrors R = 100 at 150 mm; at L = 200 the cavity is concentric, and within rounding of that
// edge (5e-10, its largest entry being 5) from L = 200 - 1.25e-8.
const ElementRows twoCurved = {
    {"Curved Mirror", "100", "0"}, {"Distance", "150", "1"}, {"Curved Mirror", "100", "0"}};

// Leaving out the element suits conditions on the whole cavity, such as "Stability", or on its
// start, such as "w(0)".
DesignCondition condition(const std::string& name, double start, double end,
                          std::optional<int> element = {}) {
    return {name, start, end, element};
}

// It answers for each stable combination. Placed first, it keeps a stable row even if the
// conditions after it fail, so that their negative answers can be compared too.
const DesignCondition firstRow = condition("Stability", 0, 1);

// The index is a combination's place in the order of enumeration, so comparing two of these lists
// checks which rows were kept and also their order.
std::vector<std::uint64_t> combinationsOf(const DesignSolutions& solutions) {
    std::vector<std::uint64_t> combinations;
    for (std::size_t row = 0; row < solutions.size(); ++row)
        combinations.push_back(solutions.combinationIndex(row));
    return combinations;
}

// Equal index lists imply equal row counts, so the row accesses in the loop stay in range for both
// results. The doubles are compared exactly, since splitting up the work must not change a single
// operation. A failed ASSERT leaves this helper but not the test that called it.
void expectSameSolutions(const DesignSolutions& found, const DesignSolutions& expected) {
    ASSERT_EQ(combinationsOf(found), combinationsOf(expected));
    for (std::size_t row = 0; row < expected.size(); ++row) {
        ASSERT_EQ(found.stability(row), expected.stability(row));
        for (std::size_t c = 0; c < expected.conditionNames.size(); ++c)
            ASSERT_EQ(found.answer(row, c), expected.answer(row, c));
    }
}

// One cavity with the ranges to sweep and the conditions to ask, run by both the comparison with
// the plain search and the test of the counts.
struct SearchCase {
    const char* title;
    // Not owned: it has to point to a list that outlives the case, as the constants above do.
    const ElementRows* rows;
    // Each entry is position, start, end and number of values: {1, 400, 600, 3} sweeps element 1
    // through 400, 500 and 600. Elements not listed keep the value of the cavity.
    std::vector<Vary> ranges;
    std::vector<DesignCondition> conditions;
    Matrix2 custom = customLens; // every custom element's matrix
};

// Cases are built so that the plain search can still walk through them: the first has 3 * 3 * 5 *
// 5 = 225 combinations, the largest, near concentric, 21 * 81 * 21 = 35721. A new case needs at
// least one stable combination, and firstRow as its first condition, or the tests using this list
// fail.
std::vector<SearchCase> searchCases() {
    // The custom case also sweeps the custom element itself, from 0 to 5. Its matrix does not
    // follow that value, so the rows for 0 and for 5 differ only in the value listed. Near 200 the
    // lengths advance by 4e-11 / 4000 = 1e-14, less than the spacing of doubles there (about
    // 2.8e-14), so neighbouring entries can be the same number and still count as separate
    // combinations.
    return {
        {"z-fold, every kind",
         &zFold,
         {{1, 400, 600, 3}, {2, 380, 420, 3}, {3, 200, 240, 5}, {5, 195, 235, 5}},
         {firstRow, condition("Waist", 0, everything, 4), condition("w(element)", 0, everything, 8),
          condition("w(0)", 0, everything), condition("Cav. length", 0, everything)}},
        {"z-fold, ranges that cut",
         &zFold,
         {{3, 180, 260, 9}, {5, 180, 250, 8}, {7, 600, 1000, 3}},
         {firstRow, condition("Stability", 0.3, 0.9), condition("Waist", 80, 150, 4),
          condition("Waist", 100, 300, 3), condition("w(element)", 600, 900, 0),
          condition("Cav. length", 1700, 1800), condition("w(element)", 0, everything),
          condition("Waist", 0, everything, 2), condition("Other", 0, 1)}},
        {"interfaces, blocks and Brewster plate",
         &withInterfaces,
         {{2, 1.2, 1.6, 3}, {5, 30, 50, 3}, {8, 40, 70, 4}, {9, 1.0, 1.5, 3}, {10, -250, -150, 2}},
         {firstRow, condition("Waist", 0, everything, 3), condition("Waist", 0, everything, 6),
          condition("Waist", 0, everything, 11), condition("w(element)", 0, everything, 10),
          condition("w(element)", 0, everything, 2), condition("Cav. length", 0, everything)}},
        {"custom element keeps its matrix",
         &withCustom,
         {{2, 0, 5, 2}, {3, 20, 120, 6}},
         {firstRow, condition("w(element)", 0, everything, 2), condition("Waist", 0, everything, 3)}},
        {"custom elements that turn the beam over and back",
         &turnedOverAndBack,
         {{1, 10, 400, 40}, {3, -200, -100, 3}, {7, 20, 80, 3}},
         {firstRow, condition("Waist", 0, everything, 6), condition("w(element)", 0, everything, 4),
          condition("Waist", 0, everything, 7)},
         turnOver},
        {"lengths in steps of rounding across the edge of the stable range near 200",
         &flatCurved,
         {{1, 200 - 1e-8 - 2e-11, 200 - 1e-8 + 2e-11, 4001}},
         {firstRow}},
        {"lengths in steps of rounding across the edge of the stable range near 0",
         &flatCurved,
         {{1, 1e-8 - 1e-13, 1e-8 + 1e-13, 2001}, {2, 200, 200 + 1e-10, 5}},
         {firstRow}},
        {"near concentric, across the edge of the stable range: both mirrors and the arm varying",
         &twoCurved,
         {{0, 100 - 1e-12, 100 + 1e-12, 21},
          {1, 200 - 1.25e-8 - 4e-12, 200 - 1.25e-8 + 4e-12, 81},
          {2, 100 - 1e-12, 100 + 1e-12, 21}},
         {firstRow, condition("w(element)", 0, everything, 2)}},
        {"first element alone varying, many values",
         &withInterfaces,
         {{0, 100, 5000, 3000}},
         {firstRow, condition("w(0)", 0, everything)}},
        {"interface with a dependent element changing fastest",
         &withInterfaces,
         {{5, 30, 50, 3}, {9, 1.0, 1.5, 1500}},
         {firstRow, condition("Waist", 0, everything, 11), condition("w(element)", 0, everything, 10)}},
        {"element 12 of 13, end mirrors varying",
         &thirteen,
         {{0, 400, 600, 3}, {1, 10, 30, 3}, {11, 10, 30, 3}, {12, 700, 900, 2}},
         {firstRow, condition("w(element)", 0, everything, 12), condition("w(element)", 0, everything, 1)}},
    };
}

// Both searches get the same request, so a difference in rows, order, stability or answers comes
// from how they calculate.
TEST(CalcSolutions, GivesWhatThePlainSearchGives) {
    for (const SearchCase& c : searchCases()) {
        SCOPED_TRACE(c.title);
        TextCavity cavity = calculatedCavity(*c.rows, c.custom);
        const DesignRequest request = requestFor(cavity.model, c.ranges, c.conditions);
        const auto reference = referenceSearch(cavity.model, request);
        // Two empty results would agree without proving anything.
        EXPECT_FALSE(reference.empty());
        const DesignSolutions found = calcSolutions(request);
        EXPECT_EQ(found.status, SearchStatus::Finished);
        EXPECT_EQ(found.combinationsExamined, found.combinationsTotal);
        testing::expectSameRows(found, reference);
    }
}

// What the plain search's rows say each condition turned away: every reference row is a stable
// combination (the first row answers for each), and where only complete rows are kept a
// combination is not evaluated beyond the first condition it does not answer.
std::vector<std::uint64_t> referenceUnanswered(const std::vector<testing::ReferenceRow>& reference,
                                               std::size_t conditions, KeepRule keep) {
    // One counter for each condition, in the order of the request.
    std::vector<std::uint64_t> unanswered(conditions, 0);
    for (const testing::ReferenceRow& row : reference)
        for (std::size_t c = 0; c < conditions; ++c) {
            if (row.answers[c])
                continue;
            // With answers yes, no, no the second and third condition are both counted under
            // AnyAnswer. Under EveryAnswer the loop ends after the second, as the combination is
            // already lost there.
            ++unanswered[c];
            if (keep == KeepRule::EveryAnswer)
                break;
        }
    return unanswered;
}

// The counts have to hold for both keep rules, and also when several threads each see only part of
// the combinations.
TEST(CalcSolutions, CountsTheStableCombinationsAndThoseEachConditionDidNotAnswer) {
    for (const SearchCase& c : searchCases()) {
        SCOPED_TRACE(c.title);
        TextCavity cavity = calculatedCavity(*c.rows, c.custom);
        DesignRequest request = requestFor(cavity.model, c.ranges, c.conditions);
        // The plain search does not read the keep rule: it lists the rows with at least one
        // answer. With firstRow among the conditions that is the full set of stable combinations,
        // so one reference serves both rules.
        const auto reference = referenceSearch(cavity.model, request);
        for (const KeepRule keep : {KeepRule::AnyAnswer, KeepRule::EveryAnswer})
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(std::to_string(threads) +
                             " threads, every answer: " + std::to_string(keep == KeepRule::EveryAnswer));
                request.keep = keep;
                request.threads = threads;
                // Blocks of 5 split each case, the smallest having 12 combinations, so the totals
                // are right only if the counts of the blocks are added up.
                request.combinationsPerBlock = threads == 1 ? 0 : 5;
                const DesignSolutions found = calcSolutions(request);
                EXPECT_EQ(found.counts.stable, reference.size());
                EXPECT_EQ(found.counts.unanswered, referenceUnanswered(reference, c.conditions.size(), keep));
            }
    }
}

// The sentence starts from the total and takes away what each stage removed, and it ends as soon
// as nothing is left.
TEST(RejectionSummary, SaysHowManyWereNotStableAndWhatEachConditionRemovedWhileAnyWereLeft) {
    struct Case {
        CombinationCounts counts;
        const char* text;
    };
    // In the second case 27 - 15 = 12 are not stable, "Stability" removes 0 and the waist the
    // remaining 15, so the third condition is not mentioned. In the last case 2 + 5 + 20 = 27 uses
    // up the stable ones only at the third condition, and all three appear.
    const std::vector<Case> cases = {
        {{0, {0, 0, 0}}, "Of 27 combinations: 27 not stable."},
        {{15, {0, 15, 0}},
         "Of 27 combinations: 12 not stable, 0 removed by \"Stability\", 15 removed by \"Waist 3 Block\"."},
        {{27, {2, 5, 20}},
         "Of 27 combinations: 0 not stable, 2 removed by \"Stability\", 5 removed by \"Waist 3 Block\", 20 "
         "removed by \"w(element) 4 Flat Mirror\"."},
    };
    // No search runs here: the summary needs just the total, the titles and the counts, and the
    // titles stand in the same order as the counts.
    DesignSolutions solutions;
    solutions.combinationsTotal = 27;
    solutions.conditionTitles = {"Stability", "Waist 3 Block", "w(element) 4 Flat Mirror"};
    for (const Case& c : cases) {
        solutions.counts = c.counts;
        EXPECT_EQ(rejectionSummary(solutions), c.text);
    }
}

// The half trace for the four lengths is 1, 0, -1 and -2, and only values strictly between -1 and
// 1 are stable. The condition on the cavity length would accept the other three as well, which
// shows that an answered condition does not rescue an unstable combination.
TEST(CalcSolutions, UnstableCombinationsAreDroppedWhateverTheConditions) {
    TextCavity cavity = calculatedCavity(
        {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "0"}});
    // Lengths 0, 100, 200 and 300: only 100 is stable (0 and 200 lie on the edges).
    const DesignSolutions found = calcSolutions(
        requestFor(cavity.model, {{1, 0, 300, 4}}, {firstRow, condition("Cav. length", 0, everything)}));
    // Fatal on purpose, because the lines below read row 0.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.combinationsStable(), 1u);
    EXPECT_EQ(found.combination(0), (std::vector<double>{0, 100, 200}));
    EXPECT_EQ(found.answers(0).size(), 2u);
}

// Flat mirror, 100 mm, a curved mirror R, 100 mm, flat mirror: each arm has g = 1 - 200/R, the
// round trip's half trace is 2g^2 - 1, and a beam is confined for 0 < g^2 < 1, that is R > 100
// and R != 200. At R = 100 rounding puts the half trace just inside (-1, 1), yet q0 is no beam.
TEST(CalcSolutions, CombinationsAtTheEdgeOfStabilityAreNotKept) {
    TextCavity cavity = calculatedCavity({{"Flat Mirror", "0", "0"},
                                          {"Distance", "100", "1"},
                                          {"Curved Mirror", "150", "0"},
                                          {"Distance", "100", "1"},
                                          {"Flat Mirror", "0", "0"}});
    // The radii run from 100 to 400 in steps of 50. R = 200 gives g = 0 and a half trace of -1,
    // and R = 100 gives g = -1 and a half trace of 1, so these two have to be missing from the
    // result.
    const DesignSolutions found = calcSolutions(
        requestFor(cavity.model, {{2, 100, 400, 7}}, {firstRow, condition("w(0)", 0, everything)}));
    std::vector<double> radii;
    for (std::size_t row = 0; row < found.size(); ++row) {
        radii.push_back(found.value(row, 2));
        // A row that was kept must also have a beam radius at the start of the cavity, not just a
        // half trace within range.
        EXPECT_TRUE(found.answer(row, 1)) << "R = " << radii.back();
    }
    EXPECT_EQ(radii, (std::vector<double>{150, 250, 300, 350, 400}));
    EXPECT_EQ(found.combinationsStable(), 5u);
}

// Rows are ordered like the digits of a number whose last digit is the last element. With 3
// lengths and 2 radii the index is 2 * length + radius, so {0, 50, 300} is 2 * 1 + 1 = 3.
TEST(CalcSolutions, LastElementChangesFastest) {
    TextCavity cavity =
        calculatedCavity({{"Flat Mirror", "0", "0"}, {"Distance", "40", "1"}, {"Curved Mirror", "200", "0"}});
    const DesignSolutions found =
        calcSolutions(requestFor(cavity.model, {{1, 40, 60, 3}, {2, 200, 300, 2}}, {firstRow}));
    const std::vector<std::vector<double>> expected = {{0, 40, 200}, {0, 40, 300}, {0, 50, 200},
                                                       {0, 50, 300}, {0, 60, 200}, {0, 60, 300}};
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(found.combination(row), expected[row]);
    // Only elements with more than one value get a column heading, made of position and type.
    EXPECT_EQ(found.headerNames, (std::vector<std::string>{"1 Distance", "2 Curved Mirror"}));
}

// Start, end and count as a user may leave them, possibly empty, with the list of values they
// stand for.
struct ValuesCase {
    EntryValue start, end, count;
    std::vector<double> values;
};

TEST(CalcSolutions, ValueListsOfARow) {
    // The count is cut to a whole number, so 2.7 gives the two ends. One value means the start
    // alone, and zero, negative or empty counts give none. Equal ends still give as many values as
    // asked for, and an empty start is read as 0. A start above the end runs downwards.
    const std::vector<ValuesCase> cases = {
        {100.0, 200.0, 3.0, {100, 150, 200}},
        {200.0, 100.0, 3.0, {200, 150, 100}},
        {120.0, 120.0, 2.0, {120, 120}},
        {100.0, 200.0, 2.7, {100, 200}},
        {100.0, 200.0, 1.0, {100}},
        {100.0, 200.0, 0.0, {}},
        {100.0, 200.0, -3.0, {}},
        {100.0, 200.0, std::nullopt, {}},
        {std::nullopt, 200.0, 3.0, {0, 100, 200}},
    };
    TextCavity cavity = calculatedCavity(
        {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "1000", "0"}});
    for (const ValuesCase& c : cases) {
        // Without ranges each element has a count of 1, so the distance alone decides the number
        // of combinations checked below.
        DesignRequest request = requestFor(cavity.model, {}, {firstRow});
        request.elements[1].start = c.start;
        request.elements[1].end = c.end;
        request.elements[1].count = c.count;
        const DesignSolutions found = calcSolutions(request);
        EXPECT_EQ(found.elementValues[1], c.values);
        EXPECT_EQ(found.combinationsTotal, c.values.size());
        const std::vector<std::string> varying{"1 Distance"};
        const std::vector<std::string> bare{"Flat Mirror", "Distance", "Curved Mirror"};
        // What matters is the length of the list, not whether its values differ: {120, 120} counts
        // as varying. If no element has more than one value, all are named, and without their
        // position.
        EXPECT_EQ(found.headerNames, c.values.size() > 1 ? varying : bare);
    }
}

// A request straight from the model has to reproduce that model, which ties the search to the
// cavity's own calculation.
TEST(CalcSolutions, AllCountsOneGiveTheCurrentCavity) {
    TextCavity cavity = calculatedCavity(zFold);
    const DesignSolutions found = calcSolutions(requestFor(cavity.model, {}, {firstRow}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.combination(0), (std::vector<double>{0, 500, 400, 220, 10, 215, 400, 800, 0}));
    EXPECT_EQ(found.headerNames.size(), zFold.size());
    // Compared exactly with the matrix stored by calcCavity, so the search must multiply the
    // elements in a way that rounds identically.
    EXPECT_EQ(found.stability(0), cavity::stabilityValue(*cavity.model.cavityMatrix));
}

// The result may not depend on which thread finishes first, nor on where the blocks are cut.
TEST(CalcSolutions, SameRowsWhateverTheThreadsAndBlocks) {
    TextCavity cavity = calculatedCavity(zFold);
    DesignRequest request = requestFor(cavity.model, {{1, 300, 700, 5}, {3, 180, 260, 9}, {5, 180, 250, 8}},
                                       {firstRow, condition("Waist", 20, 200, 4)});
    request.threads = 1;
    // More than the 5 * 9 * 8 = 360 combinations, so the result compared against comes from one
    // block on one thread.
    request.combinationsPerBlock = 1u << 20;
    const DesignSolutions single = calcSolutions(request);
    // With too few rows a wrong order of the blocks could go unnoticed.
    ASSERT_GT(single.size(), 10u);
    // 360 is not a multiple of 7 or 64, so with these sizes the last block is shorter than the
    // others.
    for (const int threads : {2, 3, 5})
        for (const std::uint64_t block : {1, 7, 64, 0}) {
            request.threads = threads;
            request.combinationsPerBlock = block;
            SCOPED_TRACE(std::to_string(threads) + " threads, blocks of " + std::to_string(block));
            expectSameSolutions(calcSolutions(request), single);
        }
}

// EveryAnswer has to select exactly those rows of the AnyAnswer result in which no condition
// failed, in the same order.
TEST(CalcSolutions, EveryAnswerKeepsTheRowsThatAnsweredAll) {
    TextCavity cavity = calculatedCavity(zFold);
    DesignRequest request =
        requestFor(cavity.model, {{3, 180, 260, 9}, {5, 180, 250, 8}},
                   {firstRow, condition("Waist", 80, 150, 4), condition("Stability", 0.3, 0.9)});
    const DesignSolutions any = calcSolutions(request);
    request.keep = KeepRule::EveryAnswer;
    const DesignSolutions every = calcSolutions(request);
    std::vector<std::uint64_t> complete;
    for (std::size_t row = 0; row < any.size(); ++row)
        if (any.answeredEvery(row))
            complete.push_back(any.combinationIndex(row));
    // Some rows must fall away and some must remain, or the comparison below would not tell the
    // two rules apart.
    EXPECT_LT(complete.size(), any.size());
    EXPECT_FALSE(complete.empty());
    EXPECT_EQ(combinationsOf(every), complete);
    // The first row answers for every stable combination.
    EXPECT_EQ(every.combinationsStable(), any.size());
    EXPECT_EQ(any.combinationsStable(), any.size());
}

// An empty bound counts as 0, so both later conditions ask for the range 0 to 0, which neither the
// stability nor the length of this cavity meets. The row is still there because firstRow answers.
TEST(CalcSolutions, EmptyRangeEntriesMeanZero) {
    TextCavity cavity = calculatedCavity(zFold);
    const DesignRequest request = requestFor(
        cavity.model, {},
        {firstRow, {"Stability", std::nullopt, std::nullopt, {}}, {"Cav. length", 0.0, std::nullopt, {}}});
    const DesignSolutions found = calcSolutions(request);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found.answer(0, 0));
    EXPECT_FALSE(found.answer(0, 1));
    EXPECT_FALSE(found.answer(0, 2));
}

// One empty list makes the product 9 * 0 = 0. The headings come from the lists alone, so they
// exist without a row: element 3 has nine values and is named, element 5 has none and is not.
TEST(CalcSolutions, EmptyProductExaminesNothingButNamesTheHeaders) {
    TextCavity cavity = calculatedCavity(zFold);
    const DesignSolutions found =
        calcSolutions(requestFor(cavity.model, {{3, 180, 260, 9}, {5, 0, 0, 0}}, {firstRow}));
    EXPECT_EQ(found.status, SearchStatus::Finished);
    EXPECT_EQ(found.combinationsTotal, 0u);
    EXPECT_EQ(found.size(), 0u);
    EXPECT_EQ(found.headerNames, std::vector<std::string>{"3 Distance"});
}

// Covers three moments of cancelling: not at all, before the start, and while the search is
// running.
TEST(CalcSolutions, ReportsProgressAndStopsWhenCancelled) {
    TextCavity cavity = calculatedCavity(zFold);
    DesignRequest request =
        requestFor(cavity.model, {{1, 300, 700, 40}, {3, 180, 260, 40}, {5, 180, 250, 40}}, {firstRow});
    // 40 * 40 * 40 = 64000 combinations make 128 blocks, enough for a cancel to arrive between two
    // of them.
    request.combinationsPerBlock = 500;
    request.threads = 2;

    SearchProgress finished;
    const DesignSolutions all = calcSolutions(request, &finished);
    EXPECT_EQ(finished.total.load(), 64000u);
    EXPECT_EQ(finished.examined.load(), 64000u);

    // The flag is already set when the search begins, so not even the first block may be counted.
    SearchProgress beforeStart;
    beforeStart.cancelRequested = true;
    const DesignSolutions none = calcSolutions(request, &beforeStart);
    EXPECT_EQ(none.status, SearchStatus::Cancelled);
    EXPECT_EQ(none.combinationsExamined, 0u);
    EXPECT_EQ(none.size(), 0u);

    SearchProgress midway;
    // Waits until some combinations have been examined, so that the cancel falls into a running
    // search. It holds a reference to midway, which therefore has to live until the join.
    std::thread watcher([&midway] {
        while (midway.examined.load() == 0)
            std::this_thread::yield();
        midway.cancelRequested = true;
    });
    const DesignSolutions part = calcSolutions(request, &midway);
    watcher.join();
    const std::uint64_t examined = part.combinationsExamined;
    // The search may finish before the flag is seen, so both ends are allowed, provided that the
    // status fits the number examined.
    EXPECT_EQ(part.status,
              examined < all.combinationsTotal ? SearchStatus::Cancelled : SearchStatus::Finished);
    // Blocks count as a whole or not at all. A complete run passes too, as 64000 is a multiple of
    // 500.
    EXPECT_EQ(examined % 500, 0u);
    // What was kept is what the whole search keeps among the combinations examined.
    std::vector<std::uint64_t> prefix;
    // The examined combinations have to be the first ones without gaps: after 1500, exactly the
    // indices 0 to 1499, even with two threads at work.
    for (const std::uint64_t combination : combinationsOf(all))
        if (combination < examined)
            prefix.push_back(combination);
    EXPECT_EQ(combinationsOf(part), prefix);
}

// Records the blocks it is handed; refuses more after `accepted` of them.
class RecordingSink : public RowSink {
public:
    explicit RecordingSink(std::size_t accepted) : accepted_(accepted) {}
    // Leaves the block's row count as text in the block, so that take can tell whether this very
    // block was prepared. It touches only the block, not the lists of the sink.
    void prepare(RowBlock& block) override {
        const std::string mark = std::to_string(block.size());
        char* end = block.text.room(mark.size());
        // std::copy returns the position behind the last character written, which is where the
        // text ends.
        block.text.setEnd(std::copy(mark.begin(), mark.end(), end));
    }
    // Appends to plain vectors without a lock, so it relies on getting one block at a time.
    bool take(RowBlock& block) override {
        firstCombinations.push_back(block.firstCombination);
        EXPECT_EQ(block.text.view(), std::to_string(block.size())); // prepared before it was handed over
        for (std::size_t row = 0; row < block.size(); ++row)
            combinations.push_back(block.combination(row));
        // The block that reaches the limit is still recorded: with a limit of 3 the first two
        // calls return true and the third returns false.
        return firstCombinations.size() < accepted_;
    }
    std::vector<std::uint64_t> firstCombinations;
    std::vector<std::uint64_t> combinations;

private:
    std::size_t accepted_;
};

// Blocks must reach the sink in the order of their combinations although three threads work on
// them.
TEST(CalcSolutions, HandsTheBlocksToASinkInOrderUntilItRefuses) {
    TextCavity cavity = calculatedCavity(zFold);
    DesignRequest request =
        requestFor(cavity.model, {{1, 300, 700, 5}, {3, 180, 260, 9}, {5, 180, 250, 8}}, {firstRow});
    const std::vector<std::uint64_t> all = combinationsOf(calcSolutions(request));
    request.threads = 3;
    request.combinationsPerBlock = 11;

    // A limit that is never reached. Inside this test the name hides the constant for wide ranges.
    RecordingSink everything(std::numeric_limits<std::size_t>::max());
    const DesignSolutions finished = calcSolutions(request, everything);
    EXPECT_EQ(finished.status, SearchStatus::Finished);
    EXPECT_EQ(finished.size(), 0u); // the rows went to the sink
    EXPECT_EQ(everything.combinations, all);
    // 360 / 11 rounded up is 33 blocks. The last one starts at 352 and has 8 combinations.
    ASSERT_EQ(everything.firstCombinations.size(), (360u + 10u) / 11u);
    for (std::size_t i = 0; i < everything.firstCombinations.size(); ++i)
        EXPECT_EQ(everything.firstCombinations[i], 11u * i);

    RecordingSink three(3);
    const DesignSolutions stopped = calcSolutions(request, three);
    EXPECT_EQ(stopped.status, SearchStatus::Cancelled);
    // Three blocks of 11. Whatever the other threads have done beyond them is neither handed over
    // nor counted.
    EXPECT_EQ(stopped.combinationsExamined, 33u);
    EXPECT_EQ(three.firstCombinations, (std::vector<std::uint64_t>{0, 11, 22}));
}

// The limit has to cut the list at the same row wherever the blocks end, also in the middle of
// one.
TEST(CalcSolutions, StopsAtTheRowLimitWithTheFirstRows) {
    TextCavity cavity = calculatedCavity(zFold);
    DesignRequest request =
        requestFor(cavity.model, {{1, 300, 700, 5}, {3, 180, 260, 9}, {5, 180, 250, 8}}, {firstRow});
    const DesignSolutions all = calcSolutions(request);
    // Keeps the limits 1, 37 and size - 1 below the number of rows, so each run really meets its
    // limit and allRows[limit] exists.
    ASSERT_GT(all.size(), 100u);
    const std::vector<std::uint64_t> allRows = combinationsOf(all);

    for (const std::size_t limit : {std::size_t{1}, std::size_t{37}, all.size() - 1})
        for (const std::uint64_t block : {1, 13, 0}) {
            SCOPED_TRACE("limit " + std::to_string(limit) + ", blocks of " + std::to_string(block));
            request.maxRows = limit;
            request.combinationsPerBlock = block;
            request.threads = 3;
            const DesignSolutions found = calcSolutions(request);
            EXPECT_EQ(found.status, SearchStatus::RowLimit);
            EXPECT_EQ(combinationsOf(found),
                      std::vector<std::uint64_t>(allRows.begin(), allRows.begin() + limit));
            // The combination of the first row that did not fit.
            EXPECT_EQ(found.combinationsExamined, allRows[limit]);
        }
    // Rows that just fill the limit are no reason to stop: the status changes only when a further
    // row does not fit.
    request.maxRows = all.size();
    const DesignSolutions exactlyFull = calcSolutions(request);
    EXPECT_EQ(exactlyFull.status, SearchStatus::Finished);
    EXPECT_EQ(exactlyFull.size(), all.size());
}

// A search on a thread of its own gives the same result, tells its end once, and stops when
// dropped.
TEST(BackgroundWork, GivesTheSearchResultTellsItsEndAndCancelsWhenDropped) {
    TextCavity cavity = calculatedCavity(zFold);
    DesignRequest request =
        requestFor(cavity.model, {{1, 300, 700, 40}, {3, 180, 260, 40}, {5, 180, 250, 40}}, {firstRow});
    request.combinationsPerBlock = 500;
    const DesignSolutions direct = calcSolutions(request);
    // Holds the request by reference, so the request has to outlive the work. It is declared
    // earlier and is therefore destroyed later.
    const auto search = [&request](SearchProgress* progress) { return calcSolutions(request, progress); };

    // Declared before the work that reports to it, so it still exists when that work is destroyed.
    // It is atomic, which keeps the count right on whichever thread the call is made.
    std::atomic<int> told{0};
    BackgroundWork<DesignSolutions> work(search, [&told] { ++told; });
    const DesignSolutions background = work.result();
    EXPECT_TRUE(work.finished());
    // The notice must have been given by the time result returns.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(background.status, SearchStatus::Finished);
    EXPECT_EQ(combinationsOf(background), combinationsOf(direct));

    // Dropping a running search stops it and waits for its thread.
    auto dropped = std::make_unique<BackgroundWork<DesignSolutions>>(search);
    // The test passes only if this returns, which needs the search to notice the cancel or to
    // reach its end.
    dropped.reset();
}

// Each request is turned down through its status, and the reason decides which status it is.
TEST(CalcSolutions, RefusesWhatItCannotSearch) {
    TextCavity cavity = calculatedCavity(withCustom, customLens);
    DesignRequest noMatrix = requestFor(cavity.model, {}, {firstRow});
    // A custom element has no entries to calculate a matrix from, so without the stored one there
    // is no cavity.
    noMatrix.elements[2].customMatrix.reset();
    EXPECT_EQ(calcSolutions(noMatrix).status, SearchStatus::InvalidCavity);

    DesignRequest open = requestFor(cavity.model, {}, {firstRow});
    // The last element is no longer a mirror, so the cavity is open at that end.
    open.elements.back().Type = "Thin Lens";
    EXPECT_EQ(calcSolutions(open).status, SearchStatus::InvalidCavity);
    EXPECT_EQ(searchFailureMessage(SearchStatus::InvalidCavity), "Error: construct a proper cavity first...");

    // 1e5 to the fourth power is 1e20, beyond the 1.8e19 or so that 64 bits can count, so there is
    // no valid total to report.
    DesignRequest tooMany = requestFor(
        cavity.model, {{1, 1, 2, 1e5}, {2, 1, 2, 1e5}, {3, 1, 2, 1e5}, {4, 1, 2, 1e5}}, {firstRow});
    EXPECT_FALSE(combinationCount(tooMany));
    EXPECT_EQ(calcSolutions(tooMany).status, SearchStatus::TooLarge);
}

// The elements of a fresh request start and end at the value the cavity has now and have a count
// of 1, so searching them unchanged gives the present cavity.
TEST(DesignerElements, OpenWithTheSweptParameter) {
    TextCavity cavity = calculatedCavity({{"Flat Mirror", "0", "0"},
                                          {"Distance", "100", "1"},
                                          {"Flat Interface", "0", "1.5"},
                                          {"Custom Element", "0", "1.5"},
                                          {"Distance", "50", "1.5"},
                                          {"Curved Mirror", "300", "0"}},
                                         Matrix2{1, 0, 0, 1});
    const std::vector<DesignerElement> elements = designerElements(cavity.model);
    ASSERT_EQ(elements.size(), 6u);
    // A flat mirror with a first entry of 0 opens with 0, unlike the custom element below.
    EXPECT_EQ(elements[0].start, 0.0);
    EXPECT_EQ(elements[1].start, 100.0);
    EXPECT_EQ(elements[1].end, 100.0);
    EXPECT_EQ(elements[1].count, 1.0);
    EXPECT_EQ(elements[1].oldEntry2, 1.0);
    // The flat interface is swept through its index, the second entry, so its range opens with 1.5
    // and not with the 0 of the first entry.
    EXPECT_EQ(elements[2].start, 1.5);
    EXPECT_FALSE(elements[3].start); // a first parameter of 0 leaves the range empty
    EXPECT_EQ(elements[3].customMatrix->at(Sagittal), (Matrix2{1, 0, 0, 1}));
    EXPECT_EQ(elements[5].start, 300.0);
    EXPECT_EQ(sweptParameter("Flat Interface"), SweptParameter::entry2);
    EXPECT_EQ(sweptParameter("Curved Interface"), SweptParameter::entry1);
}

} // namespace
} // namespace orlenz
