#pragma once
// The cavity files the user opened or saved last, newest first. The list is kept in the user's
// settings of the organisation "Orlenz", so that the File menu offers it in the next session too.

#include <QString>
#include <QStringList>

namespace orlenz {

class RecentFiles {
public:
    static constexpr int maximum = 8;

    QStringList paths() const;
    // Puts `path` first; an older mention of it goes, and so does the oldest beyond `maximum`.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();

private:
    static void store(const QStringList& paths);
};

} // namespace orlenz
