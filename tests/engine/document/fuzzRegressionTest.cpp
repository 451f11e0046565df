#include "../../fuzz/cavityDocumentProperties.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orlenz {
namespace {

// Every seed of the fuzz target and every input it ever found at fault.
TEST(CavityDocumentFuzzCases, PropertiesHold) {
    int checked = 0;
    for (const char* folder : {"seeds", "regressions"}) {
        const QDir dir(QStringLiteral(ORLENZ_FIXTURES "/cavity-fuzz/") + folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_TRUE(cavityDocumentPropertiesHold(file.readAll())) << folder << "/" << name.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "the seed corpus is missing";
}

} // namespace
} // namespace orlenz
