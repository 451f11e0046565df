/*
 * Supplies the document tests with reference conversions by python3, fixture bytes and repeatable
 * snapshots. Conversions travel as lines of hex through one Python process, so many inputs cost a
 * single start. Failures of the process or of a fixture are recorded as test failures and an empty
 * value is returned, so the calling test goes on and must cope with it.
 */
#include "documentTestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace orlenz::test {

namespace {

// Runs python3 -c `script` with `input` on its standard input; returns its standard output. Adds a
// test failure (and returns nothing) when python3 fails.
QByteArray runPython(const char* script, const QByteArray& input) {
    QProcess python;
    python.start("python3", QStringList{"-c", QString::fromUtf8(script)});
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    // Closing the channel gives the script its end of input; without it the loop over sys.stdin
    // would go on waiting for lines.
    python.closeWriteChannel();
    python.waitForFinished(120000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

} // namespace

QList<QByteArray> convertWithPython(const char* definitions, const QList<QByteArray>& inputs) {
    // The definitions come before the loop that calls convert, and the newline before "for" ends
    // their last line if they do not. Hex keeps newlines and NULs in the data from breaking the
    // line protocol; an empty input is an empty line and converts as b"".
    const std::string script = std::string("import sys\n") + definitions +
                               "\nfor line in sys.stdin:\n"
                               "    sys.stdout.write(convert(bytes.fromhex(line.strip())).hex() + '\\n')\n";
    QByteArray input;
    for (const QByteArray& data : inputs)
        input += data.toHex() + '\n';
    QList<QByteArray> outputs;
    for (const QByteArray& line : runPython(script.c_str(), input).split('\n'))
        if (outputs.size() < inputs.size())
            outputs.append(QByteArray::fromHex(line));
    if (outputs.size() != inputs.size())
        ADD_FAILURE() << "python3 gave " << outputs.size() << " outputs for " << inputs.size() << " inputs";
    return outputs;
}

QByteArray cavityFixture(const QString& name) {
    QFile file(QStringLiteral(ORLENZ_FIXTURES "/cavity/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name.toStdString();
        return {};
    }
    return file.readAll();
}

QByteArray bytesFromHex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

CavitySnapshot sampleSnapshot(int count) {
    static const char* const types[] = {"Flat Mirror", "Distance", "Curved Mirror", "Block", "Thin Lens"};
    static const EntryValue values[] = {0.0, 150.0, std::nullopt, 0.1, -2.5e-07, 1e+16, 1064.123};
    CavitySnapshot snapshot;
    // Five types against seven values repeat as a pair only after 35 records. Record 2, for
    // example, is a Curved Mirror with no first value and values[5], 1e+16, as its second.
    for (int i = 0; i < count; ++i)
        snapshot.push_back(makeSavedElement(types[i % 5], values[i % 7], values[(i + 3) % 7], 0.001064));
    return snapshot;
}

CavitySnapshot tableSnapshot() {
    SavedElement first = makeSavedElement("Flat Mirror", 0.0, 0.0, 0.001064);
    first.set(SavedKey::parameters, SavedTable{{"theta", 10.748},
                                               {"L_total", std::string("d1 + 2*f")},
                                               {"type", -0.0},
                                               {"caf\xc3\xa9", std::string("sqrt(\"x\")")}});
    first.set(SavedKey::parameter_comments, SavedTable{{"theta", std::string("fold \xe2\x9c\x93")}});
    // The entry's number equals the value of the parameter its formula names, 10.748 for theta.
    SavedElement mirror = makeSavedElement("Curved Mirror", 100.0, 10.748, 0.001064, {std::nullopt, "theta"});
    SavedElement distance = makeSavedElement("Distance", std::nullopt, 1.76, 0.001064, {"L_total - d1", "="});
    SavedTable many;
    // Odd places hold numbers and even ones texts: 3 gives 1.5 and 4 gives "4". With 1001 entries
    // the table runs one past pickle's batch of 1000.
    for (int i = 0; i < 1001; ++i)
        many.emplace_back("k" + std::to_string(i), i % 2 ? SavedTableValue(i * 0.5) : std::to_string(i));
    distance.set("empty", SavedTable{});
    distance.set("one", SavedTable{{"a", 1e-05}});
    distance.set("many", many);
    return {first, mirror, distance};
}

void expectEachEditChangesTheDigest(CavityRows& rows, const std::vector<NamedEdit>& edits) {
    Digest before = constructSavingList(rows).digest;
    for (const auto& [name, edit] : edits) {
        edit();
        const SavingList saved = constructSavingList(rows);
        // The digest is worked out afresh from the snapshot, so a kept digest that an edit failed
        // to renew shows up here.
        EXPECT_EQ(saved.digest, snapshotDigest(saved.snapshot)) << name;
        EXPECT_NE(saved.digest, before) << name;
        // Edits build on one another, so each is compared with the state just before it, not with
        // the start.
        before = saved.digest;
    }
}

} // namespace orlenz::test
