/*
 * Checks that sampledWaist returns, bit for bit, what a search through the full set of samples
 * gives. The reference is sampledRadii followed by smallestRadius; the last two tests tie that
 * reference down in turn, by its rules for ties and NaN and by the beam trace of a calculated
 * cavity. The comparison runs over random segments and over a table of extreme inputs.
 */
#include "optics/sampledWaist.h"

#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace orlenz {
namespace {

// Stricter than ==, since memcmp tells 0.0 from -0.0. It can also tell two NaNs apart by their
// bits, which is why the caller accepts a pair of NaNs separately.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameAsEverySample(Complex q, double length, double n, double wl, double divisor) {
    const double all = smallestRadius(sampledRadii(q, length, n, wl, divisor));
    const double fast = sampledWaist(q, length, n, wl, divisor);
    EXPECT_TRUE(sameBits(all, fast) || (std::isnan(all) && std::isnan(fast)))
        << "q = " << q << ", length " << length << ", n " << n << ", divisor " << divisor << ": " << all
        << " vs " << fast;
}

TEST(SampledWaist, EqualsTheSmallestOfAllSamplesOverRandomSegments) {
    std::mt19937_64 random(20240611);
    const auto logUniform = [&](double low, double high) {
        return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
    };
    const auto sign = [&] { return std::bernoulli_distribution(0.5)(random) ? 1.0 : -1.0; };
    for (int i = 0; i < 50000; ++i) {
        const double length = sign() * logUniform(1e-9, 1e4);
        // Waists before, inside and after the segment, and the beam's Rayleigh range from tiny to huge.
        const double offset = std::uniform_real_distribution<double>(-1.5, 2.5)(random) * length +
                              sign() * logUniform(1e-12, 1e3) * (i % 3 == 0 ? 1.0 : 0.0);
        // With Re q = -offset the waist lies at z = offset. The factor from -1.5 to 2.5 on the
        // length puts it before the segment, inside it (0 to 1) or beyond it; every third run adds
        // a shift that does not scale with the length.
        const Complex q(-offset, logUniform(1e-8, 1e8));
        const double n = logUniform(0.5, 4);
        const double divisor = i % 2 ? 1.0 : n;
        expectSameAsEverySample(q, length, n, 0.001, divisor);
    }
}

TEST(SampledWaist, EqualsTheSmallestOfAllSamplesAtTheEdges) {
    const double nan = std::nan("");
    const double huge = 1e200;
    // Besides NaN, zero and negative inputs, the table holds 1e200, whose square overflows a
    // double, and 5e-323, a subnormal length. Each row runs with four divisors, one of them 0.
    const double cases[][4] = {
        // Re q, Im q, length, n
        {0, 10, 0, 1},       {0, 10, -0.0, 1},       {-50, 10, 100, 1},  {-50.0000001, 10, 100, 1},
        {50, 10, -100, 1},   {-1e6, 1e-3, 1, 1},     {1e6, 1e-3, 1, 1},  {0, -10, 100, 1},
        {-50, 0, 100, 1},    {nan, 10, 100, 1},      {-50, nan, 100, 1}, {-50, 10, nan, 1},
        {-50, 10, 100, 0},   {-50, 10, 100, -1.5},   {huge, 10, 100, 1}, {-50, huge, 100, 1},
        {-50, 1e-200, 1, 1}, {1e-300, 1, 5e-323, 1}, {-3, 2, 1e300, 1},
    };
    for (const auto& c : cases)
        for (const double divisor : {1.0, 1.7, -1.0, 0.0})
            expectSameAsEverySample({c[0], c[1]}, c[2], c[3], 0.001, divisor);
}

TEST(SampledWaist, SmallestSampleIsTheFirstOfTheSmallestAndNoneWhereAnySampleIsNotANumber) {
    Segment radii{};
    radii.fill(2.0);
    radii[40] = 1.5;
    radii[60] = 1.5;
    EXPECT_EQ(smallestSample(radii), 40);
    EXPECT_EQ(smallestRadius(radii), 1.5);
    radii[0] = 1.0;
    EXPECT_EQ(smallestSample(radii), 0);
    // A single NaN voids the result, although index 0 still holds a valid minimum of 1.0.
    radii[70] = std::nan("");
    EXPECT_EQ(smallestSample(radii), std::nullopt);
    EXPECT_TRUE(std::isnan(smallestRadius(radii)));
}

TEST(SampledWaist, SamplesAsTheBeamTraceDoes) {
    TextCavity c = testing_cavities::fromTexts({{"Flat Mirror", "0", "0"},
                                                {"Distance", "70", "1"},
                                                {"Brewster Crystal", "8", "1.76"},
                                                {"Distance", "60", "1"},
                                                {"Curved Mirror", "200", "0"}});
    ASSERT_TRUE(c.model.calcCavity());
    const Complex q0 = (*c.model.q0)[Tangential];
    // The crystal's segment: after the first distance and the entry face.
    const Complex atCrystal = q_propagation(flat_interface_br(1.0, 1.76)[Tangential], q0 + 70.0);
    // The flat mirror in front has no segment in w, so w[0] is the first distance and w[1] the
    // crystal.
    const Segment expected = c.model.beamTrace[Tangential].w[1];
    const Segment sampled = sampledRadii(atCrystal, 8, 1.76, 0.001, 1.76);
    for (int i = 0; i < samplesPerSegment; ++i)
        EXPECT_TRUE(sameBits(sampled[i], expected[i])) << i;
    EXPECT_EQ(sampledRadii(q0, 70, 1, 0.001, 1.0), c.model.beamTrace[Tangential].w[0]);
}

} // namespace
} // namespace orlenz
