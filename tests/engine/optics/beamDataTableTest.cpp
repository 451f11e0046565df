#include "optics/beamDataTable.h"
#include "opticsTestCavities.h"

#include "common/numberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace orlenz {
namespace {

using namespace testing_cavities;

std::size_t columnOf(const std::string& header) {
    const auto& columns = BeamDataTable::columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].header == header)
            return c;
    ADD_FAILURE() << "no column " << header;
    return 0;
}

// Flat mirror, 60 mm, a Brewster crystal of 10 mm and n = 2, 70 mm, R = 300 mirror: the
// physical tangential radii appear in the crystal's row only, waists in the rows of
// length-bearing elements only.
TEST(BeamDataTable, RowsHoldWhatAppliesToEachElement) {
    TextCavity cavity;
    cavity.add("Flat Mirror");
    cavity.add("Distance", 60.0, 1.0);
    cavity.add("Brewster Crystal", 10.0, 2.0);
    cavity.add("Distance", 70.0, 1.0);
    cavity.add("Curved Mirror", 300.0, 0.0);
    ASSERT_TRUE(cavity.model.calcCavity());
    const std::vector<std::string> names{"0 Flat Mirror", "1 Distance", "2 Brewster Crystal", "3 Distance",
                                         "4 Curved Mirror"};
    const BeamDataTable table(*cavity.model.beamData, names);
    ASSERT_EQ(table.rowCount(), 5u);
    EXPECT_EQ(table.shownText(2, columnOf("Element")), "2 Brewster Crystal");

    const std::size_t physical = columnOf("w T physical (µm)");
    const std::size_t w = columnOf("w T (µm)");
    for (std::size_t row = 0; row < 5; ++row)
        EXPECT_EQ(table.cell(row, physical).value.has_value(), row == 2) << row;
    EXPECT_DOUBLE_EQ(*table.cell(2, physical).value, 2.0 * *table.cell(2, w).value);

    const std::size_t w0 = columnOf("w0 S (µm)");
    const std::size_t lies = columnOf("Waist T lies");
    for (const std::size_t row : {0u, 4u}) {
        EXPECT_EQ(table.shownText(row, w0), "");
        EXPECT_EQ(table.shownText(row, lies), "");
    }
    // The waist is on the flat mirror: on the first distance, behind the later elements.
    EXPECT_EQ(table.shownText(1, lies), "inside");
    EXPECT_EQ(table.shownText(2, lies), "virtual");
    // zR = pi w0^2 / wl for the flat-curved cavity of length 60 + 10/8 + 70 (tangential):
    // sqrt(L (R - L)).
    const double L = 130.0 + 10.0 / 8.0;
    EXPECT_EQ(table.shownText(1, columnOf("zR T (mm)")), formatFixed(std::sqrt(L * (300 - L)), 3));
    EXPECT_EQ(table.shownText(0, columnOf("R T (mm)")), "inf");
}

TEST(BeamDataTable, DelimitedTextHasAHeaderAndEveryValueInFull) {
    TextCavity cavity = flatDistanceCurved();
    ASSERT_TRUE(cavity.model.calcCavity());
    const BeamDataTable table(*cavity.model.beamData, {"0 Flat Mirror", "1 Distance", "2 Curved Mirror"});
    const std::string csv = table.delimitedText(',');
    EXPECT_EQ(csv.rfind("Element,n,z (mm),w T (µm),w S (µm),w T physical (µm),R T (mm),", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    // w at the curved mirror: sqrt(2) times sqrt(0.1 / pi) mm, in µm and in full.
    const std::string row = "\n1 Distance,1.0,100.0,";
    const std::size_t at = csv.find(row);
    ASSERT_NE(at, std::string::npos) << csv;
    EXPECT_NEAR(std::strtod(csv.c_str() + at + row.size(), nullptr), std::sqrt(2 * 0.1 / M_PI) * 1000, 1e-9);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\t'), 0);
}

} // namespace
} // namespace orlenz
