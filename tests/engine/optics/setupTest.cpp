/*
 * Exercises basicSetup, which reads the rows of a cavity, builds the element matrices and, when it
 * cannot go on, leaves a fault naming the cause. Tests run the set-up on a small cavity and check
 * the fault's kind, its position and the exact message. Several then edit a row and run it again
 * on the same cavity, because matrices are kept between runs and may be reused only while the row
 * and the refractive index in front of it are unchanged. A medium that changes without an
 * interface is handled apart: the set-up passes, and a separate search yields a warning.
 */
#include "opticsTestCavities.h"

#include <gtest/gtest.h>

#include <limits>

namespace orlenz {
namespace {

using namespace testing_cavities;

TEST(BasicSetup, RefusesFewerThanThreeElements) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Flat Mirror");
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::TooFewElements);
    // The number of elements is checked before the rows are read, so the first mirror's read count
    // stays 0.
    EXPECT_EQ(c.row(0).readCount("entry1"), 0);
}

TEST(BasicSetup, LengthsMustBeGreaterThanZero) {
    // The first entry of these types is the length of the beam's path through them. One cavity
    // goes through 0, -5 and 0.000001 in turn, so a later set-up must also replace the fault of
    // the one before.
    for (const char* type : {"Distance", "Brewster Plate", "Block", "Brewster Crystal"}) {
        TextCavity c;
        c.add("Flat Mirror");
        c.addTyped(type, "0", "1.5");
        c.add("Curved Mirror", 200.0, 0.0);
        EXPECT_FALSE(c.model.basicSetup()) << type;
        EXPECT_EQ(c.model.lastSetupFault()->entry->kind, EntryFault::ZeroLength);
        EXPECT_EQ(c.model.lastSetupFault()->order, 1);
        EXPECT_EQ(c.model.lastSetupFault()->field, EntryField::entry1);
        EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
                  "Error: element 1 " + std::string(type) +
                      " has a length of 0: the beam needs a path through it, so a length must be "
                      "greater than 0 (remove an element that has none).");
        c.row(1).setEntryText("entry1", "-5");
        EXPECT_FALSE(c.model.basicSetup()) << type;
        EXPECT_EQ(c.model.lastSetupFault()->entry->kind, EntryFault::NegativeLength);
        EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
                  std::string("Error: element 1 ") + type + " has a negative length (-5.0 mm).");
        // A millionth of a millimetre is enough to pass, and a set-up that passes clears the fault
        // left by the last one.
        c.row(1).setEntryText("entry1", "0.000001");
        EXPECT_TRUE(c.model.basicSetup()) << type;
        EXPECT_FALSE(c.model.lastSetupFault().has_value());
    }
}

TEST(BasicSetup, OpenEndFailsAfterRecordsWereRebuilt) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.0);
    c.add("Thin Lens", 50.0, 0.0);
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::OpenCavity);
    // The check for end mirrors comes after the building: the rows are valid in themselves, so
    // they have their matrices although the thin lens leaves the cavity open.
    for (const ElementRecord& record : c.model.elementList)
        EXPECT_TRUE(record.matrix.has_value());
}

TEST(BasicSetup, InvalidEntryStopsReadingLaterRows) {
    TextCavity c = flatDistanceCurved();
    // An empty text is no number, and is not taken as 0. Reading stops at this row: element 0
    // already has its matrix, element 1 is to blame, and element 2 is neither read nor built.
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

// An empty cavity, too few elements and a missing end mirror are told apart, naming the end.
TEST(BasicSetup, SaysWhatTheCavityLacks) {
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{},
         "Error: the cavity is empty: build it from an end mirror, the elements between and the other "
         "end mirror."},
        {{"Flat Mirror", "Flat Mirror"},
         "Error: a cavity needs at least three elements, an end mirror at "
         "each end and what lies between; this one has 2."},
        {{"Thin Lens", "Distance", "Curved Mirror"},
         "Error: the cavity has no end mirror at its start: element 0 is a Thin Lens; a cavity starts and "
         "ends with a Flat Mirror or a Curved Mirror."},
        {{"Flat Mirror", "Distance", "Thin Lens"},
         "Error: the cavity has no end mirror at its end: element 2 is a Thin Lens; a cavity starts and "
         "ends with a Flat Mirror or a Curved Mirror."},
        {{"Distance", "Thin Lens", "Distance"},
         "Error: the cavity has no end mirror at either end: element 0 is a Distance and element 2 is a "
         "Distance; a cavity starts and ends with a Flat Mirror or a Curved Mirror."},
    };
    for (const auto& [types, message] : cases) {
        TextCavity c;
        // 100 and 1 are acceptable for the types listed, be it as length and index, focal length
        // and tilt, or radius and angle, so only the make-up of the cavity can be at fault.
        for (const char* type : types)
            c.add(type, 100.0, 1.0);
        EXPECT_FALSE(c.model.basicSetup());
        EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList), message);
    }
}

// A flat mirror's entries change nothing and cannot be edited: a file's "nan" there stops no
// calculation, while the same text in an entry that counts is blamed on that entry.
TEST(BasicSetup, EntriesThatChangeNothingStopNoCalculation) {
    TextCavity c;
    c.addTyped("Flat Mirror", "nan", "inf");
    c.add("Distance", 100.0, 1.0);
    // A flat interface uses its index alone, so the nan in its first entry is ignored just like
    // the mirror's texts.
    c.addTyped("Flat Interface", "nan", "1.5");
    c.add("Distance", 10.0, 1.5);
    c.add("Curved Mirror", 200.0, 0.0);
    EXPECT_TRUE(c.model.basicSetup());
    // The second entry of a distance is its refractive index, so here the text matters. The kind
    // is InvalidEntry and not UnusableEntry, since nan is treated as no valid number rather than
    // as a number out of range.
    c.row(1).setEntryText("entry2", "nan");
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::InvalidEntry);
    EXPECT_EQ(c.model.lastSetupFault()->order, 1);
    EXPECT_EQ(c.model.lastSetupFault()->field, EntryField::entry2);
}

TEST(BasicSetup, EntryCacheRebuildsOnlyChangedRecords) {
    TextCavity c;
    int asked = 0;
    // The prompt serves as a probe of the cache: it is called once per matrix entry, so building
    // the custom element adds 4 to asked and reusing its matrix adds nothing.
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
    // Lengthening the distance in front must rebuild that distance, whose B becomes 120, but not
    // the custom element: its own entries and the index in front of it are the same, so the count
    // stays at 8.
    c.row(1).setEntryText("entry1", "120");
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 8);
    EXPECT_EQ(c.model.elementList[1].matrix->at(0).B, 120.0);
}

TEST(BasicSetup, InterfaceFollowsTheIndexInFrontOfIt) {
    // The interface's own entries never change here: a matrix built behind the old index would
    // leave the calculation behind the rows.
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0, 1.2);
    c.add("Flat Interface", 0.0, 1.5);
    c.add("Distance", 100.0, 1.5);
    c.add("Curved Mirror", 300.0, 0.0);
    ASSERT_TRUE(c.model.basicSetup());
    // For a flat surface D is the index in front over the index behind, here 1.2 / 1.5 = 0.8.
    // Editing only the distance must turn it into 1.0 / 1.5, so the index in front has to take
    // part in deciding on a rebuild.
    EXPECT_DOUBLE_EQ(c.model.elementList[2].matrix->at(0).D, 1.2 / 1.5);
    c.row(1).setEntryText("entry2", "1.0");
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_DOUBLE_EQ(c.model.elementList[2].matrix->at(0).D, 1.0 / 1.5);
}

TEST(BasicSetup, FacedElementFollowsTheIndexInFrontOfIt) {
    // A block of 20 mm and index 2 right behind an interface into n0: from the medium it is a path
    // of 20 n0 / 2, whatever its own entries; an interface right behind it refracts from n0.
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 50.0, 1.0);
    c.add("Flat Interface", 0.0, 1.5);
    c.add("Block", 20.0, 2.0);
    c.add("Flat Interface", 0.0, 1.0);
    c.add("Distance", 10.0, 1.0);
    c.add("Curved Mirror", 300.0, 0.0);
    ASSERT_TRUE(c.model.basicSetup());
    // With n0 = 1.5 the block gives B = 20 * 1.5 / 2 = 15, and the interface into air has D = 1.5
    // / 1.0. The block's own index of 2 is not passed on, as the beam leaves it into the medium it
    // came from.
    EXPECT_DOUBLE_EQ(c.model.elementList[3].matrix->at(Sagittal).B, 15.0);
    EXPECT_DOUBLE_EQ(c.model.elementList[4].matrix->at(Sagittal).D, 1.5);
    // Only element 2 is edited, yet 3 and 4 must both follow: 20 * 1.2 / 2 = 12 and 1.2 / 1.0 =
    // 1.2.
    c.row(2).setEntryText("entry2", "1.2");
    ASSERT_TRUE(c.model.basicSetup());
    EXPECT_DOUBLE_EQ(c.model.elementList[3].matrix->at(Sagittal).B, 12.0);
    EXPECT_DOUBLE_EQ(c.model.elementList[4].matrix->at(Sagittal).D, 1.2);
}

TEST(BasicSetup, CancelledCustomElementStaysUnbuiltAndIsAskedAgain) {
    TextCavity c;
    bool cancel = true;
    int asked = 0;
    // Returning no value stands for a cancelled input. The flag lets the same cavity be cancelled
    // first and answered later without touching a row.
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
    // The rows are the same as in the run before, so a cache that looked at the entries alone
    // would skip the element. Having no matrix must be reason enough to ask again, from the first
    // entry on, which makes 4 calls.
    cancel = false;
    asked = 0;
    EXPECT_TRUE(c.model.basicSetup());
    EXPECT_EQ(asked, 4);
}

TEST(BasicSetup, UnknownTypeIsRefused) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Prism", 1.0, 1.0);
    c.add("Flat Mirror");
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::UnknownType);
    EXPECT_EQ(c.model.lastSetupFault()->order, 1);
}

// One cavity that must be refused for the value of an entry. The texts are valid numbers, so the
// fault itself is UnusableEntry, while kind is the finer reason stored inside it.
struct RefusedCase {
    std::vector<std::array<const char*, 3>> elements; // type, entry1, entry2
    EntryFault::Kind kind;
    std::string message;
};

class RefusedEntries : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedEntries, NameTheElementAtFaultAndWhy) {
    TextCavity c;
    // Answers 1 for A and D and 0 for B and C, the bool converting to double, which makes an
    // identity matrix. A custom element is thus not cancelled, and a refusal has to come from its
    // entries.
    c.model.customEntryPrompt = [](char entry) -> std::optional<double> {
        return entry == 'A' || entry == 'D';
    };
    for (const auto& e : GetParam().elements)
        c.addTyped(e[0], e[1], e[2]);
    EXPECT_FALSE(c.model.basicSetup());
    ASSERT_TRUE(c.model.lastSetupFault().has_value());
    EXPECT_EQ(c.model.lastSetupFault()->kind, SetupFault::UnusableEntry);
    EXPECT_EQ(c.model.lastSetupFault()->entry->kind, GetParam().kind);
    EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList), GetParam().message);
}

// An element between a flat and a curved end mirror.
std::vector<std::array<const char*, 3>> between(const char* type, const char* entry1, const char* entry2) {
    // The element under test lands at position 2, which is why the messages of these cases say
    // element 2. The mirrors and distances around it are valid, so it is the only possible cause.
    return {{"Flat Mirror", "0", "0"},
            {"Distance", "10", "1"},
            {type, entry1, entry2},
            {"Distance", "10", "1"},
            {"Curved Mirror", "200", "0"}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedEntries,
    ::testing::Values(
        RefusedCase{{{"Flat Mirror", "0", "0"}, {"Block", "10", "0"}, {"Curved Mirror", "200", "0"}},
                    EntryFault::IndexOutOfRange,
                    "Error: element 1 Block has a refractive index of 0.0; it must lie between 0.1 and 100."},
        RefusedCase{
            {{"Flat Mirror", "0", "0"}, {"Brewster Crystal", "10", "-1.76"}, {"Curved Mirror", "200", "0"}},
            EntryFault::IndexOutOfRange,
            "Error: element 1 Brewster Crystal has a refractive index of -1.76; it must lie between 0.1 and "
            "100."},
        RefusedCase{
            {{"Flat Mirror", "0", "0"}, {"Distance", "100", "-1"}, {"Curved Mirror", "200", "0"}},
            EntryFault::IndexOutOfRange,
            "Error: element 1 Distance has a refractive index of -1.0; it must lie between 0.1 and 100."},
        // Valid numbers, but no medium: "Stable: yes" with a radius of 5.9e150 µm before.
        RefusedCase{
            {{"Flat Mirror", "0", "0"}, {"Distance", "100", "1e-300"}, {"Curved Mirror", "200", "0"}},
            EntryFault::IndexOutOfRange,
            "Error: element 1 Distance has a refractive index of 1e-300; it must lie between 0.1 and 100."},
        RefusedCase{
            between("Block", "5", "100.5"), EntryFault::IndexOutOfRange,
            "Error: element 2 Block has a refractive index of 100.5; it must lie between 0.1 and 100."},
        RefusedCase{between("Flat Interface", "0", "0.09"), EntryFault::IndexOutOfRange,
                    "Error: element 2 Flat Interface has a refractive index of 0.09; it must lie between 0.1 "
                    "and 100."},
        RefusedCase{between("Flat Interface", "0", "0"), EntryFault::IndexOutOfRange,
                    "Error: element 2 Flat Interface has a refractive index of 0.0; it must lie between 0.1 "
                    "and 100."},
        RefusedCase{between("Curved Interface", "0", "1.5"), EntryFault::ZeroRadius,
                    "Error: element 2 Curved Interface has a radius of curvature of 0, a surface curved to a "
                    "point; a flat surface is a Flat Interface."},
        // A custom element of index 0 in front of a block, whose entry face would divide by it.
        RefusedCase{{{"Flat Mirror", "0", "0"},
                     {"Distance", "10", "1"},
                     {"Custom Element", "0", "0"},
                     {"Block", "10", "1.5"},
                     {"Curved Mirror", "200", "0"}},
                    EntryFault::IndexOutOfRange,
                    "Error: element 2 Custom Element has a refractive index of 0.0; it must lie between 0.1 "
                    "and 100."},
        // Radii and focal lengths of 0 are numbers, and say why they cannot be used.
        RefusedCase{{{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "0", "0"}},
                    EntryFault::ZeroRadius,
                    "Error: element 2 Curved Mirror has a radius of curvature of 0, a surface curved to a "
                    "point; a flat mirror is a Flat Mirror."},
        RefusedCase{between("Thin Lens", "0", "0"), EntryFault::ZeroFocalLength,
                    "Error: element 2 Thin Lens has a focal length of 0, which would be a lens of infinite "
                    "power; a focal length must be other than 0."},
        // Angles are taken as they are written: 400° is no angle of incidence (not 40°).
        RefusedCase{{{"Flat Mirror", "0", "0"}, {"Distance", "100", "1"}, {"Curved Mirror", "200", "400"}},
                    EntryFault::AngleOutOfRange,
                    "Error: element 2 Curved Mirror has an angle of incidence of 400.0°; it must lie between "
                    "-90° and 90°."},
        RefusedCase{between("Curved Mirror", "200", "-90"), EntryFault::AngleOutOfRange,
                    "Error: element 2 Curved Mirror has an angle of incidence of -90.0°; it must lie between "
                    "-90° and 90°."},
        RefusedCase{
            between("Thin Lens", "100", "90"), EntryFault::AngleOutOfRange,
            "Error: element 2 Thin Lens has a tilt angle of 90.0°; it must lie between -90° and 90°."}));

// The edges of each range are taken, and entries a type does not use are never at fault.
TEST(EntryLimits, TakeTheEdgesOfEachRange) {
    // An index of exactly 0.1 or 100 is accepted, whereas the angles stop at 89.9 because 90
    // itself is refused. Negative radii and focal lengths are ordinary values; it is 0 that cannot
    // be used. The last three rows put odd numbers into entries their type ignores.
    const std::array<const char*, 3> taken[] = {
        {"Block", "5", "0.1"},
        {"Block", "5", "100"},
        {"Curved Mirror", "-200", "89.9"},
        {"Thin Lens", "-50", "-89.9"},
        {"Flat Interface", "1e300", "1"},
        {"Custom Element", "-1", "1"},
        {"Flat Mirror", "0", "-1e300"},
    };
    for (const auto& [type, entry1, entry2] : taken)
        EXPECT_FALSE(entryFault(type, std::stod(entry1), std::stod(entry2)))
            << type << " " << entry1 << " " << entry2;
    // The argument is in millimetres, so 1e-6 is 1 nm; both ends of the range are accepted.
    EXPECT_TRUE(isPhysicalWavelength(1e-6));
    EXPECT_TRUE(isPhysicalWavelength(10.0));
}

TEST(BasicSetup, InterfaceBehindAnIndexOfZeroIsRebuiltOnceTheIndexIsMended) {
    TextCavity c;
    c.add("Flat Mirror");
    c.addTyped("Distance", "10", "0");
    c.add("Flat Interface", 0.0, 1.5);
    c.add("Distance", 10.0, 1.5);
    c.add("Curved Mirror", 200.0, 0.0);
    EXPECT_FALSE(c.model.basicSetup());
    EXPECT_EQ(c.model.lastSetupFault()->entry->kind, EntryFault::IndexOutOfRange);
    // The index of 0 belongs to the distance, so the fault names element 1 and not the interface
    // behind it.
    EXPECT_EQ(c.model.lastSetupFault()->order, 1);
    // The interface's own entries are the same in both runs. A matrix kept from an index of 0 in
    // front would have D = 0 / 1.5 = 0, so it has to be built anew to reach 1 / 1.5.
    c.row(1).setEntryText("entry2", "1");
    EXPECT_TRUE(c.model.basicSetup());
    EXPECT_DOUBLE_EQ(c.model.elementList[2].matrix->at(0).D, 1 / 1.5);
}

// Where the medium changes without an interface: a distance whose index is not the one the beam
// reaches it in. Interfaces set the medium; blocks, lenses and mirrors keep it.
struct MediumCase {
    const char* name;
    ElementTexts middle;                         // between a flat mirror and a curved one of radius 300
    std::vector<std::array<double, 3>> expected; // element, index in front, index
};

// GoogleTest finds this overload through the argument's namespace and prints the name of a case
// instead of the raw bytes of the struct.
void PrintTo(const MediumCase& medium, std::ostream* out) {
    *out << medium.name;
}

// Shares its name with the type that mediaWithoutInterface returns and hides it inside this
// unnamed namespace, so that type has to be written orlenz::MediumWithoutInterface below.
class MediumWithoutInterface : public ::testing::TestWithParam<MediumCase> {};

TEST_P(MediumWithoutInterface, IsFoundAtEachDistanceAfterASetUpThatPassed) {
    const MediumCase& k = GetParam();
    // The flat mirror takes position 0, so the first element of middle is element 1 in the
    // expected orders.
    ElementTexts elements{{"Flat Mirror", "0", "0"}};
    elements.insert(elements.end(), k.middle.begin(), k.middle.end());
    elements.push_back({"Curved Mirror", "300", "0"});
    TextCavity c = fromTexts(elements);
    ASSERT_TRUE(c.model.basicSetup());
    const std::vector<orlenz::MediumWithoutInterface> found = mediaWithoutInterface(c.model.elementList);
    ASSERT_EQ(found.size(), k.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].order, k.expected[i][0]);
        EXPECT_EQ(found[i].indexInFront, k.expected[i][1]);
        EXPECT_EQ(found[i].index, k.expected[i][2]);
    }
}

// The beam starts in index 1, so a first distance of 1.5 is itself reported. A reported distance
// then sets the medium: in the last case the steps from 1 to 1.5 and from 1.5 to 1.3 are found,
// while the third distance, again 1.3, matches. The block of index 2 leaves the 1.5 around it as
// it was, so the distance behind it is not reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediumWithoutInterface,
    ::testing::Values(
        MediumCase{"air", {{"Distance", "100", "1"}}, {}},
        MediumCase{"a medium from the mirror on", {{"Distance", "100", "1.5"}}, {{1, 1, 1.5}}},
        MediumCase{"an interface into it",
                   {{"Distance", "50", "1"}, {"Flat Interface", "0", "1.5"}, {"Distance", "50", "1.5"}},
                   {}},
        MediumCase{"air behind an interface into glass",
                   {{"Distance", "50", "1"}, {"Flat Interface", "0", "1.5"}, {"Distance", "50", "1"}},
                   {{3, 1.5, 1}}},
        MediumCase{"a block, a lens and a fold kept in the medium",
                   {{"Flat Interface", "0", "1.5"},
                    {"Distance", "20", "1.5"},
                    {"Block", "10", "2"},
                    {"Distance", "20", "1.5"},
                    {"Thin Lens", "500", "0"},
                    {"Distance", "20", "1.5"},
                    {"Curved Mirror", "1000", "5"},
                    {"Distance", "20", "1.5"},
                    {"Flat Interface", "0", "1"},
                    {"Distance", "20", "1"}},
                   {}},
        MediumCase{"two changes",
                   {{"Distance", "50", "1.5"}, {"Distance", "50", "1.3"}, {"Distance", "50", "1.3"}},
                   {{1, 1, 1.5}, {2, 1.5, 1.3}}}));

TEST(MediumWithoutInterface, MessagesNameTheDistanceAndTheIndices) {
    TextCavity c =
        fromTexts({{"Flat Mirror", "0", "0"}, {"Distance", "50", "1.5"}, {"Curved Mirror", "300", "0"}});
    ASSERT_TRUE(c.model.basicSetup());
    const auto one = mediaWithoutInterface(c.model.elementList);
    EXPECT_EQ(mediumWarningMessage(one, c.model.elementList),
              "Warning: the medium changes without an interface at element 1 Distance (index 1.0 in front, "
              "1.5 inside); the beam radius jumps there. Put an interface in front, or match the index.");
    EXPECT_EQ(mediumWarningText(one.front()),
              "The medium changes here without an interface: the beam arrives in a medium of index 1.0 and "
              "this distance has index 1.5, so the beam radius jumps at its start. Put an interface in "
              "front of it, or give it the index 1.0.");
    // Three copies of one finding are enough to check the wording for several: the message
    // describes the first and only counts the other 2. With no findings the text is empty.
    const std::vector<orlenz::MediumWithoutInterface> three(3, one.front());
    EXPECT_NE(mediumWarningMessage(three, c.model.elementList)
                  .find("(index 1.0 in front, 1.5 inside) and at 2 more distances;"),
              std::string::npos);
    EXPECT_EQ(mediumWarningMessage({}, c.model.elementList), "");
}

TEST(BasicSetup, WavelengthMustLieInTheRangeOfLasers) {
    // The wavelength is set in millimetres and shown in nanometres, a factor of 1e6: 5e-7 becomes
    // 0.5 and 10.5 becomes 10500000. For 1e305 the product exceeds the largest double, about
    // 1.8e308, and prints as inf.
    const std::pair<double, const char*> refused[] = {
        {0.0, "0.0 nm"},   {-0.001, "-1000.0 nm"},  {std::numeric_limits<double>::quiet_NaN(), "nan nm"},
        {1e305, "inf nm"}, // a valid number whose text in nanometres overflows
        {5e-7, "0.5 nm"},  {10.5, "10500000.0 nm"},
    };
    for (const auto& [wl, text] : refused) {
        // The cavity is valid otherwise, so the wavelength alone causes the refusal. NaN has to be
        // refused too, although it compares as neither below nor above a limit.
        TextCavity c = flatDistanceCurved();
        c.model.wl_mm = wl;
        EXPECT_FALSE(c.model.basicSetup()) << wl;
        EXPECT_EQ(setupFaultMessage(*c.model.lastSetupFault(), c.model.elementList),
                  std::string("Error: the wavelength, ") + text + ", must lie between 1 nm and 10 mm.");
    }
}

} // namespace
} // namespace orlenz
