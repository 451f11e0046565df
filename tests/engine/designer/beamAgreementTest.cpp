// The window's calculation, the sweeps, the designer's search and the maps agree on which cavities
// hold a beam: a custom element whose determinant is 0 or below can turn the beam behind it into
// no beam although the eigenmode at the reference plane is a beam, and then none of them may show
// that cavity as stable.

#include "designerTestSupport.h"

#include "common/numberText.h"
#include "designer/parameterMap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orlenz {
namespace {

using testing::ElementRows;

struct AgreementCase {
    const char* name;
    ElementRows rows; // element 1 is the distance that varies
    Matrix2 custom;   // every custom element's matrix
    double from, to;  // the range of element 1
    bool someBeam;    // whether the window calculates some of those lengths
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.name;
}

TextCavity cavityOf(const AgreementCase& c) {
    TextCavity cavity;
    for (const auto& row : c.rows)
        cavity.addTyped(row[0], row[1], row[2]);
    const Matrix2 m = c.custom;
    cavity.model.customEntryPrompt = [m](char entry) -> std::optional<double> {
        return entry == 'A' ? m.A : entry == 'B' ? m.B : entry == 'C' ? m.C : m.D;
    };
    return cavity;
}

class BeamAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(BeamAgreement, EveryCallerCalculatesWhatTheWindowCalculates) {
    const AgreementCase& c = GetParam();
    TextCavity cavity = cavityOf(c);
    ASSERT_TRUE(cavity.model.basicSetup());
    const std::vector<double> lengths = linspace(c.from, c.to, samplesPerSegment);

    // The window's verdict on each length, the cavity calculated on its own.
    std::vector<bool> window;
    for (const double length : lengths) {
        TextCavity single = cavityOf(c);
        single.row(1).setEntryText("entry1", formatNumber(length));
        window.push_back(single.model.calcCavity());
    }
    ASSERT_TRUE(std::count(window.begin(), window.end(), false) > 0);
    ASSERT_EQ(std::count(window.begin(), window.end(), true) > 0, c.someBeam);

    const auto stability = cavity.model.calcStability(1, c.from, c.to);
    const auto radii = cavity.model.calcBeamsize(c.rows.size() - 1, 1, c.from, c.to);
    ASSERT_TRUE(stability && radii);

    DesignRequest request = testing::requestFor(cavity.model, {{1, c.from, c.to, samplesPerSegment}},
                                                {{"Stability", 0.0, 1.0, std::nullopt}});
    const DesignSolutions solutions = calcSolutions(request);
    std::vector<bool> kept(lengths.size(), false);
    for (std::size_t row = 0; row < solutions.size(); ++row)
        kept[solutions.combinationIndex(row)] = true;

    MapSettings settings;
    settings.x = {1, EntryField::entry1, c.from, c.to, samplesPerSegment};
    settings.y = {c.rows.size() == 5 ? 3 : 5, EntryField::entry1, 50.0, 50.0, 1};
    const ParameterMap map = calcMap(mapRequest(cavity.model, settings));

    for (std::size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE("length " + formatNumber(lengths[i]));
        EXPECT_EQ(stability->tangential[i] > 0 && stability->sagittal[i] > 0, window[i]);
        EXPECT_EQ(radii->tangential[i].has_value() && radii->sagittal[i].has_value(), window[i]);
        EXPECT_EQ(kept[i], window[i]);
        EXPECT_EQ(map.at(i, 0) > 0, window[i]);
    }
}

// A flat mirror, a distance, a custom element, a distance and a curved mirror.
const ElementRows customBetweenDistances = {{"Flat Mirror", "0", "0"},
                                            {"Distance", "50", "1"},
                                            {"Custom Element", "0", "1"},
                                            {"Distance", "50", "1"},
                                            {"Curved Mirror", "200", "0"}};

const AgreementCase agreementCases[] = {
    // A determinant of -2: the beam behind the element is no beam wherever the round trip is stable.
    {"TurnedOver", customBetweenDistances, {1, 0, 0, -2}, 10, 400, false},
    // Turned over and back around a lens, with no path between: a beam wherever the round trip is
    // stable.
    {"TurnedOverAndBack",
     {{"Flat Mirror", "0", "0"},
      {"Distance", "50", "1"},
      {"Custom Element", "0", "1"},
      {"Thin Lens", "-150", "0"},
      {"Custom Element", "0", "1"},
      {"Distance", "50", "1"},
      {"Curved Mirror", "200", "0"}},
     {1, 0, 0, -1},
     10,
     400,
     true},
    // A determinant of 0 sends every beam to infinity.
    {"Singular", customBetweenDistances, {1, 0, -0.01, 0}, 10, 400, false},
    // An ordinary lens as a custom element: the control.
    {"Lens", customBetweenDistances, {1, 0, -0.005, 1}, 10, 400, true},
};

INSTANTIATE_TEST_SUITE_P(Cavities, BeamAgreement, ::testing::ValuesIn(agreementCases),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) { return info.param.name; });

} // namespace
} // namespace orlenz
