/*
 * Builds the suggested path of an export from the document's path, or from a fallback folder when
 * there is none.
 */
#include "document/exportPath.h"

#include <QDir>
#include <QFileInfo>

namespace orlenz {

QString exportPath(const QString& documentPath, const QString& what, const QString& suffix,
                   const QString& fallbackFolder) {
    const QString name = QStringLiteral("%1-%2.%3");
    if (documentPath.isEmpty())
        return QDir(fallbackFolder).filePath(name.arg(QStringLiteral("cavity"), what, suffix));
    const QFileInfo document(documentPath);
    // completeBaseName drops only the last suffix: "a.b.oz" gives "a.b".
    return document.dir().filePath(name.arg(document.completeBaseName(), what, suffix));
}

} // namespace orlenz
