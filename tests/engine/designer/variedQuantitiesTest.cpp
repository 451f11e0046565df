// The designer and the maps varying any entry of an element and the cavity's parameters: every
// result equals, bit for bit, the same cavity with the values typed in, calculated on its own.

#include "designerTestSupport.h"

#include "common/numberText.h"
#include "designer/parameterMap.h"
#include "designer/requestCheck.h"
#include "designer/solutionsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace orlenz {
namespace {

using testing::ElementRows;
using testing::expectSameRows;
using testing::referenceSearch;
using testing::requestFor;

// A number as typed, in full: it reads back to the same double.
std::string typed(double value) {
    // Seventeen significant digits identify any finite double. With a sign, a point and a
    // three-digit exponent such a text takes at most 24 characters, so it fits with its
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Builds a cavity from typed texts and calculates it. The parameters must be set before
// calcCavity, since entries such as "=theta" have no number without them. Use it where the cavity
// is stable; tests that also pass through unstable values build theirs by hand.
TextCavity calculated(const ElementRows& rows, const ParameterTable& parameters = {}) {
    TextCavity c;
    for (const auto& row : rows)
        c.addTyped(row[0], row[1], row[2]);
    c.setParameters(parameters);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(c.model.calcCavity()) << "the test cavity must be stable";
    return c;
}

// The Z-fold around a 5 mm Brewster crystal with folding mirrors of R = 100 mm at `angle`.
ElementRows zFold(const char* angle) {
    // The tests address elements by position, counted from 0: 1 and 7 are the long arms, 2 and 6
    // the folding mirrors with their shared angle, 4 the crystal and 8 the end mirror. A change of
    // order here breaks the numbers in the requests below.
    return {
        {"Flat Mirror", "0", "0"},       {"Distance", "600", "1"},          {"Curved Mirror", "100", angle},
        {"Distance", "52", "1"},         {"Brewster Crystal", "5", "1.76"}, {"Distance", "52", "1"},
        {"Curved Mirror", "100", angle}, {"Distance", "800", "1"},          {"Flat Mirror", "0", "0"}};
}

// A name, the lowest and the highest value allowed and, where the quantity needs one, the element:
// the waist is taken in the crystal, element 4, and the radius at the end mirror, element 8.
const std::vector<DesignCondition> conditions = {{"Stability", 0.0, 1.0, std::nullopt},
                                                 {"Waist", 10.0, 60.0, 4, RadiusKind::Physical},
                                                 {"w(element)", 100.0, 1000.0, 8}};

// Two doubles with the same bits (so NaN equals NaN).
bool sameBits(double a, double b) {
    // Unlike ==, this also tells 0.0 from -0.0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DesignerRows, VaryAnglesOfIncidenceAndIndicesAsThePlainSearch) {
    // Fold angles and the crystal's index; and a distance's index in front of the block behind
    // it, which is built behind that index, and an end mirror's angle.
    TextCavity fold = calculated(zFold("10"));
    // Each range is an element, its first and last value and their number, so mirror 2 takes 4, 6,
    // 8, 10, 12 and 14. These are angles and not radii because swept is set to the second entry
    // below; element 7 keeps varying its length.
    DesignRequest request =
        requestFor(fold.model, {{2, 4.0, 14.0, 6}, {4, 1.4, 1.8, 5}, {7, 700.0, 900.0, 9}}, conditions);
    request.elements[2].swept = EntryField::entry2;
    request.elements[4].swept = EntryField::entry2;
    request.threads = 2;
    const DesignSolutions found = calcSolutions(request);
    // A varied second entry is named after its element in the header, while a varied first entry
    // leaves the plain "7 Distance".
    EXPECT_EQ(found.headerNames,
              (std::vector<std::string>{"2 Curved Mirror: angle of incidence (°)",
                                        "4 Brewster Crystal: refractive index", "7 Distance"}));
    // Two empty results would compare as equal, so the search has to have found something.
    EXPECT_GT(found.size(), 0u);
    expectSameRows(found, referenceSearch(fold.model, request));

    TextCavity medium = calculated(testing::blockInAMedium());
    // The elements are listed out of order here, 3, 8 and 1. Five indices, seven angles and five
    // values of element 1 make 175 combinations.
    request = requestFor(medium.model, {{3, 1.2, 2.0, 5}, {8, 0.0, 30.0, 7}, {1, 30.0, 70.0, 5}},
                         {{"Stability", 0.0, 1.0, std::nullopt}, {"Waist", 0.0, 1000.0, 4}});
    request.elements[3].swept = EntryField::entry2;
    request.elements[8].swept = EntryField::entry2;
    expectSameRows(calcSolutions(request), referenceSearch(medium.model, request));
}

// The rows of a search of the tied Z-fold varying theta, element 2's radius and element 7's
// length, against the typed cavity at each theta searched on its own.
TEST(DesignerParameters, TiedFoldAnglesSearchAsTheTypedCavityAtEachValue) {
    // Both folding mirrors read theta, so one parameter moves two elements at once. The stored 10
    // lets the cavity be calculated beforehand; the search then goes through 6, 7, 8, 9, 10 and
    // 11.
    TextCavity tied = calculated(zFold("=theta"), {{"theta", "10", ""}});
    const std::vector<testing::Vary> rows = {{2, 95.0, 105.0, 3}, {7, 700.0, 900.0, 12}};
    DesignRequest request = requestFor(tied.model, rows, conditions);
    request.parameters = {{"theta", 6.0, 11.0, 6.0}};
    request.parameterValues = parameterValues(tied.model);
    // Blocks that end inside a run and inside a value of theta, on several threads.
    request.threads = 3;
    // Three radii and twelve lengths make 36 combinations for each theta, and 7 divides neither 12
    // nor 36.
    request.combinationsPerBlock = 7;
    const DesignSolutions found = calcSolutions(request);
    EXPECT_EQ(found.headerNames, (std::vector<std::string>{"theta", "2 Curved Mirror", "7 Distance"}));
    ASSERT_EQ(found.parameterValues, (std::vector<std::vector<double>>{linspace(6.0, 11.0, 6)}));

    // theta is the slowest axis, so the rows found are the single searches laid end to end. row
    // runs on through all of them, while r starts again at each theta.
    std::size_t row = 0;
    for (const double theta : linspace(6.0, 11.0, 6)) {
        // A named string keeps the characters behind c_str() alive while the cavity is built.
        const std::string angle = typed(theta);
        TextCavity alone = calculated(zFold(angle.c_str()));
        const DesignSolutions expected = calcSolutions(requestFor(alone.model, rows, conditions));
        for (std::size_t r = 0; r < expected.size(); ++r, ++row) {
            ASSERT_LT(row, found.size()) << theta;
            EXPECT_EQ(found.parameterValue(row, 0), theta);
            // A combination number counts the element values alone and starts again from 0 at each
            // theta, which is why it can be compared with a search that has no parameter.
            EXPECT_EQ(found.combination(row), expected.combination(r)) << theta;
            EXPECT_EQ(found.stability(row), expected.stability(r)) << theta;
            EXPECT_EQ(found.answers(row), expected.answers(r)) << theta;
        }
    }
    // Reaching the end exactly means that the search found no rows beyond the expected ones; the
    // next check rules out that both sides were empty.
    EXPECT_EQ(row, found.size());
    EXPECT_GT(row, 0u);
}

TEST(DesignerParameters, TiedFoldAnglesAsTheFastestAxis) {
    // Theta alone: one run moves both mirrors, and the crystal between them stays.
    TextCavity tied = calculated(zFold("=theta"), {{"theta", "10", ""}});
    DesignRequest request = requestFor(tied.model, {}, conditions);
    // 41 values from 0 to 20 in steps of 0.5, with no element varied, so each theta can give at
    // most one row.
    request.parameters = {{"theta", 0.0, 20.0, 41.0}};
    request.parameterValues = parameterValues(tied.model);
    request.keep = KeepRule::EveryAnswer;
    const DesignSolutions found = calcSolutions(request);
    std::size_t row = 0;
    for (const double theta : linspace(0.0, 20.0, 41)) {
        const std::string angle = typed(theta);
        TextCavity alone;
        for (const auto& element : zFold(angle.c_str()))
            alone.addTyped(element[0], element[1], element[2]);
        // basicSetup and not calculated(), because the angles go past those at which the cavity is
        // sure to be stable, and calculated() reports an unstable one as a failure.
        ASSERT_TRUE(alone.model.basicSetup());
        DesignRequest one = requestFor(alone.model, {}, conditions);
        // Both searches need the same rule, or they would keep different rows.
        one.keep = KeepRule::EveryAnswer;
        const DesignSolutions expected = calcSolutions(one);
        // Nothing kept for this theta on its own. The tied search must have no row for it either:
        // one too many would show up as a wrong parameter value at the next theta compared.
        if (expected.size() == 0)
            continue;
        ASSERT_LT(row, found.size()) << theta;
        EXPECT_EQ(found.parameterValue(row, 0), theta);
        EXPECT_EQ(found.stability(row), expected.stability(0)) << theta;
        EXPECT_EQ(found.answers(row), expected.answers(0)) << theta;
        ++row;
    }
    EXPECT_EQ(row, found.size());
    EXPECT_GT(row, 0u);
}

TEST(DesignerParameters, TheTableAndItsCsvShowTheParameter) {
    TextCavity tied = calculated(zFold("=theta"), {{"theta", "10", ""}});
    DesignRequest request = requestFor(tied.model, {{7, 700.0, 900.0, 4}}, {conditions[0]});
    request.parameters = {{"theta", 8.0, 10.0, 3.0}};
    request.parameterValues = parameterValues(tied.model);
    const SolutionsTable table(calcSolutions(request));
    ASSERT_GT(table.rowCount(), 0u);
    // One title each for the parameters, the elements and the stability. theta takes column 0,
    // which moves the element to column 1.
    ASSERT_EQ(table.titles().size(), 3u);
    EXPECT_EQ(table.titles()[0].text, "Varying parameters");
    EXPECT_EQ(table.titles()[1].text, "Varying elements");
    EXPECT_EQ(table.titles()[1].column, 1);
    EXPECT_EQ(table.csvHeader(), "theta,7 Distance,Stability Tangential,Stability Sagittal");
    std::ostringstream csv;
    table.writeCsv(csv);
    std::istringstream lines(csv.str());
    std::string line;
    // Drops the header line, so that row 0 below meets the first line of numbers.
    std::getline(lines, line);
    for (std::size_t row = 0; std::getline(lines, line); ++row) {
        // CSV lines follow the shown rows, while solutions() is indexed by the search's rows.
        const std::size_t row0 = table.searchRow(row);
        EXPECT_EQ(std::stod(line.substr(0, line.find(','))), table.solutions().parameterValue(row0, 0))
            << line;
        // stod stops at the next comma, so the rest of the line need not be cut off. The
        // comparison can be exact because the CSV is written in full precision.
        EXPECT_EQ(std::stod(line.substr(line.find(',') + 1)), table.solutions().value(row0, 7)) << line;
        EXPECT_EQ(*table.cellValue(row, 0), table.solutions().parameterValue(row0, 0));
    }
}

TEST(DesignerParameters, AParameterOfTheIndexInFrontMovesTheElementsBehind) {
    // The block in a medium whose medium n is a parameter (the interface into it and the
    // distance in it): the block is built behind n at each of its values.
    ElementRows rows = testing::blockInAMedium();
    // Both entries must hold the same index, and the same two are overwritten with typed numbers
    // in the loop below, so nothing else differs between the two cavities.
    rows[2][2] = "=n";
    rows[3][2] = "=n";
    TextCavity formulas = calculated(rows, {{"n", "1.5", ""}});
    const std::vector<testing::Vary> ranges = {{1, 40.0, 60.0, 5}};
    const std::vector<DesignCondition> waist = {{"Stability", 0.0, 1.0, std::nullopt},
                                                {"Waist", 0.0, 1000.0, 4}};
    DesignRequest request = requestFor(formulas.model, ranges, waist);
    // This gives 1.2, 1.4, 1.6, 1.8 and 2.0. The stored 1.5 is not among them, so a block left at
    // its stored index would not match.
    request.parameters = {{"n", 1.2, 2.0, 5.0}};
    request.parameterValues = parameterValues(formulas.model);
    const DesignSolutions found = calcSolutions(request);

    std::size_t row = 0;
    for (const double n : linspace(1.2, 2.0, 5)) {
        const std::string index = typed(n);
        rows[2][2] = index.c_str();
        rows[3][2] = index.c_str();
        TextCavity alone = calculated(rows);
        const DesignSolutions expected = calcSolutions(requestFor(alone.model, ranges, waist));
        for (std::size_t r = 0; r < expected.size(); ++r, ++row) {
            ASSERT_LT(row, found.size()) << n;
            // The rows' values; the entries n sets are n's.
            EXPECT_EQ(found.parameterValue(row, 0), n);
            EXPECT_EQ(found.value(row, 1), expected.value(r, 1)) << n;
            EXPECT_EQ(found.stability(row), expected.stability(r)) << n;
            EXPECT_EQ(found.answers(row), expected.answers(r)) << n;
        }
    }
    EXPECT_EQ(row, found.size());
}

TEST(DesignerParameters, AValueAtWhichAFormulaGivesNothingKeepsNoRow) {
    // d = 10 sqrt(x) in a flat-curved cavity of R = 200: stable for 0 < d < 200.
    TextCavity c = calculated(
        {{"Flat Mirror", "0", "0"}, {"Distance", "=10 * sqrt(x)", "1"}, {"Curved Mirror", "200", "0"}},
        {{"x", "100", ""}});
    DesignRequest request = requestFor(c.model, {}, {{"Stability", 0.0, 1.0, std::nullopt}});
    // At -100 the root has no value, at 0 the length is 0, and at 400 and 500 it is 200 and about
    // 223.6, which is not below 200. That leaves the three rows for 100, 200 and 300.
    request.parameters = {{"x", -100.0, 500.0, 7.0}}; // -100, 0, 100, ..., 500
    request.parameterValues = parameterValues(c.model);
    const DesignSolutions found = calcSolutions(request);
    ASSERT_EQ(found.size(), 3u);
    for (std::size_t row = 0; row < found.size(); ++row) {
        const double x = 100.0 * static_cast<double>(row + 1);
        EXPECT_EQ(found.parameterValue(row, 0), x);
        // For x = 100 the length is 100, g is 0.5 and m is 0, so the stability is 1. The closed
        // form rounds differently from the search, hence the tolerance.
        const double m = 1 - std::sqrt(x) / 10; // 2 g - 1 with g = 1 - d / 200
        EXPECT_NEAR(found.stability(row)[Tangential], 1 - m * m, 1e-12) << x;
    }
}

TEST(DesignerParameters, ARequestThatCannotSearch) {
    TextCavity tied = calculated(zFold("=theta"), {{"theta", "10", ""}});
    DesignRequest request = requestFor(tied.model, {{6, 5.0, 15.0, 3}}, conditions);
    // The angle varied here is itself "=theta", so theta and the range would both set the same
    // entry.
    request.elements[6].swept = EntryField::entry2;
    request.parameters = {{"theta", 6.0, 11.0, 6.0}};
    request.parameterValues = parameterValues(tied.model);
    EXPECT_EQ(nothingToSearch(request),
              "Nothing was searched: the second entry of element 6 reads the parameter \"theta\", which is "
              "varied too; vary the parameter or the entry.");
    // With a single value the entry no longer counts as varied, and the clash is gone.
    request.elements[6].count = 1.0;
    EXPECT_EQ(nothingToSearch(request), std::nullopt);
    request.parameters[0].count = 0.0;
    EXPECT_EQ(nothingToSearch(request), "Nothing was searched: the parameter theta has no values; give it a "
                                        "number of values of at least 1.");
}

TEST(ParameterMapOfParameters, EveryPointEqualsTheTypedCavityOnItsOwn) {
    TextCavity tied = calculated(zFold("=theta"), {{"theta", "10", ""}});
    MapSettings settings;
    // Lengths 600, 700, 800, 900 and 1000 against angles 4, 6 and so on to 16 make 35 points.
    settings.x = {7, EntryField::entry1, 600.0, 1000.0, 5};
    settings.y = MapAxis("theta", 4.0, 16.0, 7);
    settings.plane = MapPlane::Tangential;
    ASSERT_EQ(mapSettingsProblem(tied.model, settings), std::nullopt);
    const ParameterMap map = calcMap(mapRequest(tied.model, settings));
    int stable = 0;
    for (std::size_t iy = 0; iy < map.y.size(); ++iy)
        for (std::size_t ix = 0; ix < map.x.size(); ++ix) {
            const std::string arm = typed(map.x[ix]);
            const std::string angle = typed(map.y[iy]);
            ElementRows rows = zFold(angle.c_str());
            rows[7][1] = arm.c_str();
            TextCavity alone;
            for (const auto& row : rows)
                alone.addTyped(row[0], row[1], row[2]);
            // The map shows the tangential plane, whatever the sagittal one holds.
            alone.model.calcCavity();
            // The result of calcCavity is not checked above, so that points where the cavity is
            // unstable are compared as well.
            const double expected = cavity::stabilityValue(*alone.model.cavityMatrix)[Tangential];
            EXPECT_TRUE(sameBits(map.at(ix, iy), expected)) << map.x[ix] << ", " << map.y[iy];
            stable += expected > 0;
        }
    // Guards against a map on which no point is stable.
    EXPECT_GT(stable, 0);
}

TEST(ParameterMapOfParameters, AFormulaCavityMapsBitForBitAsTheTypedOne) {
    ElementRows rows = zFold("=theta");
    rows[1][1] = "=L - arm2";
    rows[7][1] = "=arm2";
    TextCavity formulas = calculated(rows, {{"theta", "9.5", ""}, {"L", "1400", ""}, {"arm2", "803.25", ""}});
    ElementRows numbers = zFold("9.5");
    // 1400 - 803.25 is exactly 596.75, and all three are exact in binary, so the formula and the
    // typed number give the same double.
    numbers[1][1] = "596.75";
    numbers[7][1] = "803.25";
    TextCavity typedCavity = calculated(numbers);
    MapSettings settings;
    settings.x = {3, EntryField::entry1, 45.0, 60.0, 30};
    // The swept angle takes the place of "=theta" in mirror 2, while mirror 6 keeps reading
    // theta's 9.5. With the 30 lengths of element 3 this makes 600 points.
    settings.y = {2, EntryField::entry2, 4.0, 16.0, 20};
    settings.quantity = MapQuantity::BeamRadius;
    settings.element = 4;
    const ParameterMap fromFormulas = calcMap(mapRequest(formulas.model, settings));
    const ParameterMap fromNumbers = calcMap(mapRequest(typedCavity.model, settings));
    ASSERT_EQ(fromFormulas.values.size(), fromNumbers.values.size());
    for (std::size_t i = 0; i < fromNumbers.values.size(); ++i)
        EXPECT_TRUE(sameBits(fromFormulas.values[i], fromNumbers.values[i])) << i;
}

TEST(ParameterMapOfParameters, AxesThatCannotBeMapped) {
    // No formula reads "unread"; it is there for the last case.
    TextCavity tied = calculated(zFold("=theta"), {{"theta", "10", ""}, {"unread", "1", ""}});
    const MapAxis theta("theta", 4.0, 16.0, 10);
    const struct {
        MapAxis x, y;
        // nullopt where the pair can be mapped, otherwise the whole message, which names the axis
        // at fault.
        std::optional<std::string> problem;
    } cases[] = {
        {theta, {7, EntryField::entry1, 600.0, 900.0, 10}, std::nullopt},
        {theta, {2, EntryField::entry1, 90.0, 110.0, 10}, std::nullopt}, // the radius beside its angle
        {theta, theta, "X and Y must be two different quantities."},
        {theta,
         {6, EntryField::entry2, 4.0, 16.0, 10},
         "X and Y: the second entry of element 6 reads the parameter \"theta\", which is varied too."},
        {MapAxis("nope", 0.0, 1.0, 10), theta, "X: there is no parameter \"nope\"."},
        {theta, MapAxis("unread", 0.0, 1.0, 10),
         "Y: the parameter \"unread\" changes nothing: no entry's formula reads it."},
    };
    for (const auto& c : cases) {
        MapSettings settings;
        settings.x = c.x;
        settings.y = c.y;
        EXPECT_EQ(mapSettingsProblem(tied.model, settings), c.problem);
    }
}

} // namespace
} // namespace orlenz
