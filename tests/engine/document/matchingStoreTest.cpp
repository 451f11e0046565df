// The mode-matching setup kept with a cavity: it reads back exactly from both file forms, a
// cavity without one is written as before, a setup moved by an older Orlenz is still found, an
// independent reader (Python's pickle and json) sees the documented structure, and damaged
// setups are refused without harm to the cavity.

#include "documentTestSupport.h"

#include "document/cavityDocument.h"
#include "document/cavityFile.h"
#include "document/cavityJson.h"
#include "document/documentBudget.h"
#include "document/matchingStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orlenz {
namespace {

using test::convertWithPython;
using test::sampleSnapshot;

MatchingSetup sampleSetup() {
    MatchingSetup setup;
    setup.input = {InputPlane{0.1, -1.0 / 3.0, 1.3}, InputPlane{0.25, 12.5, 1.0}};
    setup.end = EntranceMirror::Last;
    setup.substrate = {6.35, 1.4496};
    setup.chain = {{"Distance", 120.0, 1.0, std::nullopt},
                   {"Thin Lens", 75.0, std::nullopt, std::nullopt},
                   {"Custom Element", 0.0, 1.0, Matrix2{1.0, 0.5, -0.01, 0.995}}};
    setup.lensSlots = {LensSlot{{50.0, 75.0, -0.1}, 0.0, 150.0}, LensSlot{{200.0}, 150.0, 299.9}};
    setup.span = 300.0;
    return setup;
}

void expectSameSetup(const MatchingSetup& a, const MatchingSetup& b) {
    for (const Plane plane : {Tangential, Sagittal}) {
        EXPECT_EQ(a.input[plane].w0, b.input[plane].w0);
        EXPECT_EQ(a.input[plane].z, b.input[plane].z);
        EXPECT_EQ(a.input[plane].m2, b.input[plane].m2);
    }
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.substrate.thickness, b.substrate.thickness);
    EXPECT_EQ(a.substrate.index, b.substrate.index);
    ASSERT_EQ(a.chain.size(), b.chain.size());
    for (std::size_t k = 0; k < a.chain.size(); ++k) {
        EXPECT_EQ(a.chain[k].type, b.chain[k].type);
        EXPECT_EQ(a.chain[k].entry1, b.chain[k].entry1);
        EXPECT_EQ(a.chain[k].entry2, b.chain[k].entry2);
        EXPECT_EQ(a.chain[k].customMatrix.has_value(), b.chain[k].customMatrix.has_value());
        if (a.chain[k].customMatrix && b.chain[k].customMatrix) {
            EXPECT_TRUE(*a.chain[k].customMatrix == *b.chain[k].customMatrix);
        }
    }
    ASSERT_EQ(a.lensSlots.size(), b.lensSlots.size());
    for (std::size_t i = 0; i < a.lensSlots.size(); ++i) {
        EXPECT_EQ(a.lensSlots[i].focalLengths, b.lensSlots[i].focalLengths);
        EXPECT_EQ(a.lensSlots[i].from, b.lensSlots[i].from);
        EXPECT_EQ(a.lensSlots[i].to, b.lensSlots[i].to);
    }
    EXPECT_EQ(a.span, b.span);
}

TEST(MatchingStore, SetupReadsBackExactlyFromBothFileForms) {
    const CavitySnapshot snapshot = withMatchingSetup(sampleSnapshot(3), sampleSetup());
    const CavityFileResult file = readCavityFile(cavityFileBytes(snapshot));
    const CavityJsonResult json = readCavityJson(cavityJsonText(snapshot));
    for (const auto& read : {file.snapshot, json.snapshot}) {
        ASSERT_TRUE(read);
        const MatchingSetupResult setup = matchingSetupOf(*read);
        ASSERT_TRUE(setup.setup) << setup.problem;
        expectSameSetup(*setup.setup, sampleSetup());
        // The cavity itself still loads as today's reader takes it.
        EXPECT_FALSE(validateCavityRecords(*read));
    }
}

TEST(MatchingStore, CavityWithoutSetupIsWrittenAsBefore) {
    const CavitySnapshot plain = sampleSnapshot(3);
    EXPECT_EQ(cavityFileBytes(withMatchingSetup(plain, std::nullopt)), cavityFileBytes(plain));
    // A setup taken away again leaves no trace.
    const CavitySnapshot withSetup = withMatchingSetup(plain, sampleSetup());
    EXPECT_EQ(cavityFileBytes(withMatchingSetup(withSetup, std::nullopt)), cavityFileBytes(plain));
    EXPECT_FALSE(matchingSetupOf(plain).setup);
    EXPECT_TRUE(matchingSetupOf(plain).problem.empty());
    // No record, no place for a setup.
    EXPECT_TRUE(withMatchingSetup({}, sampleSetup()).empty());
}

TEST(MatchingStore, SetupMovedToAnotherRecordIsFound) {
    // An older Orlenz keeps the member with its element; moved, the element is no longer first.
    CavitySnapshot snapshot = withMatchingSetup(sampleSnapshot(3), sampleSetup());
    std::swap(snapshot[0], snapshot[2]);
    const MatchingSetupResult setup = matchingSetupOf(snapshot);
    ASSERT_TRUE(setup.setup) << setup.problem;
    expectSameSetup(*setup.setup, sampleSetup());
    // Written again, it is in the first record only.
    const CavitySnapshot rewritten = withMatchingSetup(snapshot, setup.setup);
    EXPECT_TRUE(rewritten[0].find(matchingKey));
    EXPECT_FALSE(rewritten[2].find(matchingKey));
}

// Python reads the file as the pickle it is and the setup as the JSON it is.
TEST(MatchingStore, AnIndependentReaderSeesTheDocumentedStructure) {
    constexpr const char* describe = R"(
import pickle, json
def convert(data):
    records = pickle.loads(data)
    s = json.loads(records[0]['mode_matching'])
    t = s['input']['tangential']
    def num(x): return repr(float(x))
    def nums(xs): return repr([float(x) for x in xs])
    parts = [str(len(records)), records[0]['type'], str(s['format']), num(t['w0']), num(t['z']),
             num(s['input']['sagittal']['m2']), s['end'], num(s['substrate']['index']),
             s['chain'][1]['type'], repr(s['chain'][1]['entry2_val']), nums(s['chain'][2]['matrix']),
             nums(s['lenses'][0]['f']), num(s['lenses'][1]['to']), num(s['span'])]
    return ' | '.join(parts).encode()
)";
    const CavitySnapshot snapshot = withMatchingSetup(sampleSnapshot(3), sampleSetup());
    const QList<QByteArray> described = convertWithPython(describe, {cavityFileBytes(snapshot)});
    ASSERT_EQ(described.size(), 1);
    EXPECT_EQ(described[0].toStdString(),
              std::string("3 | ") + std::get<std::string>(*snapshot[0].find(SavedKey::type)) +
                  " | 1 | 0.1 | -0.3333333333333333 | 1.0 | last | 1.4496 | Thin Lens | False | "
                  "[1.0, 0.5, -0.01, 0.995] | [50.0, 75.0, -0.1] | 299.9 | 300.0");
}

struct DamagedCase {
    const char* name;
    SavedValue value;
};

class DamagedSetup : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSetup, IsRefusedWithAReason) {
    CavitySnapshot snapshot = sampleSnapshot(3);
    snapshot[0].set(matchingKey, GetParam().value);
    const MatchingSetupResult setup = matchingSetupOf(snapshot);
    EXPECT_FALSE(setup.setup);
    EXPECT_FALSE(setup.problem.empty());
    EXPECT_FALSE(validateCavityRecords(snapshot)); // the cavity itself is unharmed
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, DamagedSetup,
    ::testing::Values(
        DamagedCase{"notText", 1.5}, DamagedCase{"notJson", std::string("{\"input\": ")},
        DamagedCase{"notObject", std::string("[1, 2]")},
        DamagedCase{"inputNotObject", std::string("{\"input\": 3}")},
        DamagedCase{"waistNotNumber", std::string("{\"input\": {\"tangential\": {\"w0\": \"big\"}}}")},
        DamagedCase{"unknownType", std::string("{\"chain\": [{\"type\": \"Prism\", \"entry1_val\": "
                                               "1.0, \"entry2_val\": 1.0}]}")},
        DamagedCase{"shortMatrix", std::string("{\"chain\": [{\"type\": \"Custom Element\", "
                                               "\"entry1_val\": 0.0, \"entry2_val\": 1.0, "
                                               "\"matrix\": [1, 0]}]}")},
        // Texts are no matrix entries (once read as 0, a coupling of "0.0 %").
        DamagedCase{"matrixOfTexts", std::string("{\"chain\": [{\"type\": \"Custom Element\", "
                                                 "\"entry1_val\": 0.0, \"entry2_val\": 1.0, "
                                                 "\"matrix\": [\"a\", \"b\", \"c\", \"d\"]}]}")},
        DamagedCase{"focalNotNumber", std::string("{\"lenses\": [{\"f\": [\"x\"]}]}")},
        DamagedCase{"endInCapitals", std::string("{\"end\": \"LAST\"}")},
        DamagedCase{"endNotText", std::string("{\"end\": 1}")}),
    [](const auto& info) { return info.param.name; });

// The setup names its entrance mirror "first" or "last"; anything else is not guessed at.
TEST(MatchingStore, AnEndOtherThanFirstOrLastIsRefusedNamingIt) {
    EXPECT_EQ(readMatchingSetup("{\"end\": \"LAST\"}").problem,
              "the mode-matching setup cannot be read: \"end\" is \"LAST\", neither \"first\" nor \"last\"");
    EXPECT_EQ(readMatchingSetup("{\"end\": \"first\"}").setup->end, EntranceMirror::First);
}

// A setup written by a newer Orlenz: what this one does not know survives being read, edited and
// written again, at every depth; what it does know is written as it now stands.
TEST(MatchingStore, WritingOverTheTextReadKeepsWhatThisProgramDoesNotKnow) {
    const std::string original =
        R"({"format": 2, "newthing": {"a": [1, 2]}, "end": "last", "span": 300.0,)"
        R"( "input": {"tangential": {"w0": 0.5, "z": -20.0, "m2": 1.0, "ellipticity": 0.9},)"
        R"( "sagittal": {"w0": 0.4}},)"
        R"( "chain": [{"type": "Thin Lens", "entry1_val": 100.0, "entry2_val": false, "coating": "AR"}],)"
        R"( "lenses": [{"f": [50.0], "from": 0.0, "to": 100.0, "stock": 3}]})";
    MatchingSetupResult read = readMatchingSetup(original);
    ASSERT_TRUE(read.setup) << read.problem;
    read.setup->input[Tangential].w0 = 0.25;
    read.setup->lensSlots.push_back(LensSlot{{75.0}, 100.0, 200.0});

    const QJsonObject written =
        QJsonDocument::fromJson(QByteArray::fromStdString(matchingSetupText(*read.setup, original))).object();
    EXPECT_EQ(written["format"].toInt(), 2);
    EXPECT_EQ(written["newthing"].toObject()["a"].toArray(), (QJsonArray{1, 2}));
    const QJsonObject tangential = written["input"].toObject()["tangential"].toObject();
    EXPECT_EQ(tangential["w0"].toDouble(), 0.25);
    EXPECT_EQ(tangential["ellipticity"].toDouble(), 0.9);
    EXPECT_EQ(written["input"].toObject()["sagittal"].toObject()["m2"].toDouble(), 1.0);
    EXPECT_EQ(written["chain"].toArray()[0].toObject()["coating"].toString(), "AR");
    EXPECT_EQ(written["end"].toString(), "last");
    // A list that grew cannot tell its items apart: it is written as it is now.
    const QJsonArray lenses = written["lenses"].toArray();
    ASSERT_EQ(lenses.size(), 2);
    EXPECT_FALSE(lenses[0].toObject().contains("stock"));
    // An older format, or none, gives way to this program's.
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(matchingSetupText(*read.setup, "{\"format\": 0}")))
            .object()["format"]
            .toInt(),
        1);
}

// A setup that another record holds besides the one read is not this program's to drop.
TEST(MatchingStore, ASetupOfAnotherRecordStaysAsItIs) {
    CavitySnapshot snapshot = withMatchingSetup(sampleSnapshot(3), sampleSetup());
    const std::string second = "{\"format\": 1, \"span\": 42.0}";
    snapshot[1].set(matchingKey, second);
    const MatchingSetupResult read = matchingSetupOf(snapshot);
    ASSERT_TRUE(read.setup) << read.problem;
    EXPECT_EQ(read.setup->span, 300.0);
    for (const auto& setup : {read.setup, std::optional<MatchingSetup>()}) {
        const CavitySnapshot rewritten = withMatchingSetup(snapshot, setup, read.text);
        EXPECT_EQ(rewritten[0].find(matchingKey) != nullptr, setup.has_value());
        ASSERT_TRUE(rewritten[1].find(matchingKey));
        EXPECT_EQ(std::get<std::string>(*rewritten[1].find(matchingKey)), second);
    }
}

// A setup beyond the document budget is refused before it is built, saying by how much.
TEST(MatchingStore, ASetupBeyondTheBudgetIsRefusedSayingHowLarge) {
    std::string chain = "{\"chain\": [";
    for (std::size_t k = 0; k <= maxDocumentElements; ++k)
        chain += std::string(k ? "," : "") + "{\"type\": \"Distance\"}";
    chain += "]}";
    std::string lenses = "{\"lenses\": [{\"f\": [1.0";
    for (std::size_t k = 0; k < maxDocumentElements; ++k)
        lenses += ",1.0";
    lenses += "]}]}";
    const std::string huge = "{\"pad\": \"" + std::string(maxSetupTextSize, ' ') + "\"}";
    EXPECT_EQ(readMatchingSetup(chain).problem,
              "the mode-matching setup's chain is too large: 100001 elements, at most 100000");
    EXPECT_EQ(readMatchingSetup(lenses).problem,
              "the mode-matching setup's lenses are too many: 100001 focal lengths, at most 100000");
    EXPECT_EQ(readMatchingSetup(huge).problem,
              "the mode-matching setup is too large: 4194315 bytes, at most 4194304");
}

TEST(MatchingStore, MissingMembersKeepTheirDefaults) {
    const MatchingSetupResult setup =
        readMatchingSetup("{\"format\": 7, \"end\": \"last\", \"future\": [1]}");
    ASSERT_TRUE(setup.setup) << setup.problem;
    EXPECT_EQ(setup.setup->end, EntranceMirror::Last);
    EXPECT_EQ(setup.setup->input[Sagittal].m2, 1.0);
    EXPECT_EQ(setup.setup->substrate.index, 1.0);
    EXPECT_TRUE(setup.setup->chain.empty());
}

} // namespace
} // namespace orlenz
