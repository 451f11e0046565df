#pragma once
// Runs the built orlenz-cli as a user would, in a temporary folder of its own.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace orlenz {

struct CliRun {
    int status;
    std::string out;
    std::string err;
    // Standard output read as one JSON object.
    const QJsonObject json() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    }
};

class CliTest : public ::testing::Test {
protected:
    // Runs orlenz-cli with `arguments`, its standard output read or, given `outputFile`, sent to
    // that file; a crash or a hang fails the test.
    CliRun run(const QStringList& arguments, const QString& outputFile = QString()) {
        QProcess process;
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(ORLENZ_CLI, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // Writes `content` to the file `name` of the test's folder; returns its path.
    QString write(const QString& name, const std::string& content) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << content;
        return path;
    }

    QTemporaryDir dir;
};

} // namespace orlenz
