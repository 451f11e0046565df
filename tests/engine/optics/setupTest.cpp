#include "opticsTestCavities.h"

#include <gtest/gtest.h>

namespace orlenz {
namespace {

using namespace testing_cavities;

TEST(BasicSetup, RefusesFewerThanThreeElements) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.add("Flat Mirror");
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::TooFewElements);
    EXPECT_EQ(c.row(0).readCount("entry1"), 0);
}

TEST(BasicSetup, ZeroLengthFailsNegativePasses) {
    for (const char* type : {"Distance", "Brewster Plate", "Block", "Brewster Crystal"}) {
        HeadlessCavity c;
        c.add("Flat Mirror");
        c.addTyped(type, "0", "1.5");
        c.add("Curved Mirror", 200.0, 0.0);
        EXPECT_FALSE(c.model.basicSetup()) << type;
        EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::ZeroLength);
        EXPECT_EQ(c.model.lastSetupFault()->order, 1);
        EXPECT_EQ(c.model.lastSetupFault()->field, EntryField::entry1);
        EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
                  "Error: element 1 " + std::string(type) + " has a length of 0.");
        c.row(1).setEntryText("entry1", "-5");
        EXPECT_TRUE(c.model.basicSetup()) << type;
        EXPECT_FALSE(c.model.lastSetupFault().has_value());
    }
}

TEST(BasicSetup, OpenEndFailsAfterRecordsWereRebuilt) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Thin Lens", 50.0, 0.0);
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::OpenCavity);
    for (const ElementRecord& record : c.model.elementList)
        EXPECT_TRUE(record.matrix.has_value());
}

TEST(BasicSetup, InvalidEntryStopsReadingLaterRows) {
    HeadlessCavity c = flatDistanceCurved();
    c.row(1).setEntryText("entry2", "");
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::InvalidEntry);
    EXPECT_EQ(c.model.lastSetupFault()->order, 1);
    EXPECT_EQ(c.row(1).readCount("entry1"), 1); // both entries read before either is tested
    EXPECT_EQ(c.row(2).readCount("entry1"), 0);
    EXPECT_TRUE(c.model.elementList[0].matrix.has_value());
    EXPECT_FALSE(c.model.elementList[2].matrix.has_value());
    EXPECT_EQ(c.model.lastSetupFault()->field, EntryField::entry2);
    EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
              "Error: the second entry of element 1 Distance holds no valid number.");
}

TEST(BasicSetup, EntryCacheRebuildsOnlyChangedRecords) {
    HeadlessCavity c;
    int asked = 0;
    c.model.customEntryPrompt = [&](char) -> std::optional<double> {
        ++asked;
        return 1.0;
    };
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.addTyped("Custom Element", "0", "1");
    c.add("Distance", 10.0, 1.0);
    c.add("Curved Mirror", 200.0, 0.0);
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 4);
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 4); // nothing changed: the custom element is not asked again
    c.row(2).setEntryText("entry1", "5");
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 8);
    c.row(1).setEntryText("entry1", "120");
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 8);
    EXPECT_EQ(c.model.elementList[1].matrix->at(0).B, 120.0);
}

TEST(BasicSetup, InterfaceKeepsTheIndexItWasBuiltWith) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.2);
    c.add("Flat Interface", 0.0, 1.5);
    c.add("Distance", 100.0, 1.5);
    c.add("Curved Mirror", 300.0, 0.0);
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_DOUBLE_EQ(c.model.elementList[2].matrix->at(0).D, 1.2 / 1.5);
    c.row(1).setEntryText("entry2", "1.0");
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_DOUBLE_EQ(c.model.elementList[2].matrix->at(0).D, 1.2 / 1.5);
}

TEST(BasicSetup, CancelledCustomElementStaysUnbuiltAndIsAskedAgain) {
    HeadlessCavity c;
    bool cancel = true;
    int asked = 0;
    c.model.customEntryPrompt = [&](char) -> std::optional<double> {
        ++asked;
        if (cancel)
            return std::nullopt;
        return 1.0;
    };
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.addTyped("Custom Element", "0", "1");
    c.add("Distance", 10.0, 1.0);
    c.add("Curved Mirror", 200.0, 0.0);
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::CustomCancelled);
    EXPECT_EQ(c.model.lastSetupFault()->order, 2);
    EXPECT_FALSE(c.model.elementList[2].matrix.has_value());
    EXPECT_FALSE(c.model.elementList[3].matrix.has_value()); // later rows untouched
    EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
              "Error: element 2 Custom Element has no matrix: its input was cancelled.");
    cancel = false;
    asked = 0;
    EXPECT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 4);
}

TEST(BasicSetup, UnknownTypeIsRefused) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.add("Prism", 1.0, 1.0);
    c.add("Flat Mirror");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.model.basicSetup());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::UnknownType);
    EXPECT_EQ(c.model.lastSetupFault()->order, 1);
}

struct ZeroCase {
    std::vector<std::array<const char*, 3>> elements; // type, entry1, entry2
    SetupFault::Kind kind;
    int order;
};

class ZeroDivisors : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroDivisors, NameTheElementAtFault) {
    HeadlessCavity c;
    c.model.customEntryPrompt = [](char entry) -> std::optional<double> {
        return entry == 'A' || entry == 'D';
    };
    for (const auto& e : GetParam().elements)
        c.addTyped(e[0], e[1], e[2]);
    EXPECT_FALSE(c.model.basicSetup());
    ASSERT_TRUE(c.model.lastSetupFault().has_value());
    EXPECT_EQ(c.model.lastSetupFault()->kind, GetParam().kind);
    EXPECT_EQ(c.model.lastSetupFault()->order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroDivisors,
    ::testing::Values(
        ZeroCase{{{"Flat Mirror", "0", "0"}, {"Block", "10", "0"}, {"Curved Mirror", "200", "0"}},
                 SetupFault::ZeroIndex,
                 1},
        ZeroCase{{{"Flat Mirror", "0", "0"}, {"Brewster Crystal", "10", "0"}, {"Curved Mirror", "200", "0"}},
                 SetupFault::ZeroIndex,
                 1},
        ZeroCase{{{"Flat Mirror", "0", "0"}, {"Distance", "10", "0"}, {"Curved Mirror", "200", "0"}},
                 SetupFault::ZeroIndex,
                 1},
        ZeroCase{{{"Flat Mirror", "0", "0"},
                  {"Distance", "10", "1"},
                  {"Flat Interface", "0", "0"},
                  {"Distance", "10", "1"},
                  {"Curved Mirror", "200", "0"}},
                 SetupFault::ZeroIndex,
                 2},
        ZeroCase{{{"Flat Mirror", "0", "0"},
                  {"Distance", "10", "1"},
                  {"Curved Interface", "0", "1.5"},
                  {"Distance", "10", "1.5"},
                  {"Curved Mirror", "200", "0"}},
                 SetupFault::ZeroRadius,
                 2},
        // A custom element of index 0 in front of a block: the block's entry face divides by 0.
        ZeroCase{{{"Flat Mirror", "0", "0"},
                  {"Distance", "10", "1"},
                  {"Custom Element", "0", "0"},
                  {"Block", "10", "1.5"},
                  {"Curved Mirror", "200", "0"}},
                 SetupFault::ZeroIndex,
                 3}));

TEST(BasicSetup, ZeroIndexMessageNamesTheElement) {
    HeadlessCavity c;
    c.add("Flat Mirror");
    c.addTyped("Block", "10", "0");
    c.add("Curved Mirror", 200.0, 0.0);
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
              "Error: element 1 Block meets a refractive index of 0.");
}

} // namespace
} // namespace orlenz
