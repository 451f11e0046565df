#pragma once
// Whether another program changed a document's file since this program last read or wrote it.
// The file's content is compared, by its SHA-256 digest, rather than its modification time and
// size: a rewrite within the time stamp's resolution or of the same size is caught, and a file
// merely touched or copied back with the same bytes counts as unchanged. The cost is reading the
// file once more before it is overwritten.

#include <QByteArray>
#include <QString>

namespace orlenz {

// The digest of a file's content.
QByteArray contentDigest(const QByteArray& bytes);

enum class FileChange {
    none,    // the file holds what it held
    changed, // its content differs, or it can no longer be read
    removed, // no file is at the path any more
};

// What happened to the file at `path` since it held the content of `digest`.
FileChange fileChangeSince(const QString& path, const QByteArray& digest);

} // namespace orlenz
