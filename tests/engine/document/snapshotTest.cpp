/*
 * Checks how a cavity becomes a snapshot, how the snapshot becomes a digest, and how digests tell
 * that something changed. Snapshots built by hand are compared with fixture files, with the output
 * of Python's json and hashlib, and with what constructSavingList makes of a headless cavity's
 * rows. The parameter tests store a table on the first record and read it back. The later tests
 * depend on the order of calls, because cavityChanges compares with the digest kept from its
 * previous call. The last test compares a result's stored snapshot and setup with later ones.
 */
#include "document/snapshot.h"
#include "document/cavityFile.h"
#include "document/changeDigests.h"
#include "document/headlessCavity.h"

#include "documentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace orlenz {
namespace {

using test::cavityFixture;
using test::convertWithPython;

// Python loads the file and gives json.dumps(records, sort_keys=True), a line feed and its MD5.
constexpr const char* pythonDigest = R"(
import hashlib, json, pickle
def convert(data):
    text = json.dumps(pickle.loads(data), sort_keys=True)
    return (text + "\n" + hashlib.md5(text.encode()).hexdigest()).encode()
)";

// An entry without a value is std::nullopt here and false in the digest text. Each call gives a
// fresh copy, so tests may change theirs.
CavitySnapshot workedExample() {
    return {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001064),
            makeSavedElement("Distance", 150.0, std::nullopt, 0.001064),
            makeSavedElement("Curved Mirror", 300.0, 0.0, 0.001064)};
}

// Values and texts at the edges of the digest rules, with keys out of order.
CavitySnapshot awkwardSnapshot() {
    // The keys are set in exactly the reverse of their sorted order, so a digest text that kept
    // the order of setting would differ from Python's.
    SavedElement texts;
    texts.set("wavelength", 1e-05);
    // This mixes the short escapes, other control characters, and UTF-8 of two and four bytes.
    // json.dumps writes plain ASCII by default, so the last character, U+1D11E, has to become the
    // surrogate pair d834 dd1e.
    texts.set("type", std::string("quote\" backslash\\ \b\f\n\r\t \x01 \x7f caf\xc3\xa9 \xf0\x9d\x84\x9e"));
    texts.set("entry2_val", true);
    texts.set("entry1_val", std::int32_t(-5));
    SavedElement numbers;
    // Python writes a double with an exponent below 0.0001 and from 1e16 up, so neighbours on both
    // sides of each limit are here. The negative zero must keep its sign, and 0.1 + 0.2 needs 17
    // digits, 0.30000000000000004.
    const double values[] = {1.5e-07,
                             1e+16,
                             9999999999999998.0,
                             0.0001,
                             9.999999999999999e-05,
                             -0.0,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             0.1 + 0.2,
                             123456789.125};
    int i = 0;
    // Ten values give the names n0 to n9, which sort in the order of the array.
    for (const double value : values)
        numbers.set("n" + std::to_string(i++), value);
    // An integer is written without a decimal point, so this zero reads 0 where a double would
    // read 0.0.
    numbers.set("whole", std::int32_t(2147483647));
    numbers.set("zero", std::int32_t(0));
    return {texts, numbers};
}

TEST(SnapshotDigest, WorkedExampleGivesTheTextPythonWrites) {
    EXPECT_EQ(digestText(workedExample()), cavityFixture("workedExample.digest.txt").toStdString());
}

TEST(SnapshotDigest, TextAndMd5AgreeWithPythonJson) {
    const std::vector<CavitySnapshot> snapshots = {
        {}, workedExample(), awkwardSnapshot(), test::tableSnapshot()};
    QList<QByteArray> files;
    for (const CavitySnapshot& snapshot : snapshots)
        files.append(cavityFileBytes(snapshot));
    // One call converts all the files, and output i is matched with snapshot i below.
    const QList<QByteArray> outputs = convertWithPython(pythonDigest, files);
    for (int i = 0; i < outputs.size(); ++i) {
        const QList<QByteArray> lines = outputs[i].split('\n');
        // Only the line feed between text and MD5 may split the output. Those inside
        // awkwardSnapshot's string are escaped by json.dumps and add no line.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(digestText(snapshots[i]), lines[0].toStdString());
        EXPECT_EQ(snapshotDigest(snapshots[i]).hex(), lines[1].toStdString());
    }
}

// A formula beside its entry, and the tables with their names sorted, as a record's members are.
TEST(SnapshotDigest, FormulasAndTablesAreSortedLikeMembers) {
    SavedElement record =
        makeSavedElement("Curved Mirror", 100.0, std::nullopt, 0.001, {std::nullopt, "2*theta"});
    // The names sort by character code, so the capital L comes before a and theta. The first entry
    // has no formula and so gets no formula member, while the second has a formula but no value,
    // which reads false.
    record.set(SavedKey::parameters, SavedTable{{"theta", 5.0}, {"L", std::string("a + b")}, {"a", 0.5}});
    EXPECT_EQ(digestText({record}),
              "[{\"entry1_val\": 100.0, \"entry2_formula\": \"2*theta\", \"entry2_val\": false, "
              "\"parameters\": {\"L\": \"a + b\", \"a\": 0.5, \"theta\": 5.0}, \"type\": \"Curved Mirror\", "
              "\"wavelength\": 0.001}]");
}

// The table on the first record: numbers by the numeric-entry rule, every other text as a formula,
// comments only where given; read back, the texts store to the same members again.
TEST(SnapshotParameters, StoreAndReadBack) {
    // Each row takes another path: a plain number, a formula that loses its equals sign and outer
    // spaces, a decimal comma, a text that is no number, an empty text, and "=0", which has to
    // stay a formula and not turn into the number 0.
    const ParameterTable table = {{"theta", "10.748", "fold angle"},
                                  {"L_total", "= d1 + 2*f ", ""},
                                  {"n", "1,76", ""},
                                  {"x", "abc", "not a number"},
                                  {"unset", "", ""},
                                  {"zero", "=0", ""}};
    CavitySnapshot snapshot = workedExample();
    // A member that has nothing to do with parameters has to survive setParameters.
    snapshot.front().set("comment", std::string("kept"));
    setParameters(snapshot, table);

    SavedElement expected = workedExample().front();
    expected.set("comment", std::string("kept"));
    expected.set(SavedKey::parameters, SavedTable{{"theta", 10.748},
                                                  {"L_total", std::string("d1 + 2*f")},
                                                  {"n", 1.76},
                                                  {"x", std::string("abc")},
                                                  {"unset", std::string()},
                                                  {"zero", std::string("0")}});
    expected.set(SavedKey::parameter_comments,
                 SavedTable{{"theta", std::string("fold angle")}, {"x", std::string("not a number")}});
    EXPECT_EQ(snapshot.front(), expected);
    // The table goes on the first record alone.
    EXPECT_EQ(snapshot[1], workedExample()[1]);

    const ParameterTable read = parametersOf(snapshot);
    // Reading back gives a normal form and not the typed text: "1,76" returns as "1.76" and "abc"
    // as "=abc", while an empty text stays empty and gets no equals sign.
    const ParameterTable expectedRead = {{"theta", "10.748", "fold angle"},
                                         {"L_total", "=d1 + 2*f", ""},
                                         {"n", "1.76", ""},
                                         {"x", "=abc", "not a number"},
                                         {"unset", "", ""},
                                         {"zero", "=0", ""}};
    EXPECT_EQ(read, expectedRead);
    CavitySnapshot again = snapshot;
    setParameters(again, read);
    EXPECT_EQ(again, snapshot);
}

TEST(SnapshotParameters, NoneLeavesTheRecordsAsBefore) {
    CavitySnapshot snapshot = workedExample();
    setParameters(snapshot, {{"a", "1", ""}});
    setParameters(snapshot, {{"a", "1", ""}, {"b", "2", ""}});
    // Four members come from makeSavedElement and one is the table. The second call replaced the
    // first table, and with every comment empty no comments member is added.
    EXPECT_EQ(snapshot.front().members.size(), 5u) << "one table, no comments";
    // An empty table removes the member altogether, so the bytes equal those of a cavity that
    // never had parameters.
    setParameters(snapshot, {});
    EXPECT_EQ(cavityFileBytes(snapshot), cavityFixture("workedExample.oz"));
    EXPECT_TRUE(parametersOf(snapshot).empty());

    // Without a first record there is nowhere to keep a table, so it is dropped and no record is
    // made for it.
    CavitySnapshot none;
    setParameters(none, {{"a", "1", ""}});
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(parametersOf(none).empty());
}

TEST(SnapshotDigest, EmptyCavityIsTheEmptyList) {
    EXPECT_EQ(digestText({}), "[]");
}

TEST(SnapshotDigest, SmallWavelengthUsesExponent) {
    const std::string text = digestText({makeSavedElement("Flat Mirror", 0.0, 0.0, 0.00001)});
    EXPECT_NE(text.find("\"wavelength\": 1e-05"), std::string::npos) << text;
}

TEST(SnapshotDigest, Md5OfKnownTexts) {
    // RFC 1321, appendix A.5.
    EXPECT_EQ(md5Of("").hex(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Of("abc").hex(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ConstructSavingList, ChecksEveryRowInOrder) {
    HeadlessCavity cavity;
    cavity.add("Flat Mirror");
    cavity.addTyped("Distance", "150", "");
    cavity.addTyped("Curved Mirror", "300.0", "abc");
    // The wavelength is set after the rows were added, yet the records below must carry it.
    cavity.model.wl_mm = 0.001064;

    const SavingList saved = constructSavingList(cavity.rows);

    // The empty text and "abc" both give no value, so the snapshot cannot tell them apart. Only
    // the checks further down do.
    const CavitySnapshot expected = {makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001064),
                                     makeSavedElement("Distance", 150.0, std::nullopt, 0.001064),
                                     makeSavedElement("Curved Mirror", 300.0, std::nullopt, 0.001064)};
    EXPECT_EQ(saved.snapshot, expected);
    EXPECT_EQ(saved.digest, snapshotDigest(expected));
    // Every entry shows how it read: an empty one as the beginning of a number, "abc" as invalid.
    using Checks = std::array<EntryCheck, 2>;
    EXPECT_EQ(cavity.rows.at(0).checks, (Checks{EntryCheck::number, EntryCheck::number}));
    EXPECT_EQ(cavity.rows.at(1).checks, (Checks{EntryCheck::number, EntryCheck::intermediate}));
    EXPECT_EQ(cavity.rows.at(2).checks, (Checks{EntryCheck::number, EntryCheck::invalid}));
}

// "150" and "150.0" read as the same number and give one digest, whereas the same two rows in the
// other order give another.
TEST(ConstructSavingList, DigestFollowsValuesNotTexts) {
    HeadlessCavity typedWhole, typedPoint, exchanged;
    typedWhole.addTyped("Distance", "150", "1");
    typedWhole.addTyped("Thin Lens", "50", "0");
    typedPoint.addTyped("Distance", "150.0", "1.0");
    typedPoint.addTyped("Thin Lens", "50.00", "0");
    exchanged.addTyped("Thin Lens", "50", "0");
    exchanged.addTyped("Distance", "150", "1");

    const Digest whole = constructSavingList(typedWhole.rows).digest;
    EXPECT_EQ(whole, constructSavingList(typedPoint.rows).digest);
    EXPECT_NE(whole, constructSavingList(exchanged.rows).digest);
}

// The rows keep their digest and each record's text between edits: after every kind of edit the
// kept digest must be the digest of the snapshot as it reads now, never that of an earlier one.
TEST(ConstructSavingList, KeptDigestFollowsEveryKindOfEdit) {
    HeadlessCavity cavity;
    cavity.add("Flat Mirror");
    cavity.addTyped("Distance", "150", "1");
    cavity.addTyped("Curved Mirror", "300", "0");
    CavityRows& rows = cavity.rows;
    // The ID is looked up when an edit runs, not when the list is built, because earlier edits
    // move the rows.
    const auto idAt = [&rows](int position) { return rows.at(position).ID; };
    const std::vector<test::NamedEdit> edits = {
        {"entry text", [&] { rows.setEntryText(idAt(1), EntryField::entry1, QStringLiteral("120")); }},
        {"wavelength", [&] { rows.setWavelength(QStringLiteral("1064"), 0.001064); }},
        {"row inserted", [&] { rows.insertRow(2, newCavityRow("Thin Lens", 50.0)); }},
        {"rows arranged",
         [&] {
             // After the insertion the order is mirror, distance, thin lens, curved mirror. This
             // swaps the middle two, so the next edit removes the thin lens from position 1 and
             // the last one finds the distance there again.
             rows.arrange({idAt(0), idAt(2), idAt(1), idAt(3)});
         }},
        {"row removed", [&] { rows.removeRow(idAt(1)); }},
        {"entry text back", [&] { rows.setEntryText(idAt(1), EntryField::entry1, QStringLiteral("150")); }},
    };
    test::expectEachEditChangesTheDigest(rows, edits);
}

TEST(ChangeDigests, StartsWithAChangeThenNone) {
    HeadlessCavity cavity;
    ChangeDigests digests;
    // The starting value is the MD5 of "0". A snapshot's text is a list and starts with a bracket,
    // so the first call reports a change even for an empty cavity, and the second compares with
    // the digest the first one kept.
    EXPECT_EQ(digests.cavityMD5, md5Of("0"));
    EXPECT_TRUE(digests.cavityChanges(cavity.rows));
    EXPECT_FALSE(digests.cavityChanges(cavity.rows));
}

TEST(ChangeDigests, TypingAndRestoringAnEntryIsNoChange) {
    HeadlessCavity cavity;
    cavity.add("Flat Mirror");
    HeadlessRow distance = cavity.addTyped("Distance", "100", "1");
    cavity.add("Flat Mirror");
    ChangeDigests digests;
    ASSERT_TRUE(digests.cavityChanges(cavity.rows));

    // cavityChanges is not called between these two edits, so the 120 goes unnoticed, and "100.0"
    // gives the same value as the original "100".
    distance.setEntryText("entry1", "120");
    distance.setEntryText("entry1", "100.0");
    EXPECT_FALSE(digests.cavityChanges(cavity.rows));

    distance.setEntryText("entry1", "120");
    EXPECT_TRUE(digests.cavityChanges(cavity.rows));
    // The call above has already taken in the 120, so the change reported next is due to the
    // wavelength alone.
    cavity.model.wl_mm = 0.0008;
    EXPECT_TRUE(digests.cavityChanges(cavity.rows));
}

TEST(ChangeDigests, SavedDigestStartsAsTheEmptyCavity) {
    HeadlessCavity cavity;
    ChangeDigests digests;
    cavity.model.wl_mm = 0.0005; // an empty snapshot carries no wavelength
    EXPECT_TRUE(digests.checkHash(constructSavingList(cavity.rows).digest));

    cavity.add("Flat Mirror");
    EXPECT_FALSE(digests.checkHash(constructSavingList(cavity.rows).digest));

    // With no saved digest nothing counts as saved, not even the empty cavity that matched at the
    // start.
    digests.savedMD5.reset();
    EXPECT_FALSE(digests.checkHash(snapshotDigest({})));
}

// What a result was computed from, against the cavity and the setup shown later: the changes
// named in cavity order, the entries the result writes left out, the chain never compared, and
// other elements named at once; out of date by the digest or, for a setup's result, its setup.
TEST(ComputedFrom, NamesWhatChangedSinceAResult) {
    // Only the angle of element 2, the length of element 1 and the wavelength vary. The length is
    // optional so that a case can empty it.
    const auto zFold = [](double angle, std::optional<double> length, double wl_mm) {
        return CavitySnapshot{makeSavedElement("Flat Mirror", 0.0, 0.0, wl_mm),
                              makeSavedElement("Distance", length, 1.0, wl_mm),
                              makeSavedElement("Curved Mirror", 400.0, angle, wl_mm),
                              makeSavedElement("Distance", 800.0, 1.0, wl_mm)};
    };
    MatchingSetup searched;
    searched.input = {InputPlane{0.5, -20.0, 1.0}, InputPlane{0.5, -20.0, 1.0}};
    searched.span = 300.0;
    searched.lensSlots = {LensSlot{{50.0, 100.0}, 0.0, 200.0}};
    const CavitySnapshot then = zFold(10.0, 500.0, 0.001);
    // This result holds no setup, so a changed setup must neither be named for it nor make it out
    // of date. The next one holds the searched setup.
    const ComputedFrom madeFor{snapshotDigest(then), then, std::nullopt};
    const ComputedFrom setupMadeFor{snapshotDigest(then), then, searched};

    // This differs from the searched setup in its chain alone, and the case "nothing" uses it to
    // show that the chain is not compared.
    MatchingSetup otherChain = searched;
    otherChain.chain = {ChainElement{"Thin Lens", 100.0, 0.0, std::nullopt}};
    MatchingSetup otherSetup = otherChain;
    // A change in one plane is enough for the input beam to be named.
    otherSetup.input[Sagittal].m2 = 1.2;
    otherSetup.span = 250.0;
    otherSetup.lensSlots[0].focalLengths = {50.0};
    const std::vector<SnapshotEntry> lengthWritten{{1, EntryField::entry1}};
    const struct {
        const char* change;
        CavitySnapshot now;
        MatchingSetup setup;
        // Entries the result itself writes, whose changes are therefore not named.
        std::vector<SnapshotEntry> rewritten;
        // The names expected for the result without a setup, followed by those for the result with
        // one.
        std::vector<std::string> named;
        std::vector<std::string> namedForSetup;
    } cases[] = {
        {"nothing", then, otherChain, {}, {}, {}},
        {"an angle, a length, the wavelength",
         zFold(12.0, 90.0, 0.0008),
         searched,
         {},
         {"element 1 length", "element 2 angle of incidence", "wavelength"},
         {"element 1 length", "element 2 angle of incidence", "wavelength"}},
        {"an entry emptied, which the result writes",
         zFold(10.0, std::nullopt, 0.001),
         searched,
         lengthWritten,
         {},
         {}},
        {"an angle beside an entry the result writes",
         zFold(12.0, 90.0, 0.001),
         searched,
         lengthWritten,
         {"element 2 angle of incidence"},
         {"element 2 angle of incidence"}},
        {"the setup", then, otherSetup, {}, {}, {"input beam", "distance to the mirror", "lens slots"}},
        {"an element more",
         [&] {
             // With another number of elements, entries are no longer compared one by one, and a
             // single name stands for the whole difference.
             CavitySnapshot longer = then;
             longer.push_back(makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001));
             return longer;
         }(),
         searched,
         {},
         {"the elements"},
         {"the elements"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_EQ(changesSince(madeFor, c.now, c.setup, c.rewritten), c.named);
        EXPECT_EQ(changesSince(setupMadeFor, c.now, c.setup, c.rewritten), c.namedForSetup);
        const Digest shown = snapshotDigest(c.now);
        // The digest alone decides here, so the case of the emptied entry is out of date although
        // no change is named.
        EXPECT_EQ(isOutOfDate(madeFor, shown, c.setup), shown != madeFor.digest);
        // In the case "the setup" the digest is unchanged, and only the differing setup makes this
        // result out of date.
        EXPECT_EQ(isOutOfDate(setupMadeFor, shown, c.setup),
                  shown != madeFor.digest || !c.namedForSetup.empty());
    }
}

} // namespace
} // namespace orlenz
