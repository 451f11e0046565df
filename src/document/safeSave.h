#pragma once
// Creating or replacing a file so that it is either written whole or left as it was. The bytes
// go to a temporary file beside it; every one of them is checked, including those still in the
// write buffer (a full disk often shows only when the buffer is flushed, and QSaveFile::commit
// does not pass that failure on); only a complete file takes the place of the old one.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <ostream>

namespace orlenz {

// Writes through `write`, which returns false when it could not write everything. True when the
// file at `path` now holds all of it; false leaves the old file (or no file) as it was.
bool saveFileSafely(const QString& path, const std::function<bool(QIODevice& device)>& write);

// The same for a file whose content is `bytes`.
bool saveFileSafely(const QString& path, const QByteArray& bytes);

// The same for writers that take a std::ostream.
bool saveStreamSafely(const QString& path, const std::function<void(std::ostream& out)>& write);

} // namespace orlenz
