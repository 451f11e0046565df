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
    for (int i = 0; i < count; ++i)
        snapshot.push_back(makeSavedElement(types[i % 5], values[i % 7], values[(i + 3) % 7], 0.001064));
    return snapshot;
}

} // namespace orlenz::test
