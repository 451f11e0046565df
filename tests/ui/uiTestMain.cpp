// The entry of every widget test program: a QApplication around the GoogleTest run. The version
// check of every main window the tests build goes to a closed port on 127.0.0.1 (a test that wants
// answers starts its own loopback server), and settings go to a temporary folder, never to the
// user's. Every test starts without a remembered window size, split or page.

#include "loopbackServer.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class ForgetWindowState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QSettings(QStringLiteral("Orlenz"), QStringLiteral("Orlenz")).remove(QStringLiteral("window"));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string closedUrl =
        "http://127.0.0.1:" + std::to_string(orlenz::testing::closedPort()) + "/version";
    qputenv("ORLENZ_VERSION_URL", closedUrl.c_str());
    QApplication app(argc, argv);
    const QTemporaryDir settings;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetWindowState);
    return RUN_ALL_TESTS();
}
