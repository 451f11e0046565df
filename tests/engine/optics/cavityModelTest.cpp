/*
 * Checks the bookkeeping around a cavity's element list; no beam is calculated here. A row
 * returned by TextCavity's add carries an elementID, and that identity is the key for updateValue,
 * findElement and the entry values, while the element number follows the Order. Renumbering and
 * sorting are separate steps: updateValue changes an Order, and the list moves only at
 * reorderList. The last tests cover the texts around the rows: menu entries, initial entry values
 * and type names.
 */
#include "textCavity.h"

#include <gtest/gtest.h>

namespace orlenz {
namespace {

using Lists = std::vector<std::string>;

TEST(CavityModel, NewModelIsEmpty) {
    cavity model;
    EXPECT_TRUE(model.optionMenuLists().all.empty());
    EXPECT_TRUE(model.optionMenuLists().lengthBearing.empty());
    EXPECT_TRUE(model.optionMenuLists().others.empty());
    EXPECT_FALSE(model.minimumElements());
    EXPECT_EQ(model.wl_mm, 0.001);
    EXPECT_FALSE(model.hasSolution());
}

// Each menu text is the element's number, a space and its type, the form from which
// elementNumberOf reads the number back.
TEST(CavityModel, OptionMenuListsSplitByLength) {
    TextCavity c;
    c.add("Flat Mirror");
    c.add("Distance", 100.0);
    c.add("Curved Mirror", 200.0);
    const auto lists = c.model.optionMenuLists();
    EXPECT_EQ(lists.all, (Lists{"0 Flat Mirror", "1 Distance", "2 Curved Mirror"}));
    EXPECT_EQ(lists.lengthBearing, (Lists{"1 Distance"}));
    EXPECT_EQ(lists.others, (Lists{"0 Flat Mirror", "2 Curved Mirror"}));
}

// Code that calls addElement directly must keep numberOfElements in step itself: the list grows to
// 1 here while the count stays 0. The ID is stored as given, so 7 is valid in a list of one.
TEST(CavityModel, AddElementLeavesTheCountToTheCaller) {
    cavity model;
    model.addElement(7, "Distance", 0, true);
    EXPECT_EQ(model.numberOfElements, 0);
    ASSERT_EQ(model.elementList.size(), 1u);
    EXPECT_EQ(model.elementList[0].ID, 7);
    EXPECT_TRUE(model.elementList[0].isVector);
    EXPECT_FALSE(model.elementList[0].matrix.has_value());
}

// The two conditions are independent. Two mirrors alone are closed but below the minimum, and a
// lens, an interface or a custom element at one end leaves a cavity open however many elements it
// has.
TEST(CavityModel, MinimumAndClosed) {
    struct Case {
        Lists types;
        bool minimum;
        bool closed;
    };
    const Case cases[] = {
        {{"Flat Mirror", "Flat Mirror"}, false, true},
        {{"Curved Mirror", "Distance", "Flat Mirror"}, true, true},
        {{"Flat Mirror", "Distance", "Thin Lens"}, true, false},
        {{"Flat Interface", "Distance", "Flat Mirror"}, true, false},
        {{"Flat Mirror", "Distance", "Custom Element"}, true, false},
    };
    for (const Case& c : cases) {
        TextCavity cav;
        for (const auto& type : c.types)
            cav.add(type, 1.0, 1.0);
        EXPECT_EQ(cav.model.minimumElements(), c.minimum);
        EXPECT_EQ(cav.model.closedCavity(), c.closed);
    }
}

// The swap passes through a duplicate: after the first call both elements have Order 2, after the
// second the Orders are 0, 2, 1 in list order. Lookup by identity still works in that state, but a
// list index no longer equals the Order until reorderList runs.
TEST(CavityModel, UpdateValueRenumbersButOnlyReorderSorts) {
    TextCavity c;
    c.add("Flat Mirror");
    TextRow distance = c.add("Distance", 10.0);
    TextRow mirror = c.add("Curved Mirror", 100.0);
    c.model.updateValue(distance.elementID(), 2);
    c.model.updateValue(mirror.elementID(), 1);
    EXPECT_EQ(c.model.elementList[1].Type, "Distance"); // not sorted yet
    EXPECT_EQ(c.model.findElement(distance.elementID())->Order, 2);
    EXPECT_EQ(c.model.findElement(mirror.elementID())->Order, 1);
    c.model.reorderList();
    EXPECT_EQ(c.model.elementList[1].Type, "Curved Mirror");
    EXPECT_EQ(c.model.elementList[2].Type, "Distance");
    c.model.updateValue(999, 0); // unknown identity: nothing happens
    EXPECT_EQ(c.model.elementList[0].Order, 0);
}

// With equal Orders the earlier list position decides, so the mirror stays ahead of the distance.
TEST(CavityModel, ReorderIsStable) {
    TextCavity c;
    TextRow a = c.add("Flat Mirror");
    TextRow b = c.add("Distance", 1.0);
    c.model.updateValue(a.elementID(), 1); // both at Order 1
    c.model.reorderList();
    EXPECT_EQ(c.model.elementList[0].ID, a.elementID());
    EXPECT_EQ(c.model.elementList[1].ID, b.elementID());
}

// Both lookups return a null pointer when nothing matches, as for number 2 in a list numbered 0
// and 1.
TEST(CavityModel, FindByIdentityAndNumber) {
    TextCavity c;
    TextRow a = c.add("Flat Mirror");
    c.add("Distance", 1.0);
    EXPECT_EQ(c.model.findElement(a.elementID())->Type, "Flat Mirror");
    EXPECT_EQ(c.model.findElement_byNumber(1)->Type, "Distance");
    EXPECT_EQ(c.model.findElement(12345), nullptr);
    EXPECT_EQ(c.model.findElement_byNumber(2), nullptr);
}

// A text without a leading number gives no value instead of 0, which would point at the first
// element.
TEST(EntryTexts, ElementNumberIsTheLeadingInteger) {
    EXPECT_EQ(elementNumberOf("12 Curved Mirror"), 12);
    EXPECT_EQ(elementNumberOf("0 Flat Mirror"), 0);
    EXPECT_EQ(elementNumberOf("Flat Mirror"), std::nullopt);
}

TEST(ElementRows, InitialTextsAndValuesAsARowShowsThem) {
    // A non-zero value replaces the initial text; zero and no value keep it.
    const auto values = [](const std::string& type, const EntryValue& value1, const EntryValue& value2) {
        TextCavity c;
        return c.model.entries->entryValues(c.add(type, value1, value2).elementID());
    };
    EXPECT_EQ(values("Distance", 100.0, 1.0)[1], 1.0);
    // The 0.0 leaves the initial index text in place, and that reads back as 1.0.
    EXPECT_EQ(values("Distance", 250.5, 0.0), (std::array<EntryValue, 2>{250.5, 1.0}));
    EXPECT_EQ(values("Distance", std::nullopt, 1.0)[0], std::nullopt);
    // A Block has no initial index that reads as a number, unlike a Distance, so leaving it out
    // gives no value.
    EXPECT_EQ(values("Block", 5.0, std::nullopt)[1], std::nullopt);
    // Values that print with an exponent read back to the same value.
    for (const double value : {2e-05, 1e+16, -1.5e-07})
        EXPECT_EQ(values("Distance", value, 1.0)[0], value);
    EXPECT_EQ(initialEntries("Flat Mirror").entry1.enabled, false);
    EXPECT_EQ(initialEntries("Brewster Plate").entry2.placeholder, "n");
    EXPECT_EQ(initialEntries("Curved Interface").entry2.placeholder, "n2");
    EXPECT_EQ(initialEntries("Something").entry2.text, "1");
    EXPECT_EQ(initialEntries("Custom Element").entry2.text, "1"); // an index of 0 is refused
}

// Runs of spaces shrink to one, outer spaces go, and each word gets one capital followed by lower
// case. Unknown names such as "x" are normalised too, not rejected.
TEST(ElementRows, TypeNamesFromFilesAreNormalised) {
    EXPECT_EQ(normaliseTypeName("brewster  PLATE"), "Brewster Plate");
    EXPECT_EQ(normaliseTypeName("custom element"), "Custom Element");
    EXPECT_EQ(normaliseTypeName(" Flat   mirror "), "Flat Mirror");
    EXPECT_EQ(normaliseTypeName("x"), "X");
}

} // namespace
} // namespace orlenz
