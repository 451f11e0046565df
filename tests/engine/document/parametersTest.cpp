// The cavity document's parameter table and the entries holding formulas of it: their values,
// checks and reasons, what a parameter edit tells and changes, the snapshot and its digest, and
// a cavity of formulas calculating as the same cavity typed in.

#include "document/changeDigests.h"
#include "document/headlessCavity.h"
#include "documentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace orlenz {
namespace {

ParameterTable table(const std::vector<std::pair<std::string, std::string>>& definitions) {
    ParameterTable result;
    for (const auto& [name, text] : definitions)
        result.push_back({name, text, ""});
    return result;
}

// The rows of a cavity of one Distance each, for reading one entry text after another.
struct OneDistance {
    HeadlessCavity cavity;
    HeadlessRow row = cavity.addTyped("Distance", "100", "1");
    int id() const { return row.elementID(); }
};

// Every kind of entry text against one table: a number keeps the numeric-entry rule, a formula
// gives its value or, where it gives none, an invalid check and a reason that names the culprit.
TEST(FormulaEntries, ValueCheckAndReason) {
    OneDistance one;
    one.cavity.setParameters(table({{"L_total", "1000"},
                                    {"d1", "250"},
                                    {"d3", "=0.3 * L_total"},
                                    {"f", "50"},
                                    {"zero", "0"},
                                    {"a", "=b + 1"},
                                    {"b", "=a - 1"},
                                    {"sin", "2"},
                                    {"twice", "1"},
                                    {"twice", "2"}}));
    const struct {
        const char* text;
        EntryValue value;
        EntryCheck check;
        const char* named; // a word the reason holds; null where there is no reason
    } cases[] = {
        {"150", 150.0, EntryCheck::number, nullptr},
        {"", std::nullopt, EntryCheck::intermediate, nullptr},
        {"abc", std::nullopt, EntryCheck::invalid, nullptr},
        {"=L_total - d1 - d3", 450.0, EntryCheck::number, nullptr},
        {"  =2*f", 100.0, EntryCheck::number, nullptr},
        {"=sqrt(2.25)", 1.5, EntryCheck::number, nullptr},
        {"=L_total - d_2", std::nullopt, EntryCheck::invalid, "d_2"},
        {"=2*(f", std::nullopt, EntryCheck::invalid, ""},
        {"=", std::nullopt, EntryCheck::invalid, ""},
        {"=f/zero", std::nullopt, EntryCheck::invalid, ""},
        {"=sqrt(-1)", std::nullopt, EntryCheck::invalid, ""},
        {"=exp(1000)", std::nullopt, EntryCheck::invalid, ""},
        {"=a", std::nullopt, EntryCheck::invalid, "a cycle: a \u2192 b \u2192 a"},
        {"=twice", std::nullopt, EntryCheck::invalid, "twice"},
        {"=2*sin(f)", 2.0 * std::sin(50.0), EntryCheck::number, nullptr},
        {"=sin + 1", std::nullopt, EntryCheck::invalid, "sin"},
        // The faulty parameters trouble no formula that does not read them.
        {"=d1 + f", 300.0, EntryCheck::number, nullptr},
    };
    CavityRows& rows = one.cavity.rows;
    for (const auto& c : cases) {
        one.row.setEntryText("entry1", c.text);
        rows.checkEntries();
        EXPECT_EQ(rows.entryValue(one.id(), EntryField::entry1), c.value) << c.text;
        EXPECT_EQ(rows.entryValues(one.id())[0], c.value) << c.text;
        EXPECT_EQ(rows.at(0).checks[0], c.check) << c.text;
        const std::string problem = rows.entryProblem(one.id(), EntryField::entry1).toStdString();
        if (c.named) {
            EXPECT_NE(problem, "") << c.text;
            EXPECT_NE(problem.find(c.named), std::string::npos) << c.text << ": " << problem;
        } else {
            EXPECT_EQ(problem, "") << c.text;
        }
        const bool formula = c.text[std::strspn(c.text, " ")] == '=';
        EXPECT_EQ(rows.entryFormulas(one.id())[0],
                  formula ? std::string(c.text).substr(std::strcspn(c.text, "=") + 1) : std::string())
            << c.text;
    }
}

// A parameter edit evaluates the formulas again, and tells the rows whose value or check changed
// and only those; the digest follows.
TEST(FormulaEntries, ParameterEditTellsTheRowsItChanges) {
    HeadlessCavity cavity;
    cavity.setParameters(table({{"d", "100"}, {"width", "5"}}));
    const int readsD = cavity.addTyped("Distance", "=d", "1").elementID();
    const int readsWidth = cavity.addTyped("Distance", "=2*width", "1").elementID();
    const int plain = cavity.addTyped("Distance", "100", "1").elementID();
    CavityRows& rows = cavity.rows;
    rows.checkEntries();

    std::vector<int> told;
    int tables = 0;
    QObject::connect(&rows, &CavityRows::rowStateChanged, [&told](int id) { told.push_back(id); });
    QObject::connect(&rows, &CavityRows::parametersChanged, [&tables] { ++tables; });

    const Digest before = constructSavingList(rows).digest;
    rows.setParameters(table({{"d", "120"}, {"width", "5"}}));
    EXPECT_EQ(told, std::vector<int>{readsD});
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(rows.entryValue(readsD, EntryField::entry1), 120.0);
    EXPECT_NE(constructSavingList(rows).digest, before);

    // The same table again is no change at all.
    told.clear();
    rows.setParameters(rows.parameters());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(tables, 1);

    // A parameter that goes shows at once in the check of the entry that read it.
    rows.setParameters(table({{"d", "120"}}));
    EXPECT_EQ(told, std::vector<int>{readsWidth});
    EXPECT_EQ(rows.find(readsWidth)->checks[0], EntryCheck::invalid);
    EXPECT_EQ(rows.find(plain)->checks[0], EntryCheck::number);
    EXPECT_NE(rows.entryProblem(readsWidth, EntryField::entry1).toStdString().find("width"),
              std::string::npos);
}

void addZFoldOfFormulas(HeadlessCavity& cavity) {
    cavity.setParameters(table({{"theta", "10"},
                                {"f", "50"},
                                {"gap", "52"},
                                {"L_c", "5"},
                                {"n_c", "1.76"},
                                {"fold", "=2*gap + L_c"},
                                {"arm1", "600"},
                                {"L_total", "1400"}}));
    cavity.addTyped("Flat Mirror", "0", "0");
    cavity.addTyped("Distance", "=arm1", "1");
    cavity.addTyped("Curved Mirror", "=2*f", "=theta");
    cavity.addTyped("Distance", "=gap", "1");
    cavity.addTyped("Brewster Crystal", "=L_c", "=n_c");
    cavity.addTyped("Distance", "=fold - gap - L_c", "=n_c - 0.76");
    cavity.addTyped("Curved Mirror", "=2*f", "=theta");
    cavity.addTyped("Distance", "=L_total - arm1", "1");
    cavity.addTyped("Flat Mirror", "0", "0");
}

void addZFoldTypedIn(HeadlessCavity& cavity) {
    const char* entries[][3] = {
        {"Flat Mirror", "0", "0"},      {"Distance", "600", "1"},          {"Curved Mirror", "100", "10"},
        {"Distance", "52", "1"},        {"Brewster Crystal", "5", "1.76"}, {"Distance", "52", "1"},
        {"Curved Mirror", "100", "10"}, {"Distance", "800", "1"},          {"Flat Mirror", "0", "0"}};
    for (const auto& entry : entries)
        cavity.addTyped(entry[0], entry[1], entry[2]);
}

// Exactly the same bits, not-a-number included.
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool same(const Complex& a, const Complex& b) {
    return same(a.real(), b.real()) && same(a.imag(), b.imag());
}
bool same(const Matrix2& a, const Matrix2& b) {
    return same(a.A, b.A) && same(a.B, b.B) && same(a.C, b.C) && same(a.D, b.D);
}

void expectSameBeamData(const CavityBeamData& a, const CavityBeamData& b) {
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (std::size_t k = 0; k < a.elements.size(); ++k) {
        const ElementBeam& x = a.elements[k];
        const ElementBeam& y = b.elements[k];
        EXPECT_TRUE(same(x.z, y.z) && same(x.n, y.n) && x.equivalent == y.equivalent) << k;
        for (int plane = 0; plane < 2; ++plane) {
            EXPECT_TRUE(same(x.beam[plane].w, y.beam[plane].w) &&
                        same(x.beam[plane].wPhysical, y.beam[plane].wPhysical) &&
                        same(x.beam[plane].R, y.beam[plane].R))
                << k << " " << plane;
            ASSERT_EQ(x.waist.has_value(), y.waist.has_value()) << k;
            if (!x.waist)
                continue;
            const ElementWaist& u = (*x.waist)[plane];
            const ElementWaist& v = (*y.waist)[plane];
            EXPECT_TRUE(same(u.w0, v.w0) && same(u.w0Physical, v.w0Physical) &&
                        same(u.fromStart, v.fromStart) && same(u.z, v.z) && u.inside == v.inside &&
                        same(u.rayleighRange, v.rayleighRange) && same(u.divergence, v.divergence) &&
                        same(u.gouyPhase, v.gouyPhase))
                << k << " " << plane;
        }
    }
    const CavityModes& m = a.modes;
    const CavityModes& n = b.modes;
    EXPECT_TRUE(same(m.gouyPhase[0], n.gouyPhase[0]) && same(m.gouyPhase[1], n.gouyPhase[1]));
    EXPECT_TRUE(same(m.opticalLength, n.opticalLength) && same(m.fsr, n.fsr));
    EXPECT_TRUE(same(m.modeSpacing[0], n.modeSpacing[0]) && same(m.modeSpacing[1], n.modeSpacing[1]));
    ASSERT_EQ(m.modes.size(), n.modes.size());
    for (std::size_t k = 0; k < m.modes.size(); ++k)
        EXPECT_TRUE(m.modes[k].m == n.modes[k].m && m.modes[k].n == n.modes[k].n &&
                    same(m.modes[k].offset, n.modes[k].offset))
            << k;
    for (int plane = 0; plane < 2; ++plane) {
        ASSERT_EQ(a.traces[plane].size(), b.traces[plane].size());
        for (std::size_t k = 0; k < a.traces[plane].size(); ++k) {
            const ElementPassage& p = a.traces[plane][k];
            const ElementPassage& q = b.traces[plane][k];
            EXPECT_TRUE(same(p.qFront, q.qFront) && same(p.qBehind, q.qBehind) && same(p.nFront, q.nFront) &&
                        same(p.zEnd, q.zEnd) && same(p.gouyPhase, q.gouyPhase))
                << plane << " " << k;
        }
    }
}

TEST(FormulaEntries, CavityOfFormulasCalculatesAsTheOneTypedIn) {
    HeadlessCavity formulas, typedIn;
    addZFoldOfFormulas(formulas);
    addZFoldTypedIn(typedIn);
    ASSERT_TRUE(formulas.model.calcCavity());
    ASSERT_TRUE(typedIn.model.calcCavity());

    for (int plane = 0; plane < 2; ++plane) {
        EXPECT_TRUE(same((*formulas.model.cavityMatrix)[plane], (*typedIn.model.cavityMatrix)[plane]));
        EXPECT_TRUE(same((*formulas.model.q0)[plane], (*typedIn.model.q0)[plane]));
        const BeamTrace& x = formulas.model.beamTrace[plane];
        const BeamTrace& y = typedIn.model.beamTrace[plane];
        ASSERT_EQ(x.w.size(), y.w.size());
        for (std::size_t k = 0; k < x.w.size(); ++k)
            for (int i = 0; i < samplesPerSegment; ++i)
                EXPECT_TRUE(same(x.z[k][i], y.z[k][i]) && same(x.w[k][i], y.w[k][i])) << plane << " " << k;
    }
    expectSameBeamData(*formulas.model.beamData, *typedIn.model.beamData);
    // Only the formulas differ between the two snapshots.
    CavitySnapshot withoutFormulas = constructSavingList(formulas.rows).snapshot;
    for (SavedElement& record : withoutFormulas)
        record = makeSavedElement(std::get<std::string>(*record.find(SavedKey::type)),
                                  *entryValueOf(*record.find(SavedKey::entry1_val)),
                                  *entryValueOf(*record.find(SavedKey::entry2_val)), formulas.model.wl_mm);
    EXPECT_EQ(withoutFormulas, constructSavingList(typedIn.rows).snapshot);
}

// A parameter edit rebuilds the elements whose formulas it changes and no others, and the next
// calculation takes the new values.
TEST(FormulaEntries, ParameterEditRebuildsWhatItChanges) {
    HeadlessCavity formulas, typedIn;
    addZFoldOfFormulas(formulas);
    addZFoldTypedIn(typedIn);
    ASSERT_TRUE(formulas.model.calcCavity());
    // A mark in every record's matrix, which an element built again loses; the set-up reads
    // no matrix entry.
    const MatrixPair mark{Matrix2{7.0, 7.0, 7.0, 7.0}, Matrix2{7.0, 7.0, 7.0, 7.0}};
    std::vector<std::optional<MatrixPair>> built;
    for (ElementRecord& record : formulas.model.elementList)
        built.push_back(std::exchange(record.matrix, mark));

    ParameterTable edited = formulas.rows.parameters();
    edited[0].text = "11"; // theta: both curved mirrors
    formulas.setParameters(edited);
    ASSERT_TRUE(formulas.model.basicSetup());
    for (ElementRecord& record : formulas.model.elementList) {
        const bool marked = record.matrix == mark;
        EXPECT_EQ(marked, record.Order != 2 && record.Order != 6) << record.Order;
        if (marked)
            record.matrix = built[static_cast<std::size_t>(record.Order)];
    }

    typedIn.row(2).setEntryText("entry2", "11");
    typedIn.row(6).setEntryText("entry2", "11");
    ASSERT_TRUE(formulas.model.calcCavity());
    ASSERT_TRUE(typedIn.model.calcCavity());
    expectSameBeamData(*formulas.model.beamData, *typedIn.model.beamData);
}

// A formula that gives no value is refused as an entry without a valid number: nothing is
// calculated from it, and the element keeps what it was built from.
TEST(FormulaEntries, NoValueStopsTheCalculation) {
    HeadlessCavity cavity;
    addZFoldOfFormulas(cavity);
    ASSERT_TRUE(cavity.model.calcCavity());
    ParameterTable edited = cavity.rows.parameters();
    edited[2].text = "=gap"; // a cycle
    cavity.setParameters(edited);

    EXPECT_FALSE(cavity.model.calcCavity());
    ASSERT_TRUE(cavity.model.lastSetupFault());
    EXPECT_EQ(cavity.model.lastSetupFault()->kind, SetupFault::InvalidEntry);
    EXPECT_EQ(cavity.model.lastSetupFault()->order, 3);
    EXPECT_EQ(cavity.model.lastSetupFault()->field, EntryField::entry1);
    EXPECT_EQ(cavity.model.elementList[3].entry1, 52.0);
    EXPECT_NE(cavity.rows.entryProblem(cavity.rows.at(3).ID, EntryField::entry1).toStdString().find("gap"),
              std::string::npos);
}

// A formula entry's record holds its value (false for none) and its formula; the table goes on
// the first record. The digest is the snapshot's, and follows every edit of formulas and table.
TEST(FormulaSnapshot, RecordsHoldValuesFormulasAndTheTable) {
    HeadlessCavity cavity;
    const ParameterTable parameters = table({{"d", "150"}, {"n", "=1 + 0.5"}});
    cavity.setParameters(parameters);
    cavity.addTyped("Flat Mirror", "0", "0");
    cavity.addTyped("Distance", "= 2*d ", "=n");
    cavity.addTyped("Thin Lens", "=unknown", "0");
    cavity.model.wl_mm = 0.001064;

    const SavingList saved = constructSavingList(cavity.rows);
    CavitySnapshot expected = {
        makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001064),
        makeSavedElement("Distance", 300.0, 1.5, 0.001064, {"2*d", "n"}),
        makeSavedElement("Thin Lens", std::nullopt, 0.0, 0.001064, {"unknown", std::nullopt})};
    setParameters(expected, parameters);
    EXPECT_EQ(saved.snapshot, expected);
    // A number is stored as one, and read back as a stored entry's number is.
    EXPECT_EQ(parametersOf(saved.snapshot), table({{"d", "150.0"}, {"n", "=1 + 0.5"}}));
    EXPECT_EQ(saved.digest, snapshotDigest(expected));
}

TEST(FormulaSnapshot, KeptDigestFollowsFormulaAndParameterEdits) {
    HeadlessCavity cavity;
    cavity.add("Flat Mirror");
    cavity.addTyped("Distance", "150", "1");
    cavity.addTyped("Curved Mirror", "300", "0");
    CavityRows& rows = cavity.rows;
    const auto idAt = [&rows](int position) { return rows.at(position).ID; };
    std::optional<CavityRow> removed;
    const std::vector<test::NamedEdit> edits = {
        {"a table no entry reads",
         [&] {
             rows.setParameters(table({{"d", "120"}}));
         }},
        {"a formula", [&] { rows.setEntryText(idAt(1), EntryField::entry1, QStringLiteral("=d")); }},
        {"a parameter a formula reads",
         [&] {
             rows.setParameters(table({{"d", "130"}}));
         }},
        {"the same value by another formula",
         [&] { rows.setEntryText(idAt(1), EntryField::entry1, QStringLiteral("=d + 0")); }},
        {"the formula's row first",
         [&] {
             rows.arrange({idAt(1), idAt(0), idAt(2)});
         }},
        {"a parameter the first row reads",
         [&] {
             rows.setParameters(table({{"d", "140"}}));
         }},
        {"a comment",
         [&] {
             rows.setParameters({{"d", "140", "arm"}});
         }},
        {"the formula's row second",
         [&] {
             rows.arrange({idAt(1), idAt(0), idAt(2)});
         }},
        {"the formula's row taken out", [&] { removed = rows.removeRow(idAt(1)); }},
        {"a parameter it read",
         [&] {
             rows.setParameters({{"d", "150", "arm"}});
         }},
        {"the row put back", [&] { rows.insertRow(1, *removed); }},
        {"no table", [&] { rows.setParameters({}); }},
    };
    test::expectEachEditChangesTheDigest(rows, edits);
}

// Opening a snapshot gives the rows their formulas and the document its table; the opened cavity
// makes the snapshot it was opened from.
TEST(FormulaSnapshot, OpenedCavityHasItsFormulasAndTable) {
    HeadlessCavity written;
    const ParameterTable parameters = {{"d", "150", "first arm"}, {"f", "=d / 3", ""}};
    written.setParameters(parameters);
    written.addTyped("Flat Mirror", "0", "0");
    written.addTyped("Distance", "=d", "1");
    written.addTyped("Thin Lens", "=f", "0");
    written.addTyped("Distance", "=2*d", "1");
    written.addTyped("Flat Mirror", "0", "0");
    written.model.wl_mm = 0.001064;
    const CavitySnapshot snapshot = constructSavingList(written.rows).snapshot;

    HeadlessCavity opened(snapshot);
    const ParameterTable asStored = {{"d", "150.0", "first arm"}, {"f", "=d / 3", ""}};
    EXPECT_EQ(opened.rows.parameters(), asStored);
    EXPECT_EQ(opened.rows.at(2).text(EntryField::entry1), QStringLiteral("=f"));
    EXPECT_EQ(opened.rows.entryValue(opened.rows.at(2).ID, EntryField::entry1), 50.0);
    EXPECT_EQ(opened.model.wl_mm, 0.001064);
    EXPECT_EQ(constructSavingList(opened.rows).snapshot, snapshot);

    // Clearing the rows keeps the table: New sets it apart.
    opened.rows.clear();
    EXPECT_EQ(opened.rows.parameters(), asStored);
}

// The command line's override: a number held by the parameter, which every formula reading it
// follows exactly; an unknown name changes nothing.
TEST(HeadlessParameters, SetParameterValue) {
    HeadlessCavity cavity;
    cavity.setParameters(table({{"x", "1"}, {"y", "=x"}}));
    const int id = cavity.addTyped("Distance", "=y", "1").elementID();

    EXPECT_FALSE(cavity.setParameterValue("z", 2.0));
    EXPECT_EQ(cavity.rows.parameters(), table({{"x", "1"}, {"y", "=x"}}));

    const double awkward = 0.1 + 0.2;
    EXPECT_TRUE(cavity.setParameterValue("x", awkward));
    EXPECT_EQ(cavity.rows.entryValue(id, EntryField::entry1), awkward);
    EXPECT_TRUE(cavity.setParameterValue("y", -2.5));
    EXPECT_EQ(cavity.rows.entryValue(id, EntryField::entry1), -2.5);
    EXPECT_EQ(cavity.rows.parameters()[0].text, "0.30000000000000004");
}

} // namespace
} // namespace orlenz
