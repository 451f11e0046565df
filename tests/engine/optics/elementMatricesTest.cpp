/*
 * Checks the 2x2 ray matrices that optical elements get in the tangential and sagittal planes,
 * mostly through assign, which turns a type name and two entries into an ElementFragment. A
 * parameterised test runs a table of hand-worked matrices through it. Separate tests call the
 * Brewster and interface builders directly against closed forms, and others cover unknown types,
 * the prompt for custom matrices and reversal of a matrix.
 */
#include "optics/elementFeatures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orlenz {
namespace {

// Absolute, not relative: the largest entry compared is 100, where neighbouring doubles lie about
// 1.4e-14 apart, so 1e-12 leaves room for rounding only.
constexpr double tol = 1e-12;

void expectMatrix(const Matrix2& m, double A, double B, double C, double D) {
    EXPECT_NEAR(m.A, A, tol);
    EXPECT_NEAR(m.B, B, tol);
    EXPECT_NEAR(m.C, C, tol);
    EXPECT_NEAR(m.D, D, tol);
}

// One row: the arguments of assign, then what it must return. The incoming index is that of the
// medium in front of the element; refr_index is the one the fragment must report.
struct MatrixCase {
    const char* type;
    double entry1, entry2, incoming;
    Matrix2 tangential, sagittal;
    double refr_index;
    bool lengthBearing;
};

class AssignMatrices : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(AssignMatrices, BuildsBothPlanesAndKeepsEntriesAsPassed) {
    const MatrixCase& c = GetParam();
    const ElementFragment f = assign(c.type, c.entry1, c.entry2, c.incoming);
    // Must be an ASSERT, since the optional is dereferenced just below.
    ASSERT_TRUE(f.matrix.has_value());
    const auto& t = c.tangential;
    const auto& s = c.sagittal;
    expectMatrix((*f.matrix)[Tangential], t.A, t.B, t.C, t.D);
    expectMatrix((*f.matrix)[Sagittal], s.A, s.B, s.C, s.D);
    EXPECT_EQ(f.entry1, c.entry1);
    EXPECT_EQ(f.entry2, c.entry2); // angles stay in degrees
    EXPECT_DOUBLE_EQ(f.refr_index, c.refr_index);
    EXPECT_EQ(f.distance.has_value(), c.lengthBearing);
    // The distance is the entry itself, not the reduced length in B: a Block of 10 with index 2
    // has B = 5 but distance 10.
    if (c.lengthBearing) {
        EXPECT_EQ(*f.distance, c.entry1);
    }
}

// Brewster plate of index n: the path inside is d * sqrt(1 + n^2) / n.
const double plateL = 10.0 * std::sqrt(1 + 1.5 * 1.5) / 1.5;

INSTANTIATE_TEST_SUITE_P(
    Catalogue, AssignMatrices,
    ::testing::Values(
        MatrixCase{"Flat Mirror", 7, 9, 1.3, {1, 0, 0, 1}, {1, 0, 0, 1}, 1.0, false},
        MatrixCase{"Curved Mirror", 100, 0, 1, {1, 0, -0.02, 1}, {1, 0, -0.02, 1}, 1.0, false},
        MatrixCase{"Curved Mirror", 100, 60, 1, {1, 0, -0.04, 1}, {1, 0, -0.01, 1}, 1.0, false},
        MatrixCase{"Thin Lens", 50, 0, 1, {1, 0, -0.02, 1}, {1, 0, -0.02, 1}, 1.0, false},
        MatrixCase{"Thin Lens", 50, 60, 1, {1, 0, -0.04, 1}, {1, 0, -0.01, 1}, 1.0, false},
        MatrixCase{"Distance", 100, 1.5, 1, {1, 100, 0, 1}, {1, 100, 0, 1}, 1.5, true},
        MatrixCase{"Block", 10, 2, 1, {1, 5, 0, 1}, {1, 5, 0, 1}, 2.0, true},
        MatrixCase{"Brewster Crystal", 8, 2, 1, {1, 1, 0, 1}, {1, 4, 0, 1}, 2.0, true},
        MatrixCase{
            "Brewster Plate", 10, 1.5, 1, {1, plateL / 3.375, 0, 1}, {1, plateL / 1.5, 0, 1}, 1.5, true},
        // Behind a medium of index 1.5 the faces refract by 2 / 1.5: a block's length is reduced by
        // 1.5 / 2, the Brewster elements' tangential one by (1.5 / 2)^3; Brewster's angle from 1.5
        // into 2 makes a plate's path 10 sqrt(2^2 + 1.5^2) / 2 = 12.5.
        MatrixCase{"Block", 10, 2, 1.5, {1, 7.5, 0, 1}, {1, 7.5, 0, 1}, 2.0, true},
        MatrixCase{"Brewster Crystal", 8, 2, 1.5, {1, 3.375, 0, 1}, {1, 6, 0, 1}, 2.0, true},
        MatrixCase{"Brewster Plate", 10, 2, 1.5, {1, 5.2734375, 0, 1}, {1, 9.375, 0, 1}, 2.0, true},
        MatrixCase{"Flat Interface", 123, 1.5, 1, {1, 0, 0, 1 / 1.5}, {1, 0, 0, 1 / 1.5}, 1.5, false},
        MatrixCase{"Flat Interface", 0, 1.0, 1.5, {1, 0, 0, 1.5}, {1, 0, 0, 1.5}, 1.0, false},
        // C = -(n1 - n2) / (n2 R) = 0.5 / (1.5 * 50)
        MatrixCase{"Curved Interface",
                   50,
                   1.5,
                   1,
                   {1, 0, 0.5 / 75, 1 / 1.5},
                   {1, 0, 0.5 / 75, 1 / 1.5},
                   1.5,
                   false}));

TEST(BrewsterPlate, EffectiveLengthsMatchClosedForm) {
    // Tangential t*sqrt(n^2+1)/n^4 and sagittal t*sqrt(n^2+1)/n^2.
    for (double n : {1.45, 1.5, 1.76, 2.2}) {
        const double t = 3.0;
        const MatrixPair m = brewster_plate(t, n, 1.0);
        // The path t * sqrt(n^2 + 1) / n is divided by n^3 in this plane and by n in the sagittal
        // one, hence the powers 4 and 2.
        EXPECT_NEAR(m[Tangential].B, t * std::sqrt(n * n + 1) / std::pow(n, 4), 1e-12) << n;
        EXPECT_NEAR(m[Sagittal].B, t * std::sqrt(n * n + 1) / std::pow(n, 2), 1e-12) << n;
    }
    // Brewster's angle for n = 1.5 is about 56.31 degrees; the path is 1.20185 times the thickness.
    EXPECT_NEAR(brewsterPathLength(1.0, 1.0, 1.5), 1.20185, 1e-5);
}

// A * D = 1.76 / 1.76^2 = 1 / 1.76, the index ratio n1 / n2, which is also the sagittal D.
TEST(BrewsterInterface, TangentialMagnifiesByIndexAndKeepsDeterminant) {
    const MatrixPair m = flat_interface_br(1.0, 1.76);
    EXPECT_NEAR(m[Tangential].A, 1.76, 1e-12);
    EXPECT_NEAR(m[Tangential].D, 1.0 / (1.76 * 1.76), 1e-12);
    EXPECT_NEAR(m[Sagittal].D, 1.0 / 1.76, 1e-12);
}

TEST(Assign, UnknownTypeHasNoMatrixAndComparesCase) {
    testing::internal::CaptureStdout();
    const ElementFragment f = assign("flat mirror", 1, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // the window's commands print its lines
    EXPECT_FALSE(f.matrix.has_value());
    // The second entry, 2, is not taken as an index when the type is unknown.
    EXPECT_EQ(f.refr_index, 1.0);
    EXPECT_EQ(f.entry1, 1.0);
}

TEST(Assign, CustomElementAsksForABCDInOrder) {
    std::string asked;
    // The prompt answers with the number of letters asked so far, so A to D become 1 to 4 and a
    // swapped entry would show. Four questions serve both planes.
    const ElementFragment f =
        assign("Custom Element", 5, 1.2, 1.0, [&](char letter) -> std::optional<double> {
            asked += letter;
            return static_cast<double>(asked.size());
        });
    EXPECT_EQ(asked, "ABCD");
    ASSERT_TRUE(f.matrix.has_value());
    expectMatrix((*f.matrix)[Tangential], 1, 2, 3, 4);
    expectMatrix((*f.matrix)[Sagittal], 1, 2, 3, 4);
    EXPECT_EQ(f.refr_index, 1.2);
}

TEST(Assign, CancellingACustomPromptStopsAndLeavesNoMatrix) {
    std::string asked;
    const ElementFragment f = assign("Custom Element", 0, 1, 1.0, [&](char letter) -> std::optional<double> {
        asked += letter;
        // Giving up at B must end the questions: C and D are not asked for, and the A already
        // given is dropped.
        if (letter == 'B')
            return std::nullopt;
        return 1.0;
    });
    EXPECT_EQ(asked, "AB");
    EXPECT_FALSE(f.matrix.has_value());
    EXPECT_FALSE(assign("Custom Element", 0, 1).matrix.has_value()); // no way to ask at all
}

TEST(Matrix2, ReversedIsTheInverseTraversal) {
    // An interface passed backwards is the interface from n2 into n1.
    const Matrix2 back = curved_interface(50, 1.0, 1.5)[0].reversed();
    // Seen from behind, the radius changes sign and the indices swap: C = -(1.5 - 1) / (1 * -50) =
    // 0.01 and D = 1.5. The forward matrix has C = 0.5 / 75 and determinant 1 / 1.5, so its
    // inverse traversal needs the division by the determinant to reach the same 0.01.
    const Matrix2 expected = curved_interface(-50, 1.5, 1.0)[0];
    expectMatrix(back, expected.A, expected.B, expected.C, expected.D);
    // Symmetric elements of determinant 1 are their own reverse.
    const Matrix2 mirror = tilted_curved_mirror(200, 0.3)[0];
    expectMatrix(mirror.reversed(), mirror.A, mirror.B, mirror.C, mirror.D);
}

} // namespace
} // namespace orlenz
