// The astigmatism compensation of a cavity whose folding mirrors' angles are formulas: the
// parameter that ties them is the unknown, and the entries that read it follow it.

#include "document/headlessCavity.h"
#include "optics/astigmatismCompensation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orlenz {
namespace {

// The Z-fold of the checks: folding mirrors of R = 100 mm around a plate of n = 1.76, 4 mm thick,
// with the mirrors' angles as given.
void addZFold(HeadlessCavity& c, const std::string& angle1, const std::string& angle2) {
    c.addTyped("Flat Mirror", "0", "0");
    c.addTyped("Distance", "400", "1");
    c.addTyped("Curved Mirror", "100", angle1);
    c.addTyped("Distance", "48", "1");
    c.addTyped("Brewster Plate", "4", "1.76");
    c.addTyped("Distance", "48", "1");
    c.addTyped("Curved Mirror", "100", angle2);
    c.addTyped("Distance", "600", "1");
    c.addTyped("Flat Mirror", "0", "0");
}

// Two equal mirrors compensate at R sin(theta) tan(theta) = N t.
double equalMirrorsAngle() {
    const double n = 1.76;
    const double k = std::sqrt(n * n + 1) * (n * n - 1) / std::pow(n, 4) * 4 / 100;
    return std::acos((-k + std::sqrt(k * k + 4)) / 2) * 180 / M_PI;
}

TEST(CompensationParameters, WhichParameterTiesTheAngles) {
    struct Case {
        const char* name;
        const char* angle1;
        const char* angle2;
        const char* tie; // empty: the mirrors' angle itself
    };
    const Case cases[] = {
        {"both read theta", "=theta", "=theta", "theta"},
        {"through a formula of it", "=2 * half", "=theta", "theta"},
        {"one a number", "=theta", "3", ""},
        {"different parameters", "=theta", "=phi", ""},
        {"two parameters at once", "=theta + phi", "=theta", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessCavity cavity;
        cavity.setParameters({{"theta", "3", ""}, {"phi", "3", ""}, {"half", "theta / 2", ""}});
        addZFold(cavity, c.angle1, c.angle2);
        ASSERT_TRUE(cavity.model.basicSetup());
        const auto result = compensateAstigmatism(cavity.model);
        ASSERT_TRUE(std::holds_alternative<AstigmatismCompensation>(result));
        const AstigmatismCompensation& compensation = std::get<AstigmatismCompensation>(result);
        EXPECT_EQ(compensation.parameter, c.tie);
        // However the angle is found, the mirrors end at the same compensating angle.
        ASSERT_TRUE(compensation.innerLimits.value);
        EXPECT_NEAR(compensation.innerLimits.angles.at(0), equalMirrorsAngle(), 1e-9);
        EXPECT_NEAR(compensation.innerLimits.angles.at(1), equalMirrorsAngle(), 1e-9);
    }
}

TEST(CompensationParameters, EntriesReadingTheParameterFollowIt) {
    // The second mirror at theta + 1: the unknown theta makes the sum of R sin tan / 2 equal N t,
    // with the mirrors at different angles.
    HeadlessCavity cavity;
    cavity.setParameters({{"theta", "3", ""}});
    addZFold(cavity, "=theta", "=theta + 1");
    ASSERT_TRUE(cavity.model.basicSetup());
    const auto compensation = std::get<AstigmatismCompensation>(compensateAstigmatism(cavity.model));
    ASSERT_EQ(compensation.parameter, "theta");
    ASSERT_TRUE(compensation.innerLimits.value);
    const double theta = *compensation.innerLimits.value;
    EXPECT_EQ(compensation.innerLimits.angles, (std::vector<double>{theta, theta + 1}));
    const auto sinTan = [](double degrees) {
        const double t = degrees * M_PI / 180;
        return std::sin(t) * std::tan(t);
    };
    const double n = 1.76, astigmatism = std::sqrt(n * n + 1) * (n * n - 1) / std::pow(n, 4) * 4;
    EXPECT_NEAR(100 * (sinTan(theta) + sinTan(theta + 1)) / 2, astigmatism, 1e-9);
}

} // namespace
} // namespace orlenz
