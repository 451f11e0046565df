// orlenz-cli compensate: the folding angle of a cavity with a Brewster plate, as text and JSON,
// and its refusals.

#include "cliRun.h"

#include <QJsonArray>

#include <array>
#include <vector>

namespace orlenz {
namespace {

using Elements = std::vector<std::array<const char*, 3>>;

class OrlenzCliCompensate : public CliTest {
protected:
    QString cavity(const Elements& elements) {
        std::string text = "[";
        for (const auto& e : elements)
            text += std::string(text.size() > 1 ? "," : "") + "{\"type\": \"" + e[0] +
                    "\", \"entry1_val\": " + e[1] + ", \"entry2_val\": " + e[2] + ", \"wavelength\": 0.001}";
        return write("cavity.json", text + "]");
    }
};

// The checks' plate (n = 1.76, 4 mm thick, N t = 1.7701 mm) between two folding mirrors of
// R = 100 mm: R sin(theta) tan(theta) = N t at 7.6116°.
const Elements zFold = {
    {"Flat Mirror", "0", "0"},     {"Distance", "400", "1"},        {"Curved Mirror", "100", "3"},
    {"Distance", "48", "1"},       {"Brewster Plate", "4", "1.76"}, {"Distance", "48", "1"},
    {"Curved Mirror", "100", "3"}, {"Distance", "600", "1"},        {"Flat Mirror", "0", "0"}};

TEST_F(OrlenzCliCompensate, JsonGivesBothCriteriaAndTheRanges) {
    const CliRun r = run({"compensate", "--json", cavity(zFold)});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject json = r.json();
    EXPECT_EQ(json["mirrors"].toArray(), (QJsonArray{2, 6}));
    EXPECT_NEAR(json["inner_limits_deg"].toDouble(), 7.6116, 1e-4);
    // The closed-form zones of d_eff (from 2f to 2f + a1 + a2, a_i = f^2 / (L_i - f), per plane)
    // have the same centre at 7.18050°, solved for apart from this program.
    EXPECT_NEAR(json["equal_centres_deg"].toDouble(), 7.18050, 1e-5);
    EXPECT_TRUE(json["notes"].toObject().isEmpty());
    EXPECT_NEAR(json["astigmatism_mm"].toDouble(), 1.7701, 5e-5);
    EXPECT_EQ(json["distance"].toInt(), 3);
    EXPECT_TRUE(json["parameter"].isNull()); // the mirrors' angles are numbers
    // At the inner-limits angle both planes' stable values of element 3 start at the same length.
    const QJsonObject inner = json["ranges"].toObject()["inner_limits"].toObject();
    const double tangential = inner["tangential"].toArray()[0].toArray()[0].toDouble();
    const double sagittal = inner["sagittal"].toArray()[0].toArray()[0].toDouble();
    EXPECT_NEAR(tangential, sagittal, 1e-9);
}

TEST_F(OrlenzCliCompensate, TextNamesTheMirrorsAndGivesTheRanges) {
    // One folding mirror: R sin(theta) tan(theta) = 2 N t at 10.748°.
    const CliRun r = run({"compensate", cavity({{"Flat Mirror", "0", "0"},
                                                {"Distance", "500", "1"},
                                                {"Curved Mirror", "100", "0"},
                                                {"Distance", "30", "1"},
                                                {"Brewster Plate", "4", "1.76"},
                                                {"Distance", "20", "1"},
                                                {"Flat Mirror", "0", "0"}})});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Folding mirrors: 2 Curved Mirror\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Inner stability limits coincide: 10.7484°"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Stable ranges over the length of element 3 Distance"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tangential stable: "), std::string::npos) << r.out;
}

TEST_F(OrlenzCliCompensate, CriterionWithoutSolutionIsNullWithANote) {
    const CliRun r = run({"compensate", "--json",
                          cavity({{"Flat Mirror", "0", "0"},
                                  {"Distance", "500", "1"},
                                  {"Curved Mirror", "100", "0"},
                                  {"Brewster Crystal", "5", "1.76"},
                                  {"Flat Mirror", "0", "0"}})});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject json = r.json();
    EXPECT_TRUE(json["inner_limits_deg"].isDouble());
    EXPECT_TRUE(json["equal_centres_deg"].isNull());
    EXPECT_TRUE(json["notes"].toObject()["equal_centres"].isString());
    EXPECT_TRUE(json["distance"].isNull());
}

TEST_F(OrlenzCliCompensate, ParameterTyingTheAnglesIsWhatIsFound) {
    // The Z-fold above, both folding mirrors' angles reading theta (one through half, a formula
    // of it): theta is the unknown, and the mirrors' angle is theta itself.
    const QString tied = write("tied.json", R"([
        {"type": "Flat Mirror", "entry1_val": 0, "entry2_val": 0, "wavelength": 0.001,
         "parameters": {"theta": 3, "half": "theta / 2"}},
        {"type": "Distance", "entry1_val": 400, "entry2_val": 1, "wavelength": 0.001},
        {"type": "Curved Mirror", "entry1_val": 100, "entry2_val": 3, "entry2_formula": "2 * half",
         "wavelength": 0.001},
        {"type": "Distance", "entry1_val": 48, "entry2_val": 1, "wavelength": 0.001},
        {"type": "Brewster Plate", "entry1_val": 4, "entry2_val": 1.76, "wavelength": 0.001},
        {"type": "Distance", "entry1_val": 48, "entry2_val": 1, "wavelength": 0.001},
        {"type": "Curved Mirror", "entry1_val": 100, "entry2_val": 3, "entry2_formula": "theta",
         "wavelength": 0.001},
        {"type": "Distance", "entry1_val": 600, "entry2_val": 1, "wavelength": 0.001},
        {"type": "Flat Mirror", "entry1_val": 0, "entry2_val": 0, "wavelength": 0.001}])");
    const CliRun r = run({"compensate", "--json", tied});
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonObject json = r.json();
    EXPECT_NEAR(json["inner_limits_deg"].toDouble(), 7.6116, 1e-4);
    const QJsonObject parameter = json["parameter"].toObject();
    EXPECT_EQ(parameter["name"].toString(), QStringLiteral("theta"));
    EXPECT_NEAR(parameter["inner_limits"].toDouble(), json["inner_limits_deg"].toDouble(), 1e-9);
    EXPECT_NEAR(parameter["equal_centres"].toDouble(), 7.18050, 1e-5);
    EXPECT_NE(run({"compensate", tied}).out.find("(theta = 7.6116)"), std::string::npos);
}

TEST_F(OrlenzCliCompensate, NothingToCompensateExitsOne) {
    struct Case {
        const char* name;
        Elements elements;
        const char* message;
    };
    const Case cases[] = {
        {"no Brewster element",
         {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "300", "0"}},
         "no Brewster plate or crystal"},
        {"no curved folding mirror",
         {{"Flat Mirror", "0", "0"},
          {"Brewster Plate", "4", "1.76"},
          {"Distance", "100", "1"},
          {"Curved Mirror", "300", "0"}},
         "no curved mirror folds the arm"},
        {"cannot be set up",
         {{"Flat Mirror", "0", "0"}, {"Distance", "0", "1"}, {"Curved Mirror", "300", "0"}},
         "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run({"compensate", cavity(c.elements)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(run({"compensate", cavity(zFold), "--vary", "1"}).status, 2);
}

} // namespace
} // namespace orlenz
