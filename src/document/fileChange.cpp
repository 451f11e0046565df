/*
 * Hashes file contents with SHA-256 to tell whether a file still holds what a stored digest
 * describes.
 */
#include "document/fileChange.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace orlenz {

QByteArray contentDigest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

FileChange fileChangeSince(const QString& path, const QByteArray& digest) {
    if (!QFileInfo::exists(path))
        return FileChange::removed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileChange::changed;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file is hashed as a stream, and a read error counts as changed, since a partial digest
    // proves nothing.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return FileChange::changed;
    return hash.result() == digest ? FileChange::none : FileChange::changed;
}

} // namespace orlenz
