#pragma once
// A small file system of a test's own, to fill up: a tmpfs mounted on a fresh temporary folder.
// Mounting needs root (as CI runs); elsewhere problem() says why there is none, and the test
// skips with that message.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace orlenz {

class FullFileSystem {
public:
    // A tmpfs of `size` (as mount takes it: "64k").
    explicit FullFileSystem(const std::string& size = "64k") {
        if (!folder_.isValid()) {
            problem_ = "no temporary folder to mount on";
            return;
        }
        if (::geteuid() != 0) {
            problem_ = "mounting a tmpfs to fill up needs root";
            return;
        }
        const std::string options = "size=" + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options.c_str()) !=
            0) {
            problem_ = std::string("could not mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullFileSystem() {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    // Why there is no file system to fill; empty when there is one.
    const std::string& problem() const { return problem_; }

    QString filePath(const QString& name) const { return folder_.filePath(name); }

    // Writes a filler file until not one more byte fits.
    void fill() const {
        const int descriptor =
            ::open(QFile::encodeName(filePath(filler)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (descriptor < 0)
            return;
        const std::vector<char> block(4096, 'x');
        while (::write(descriptor, block.data(), block.size()) > 0) {
        }
        while (::write(descriptor, block.data(), 1) > 0) {
        }
        ::close(descriptor);
    }

    // Gives the room back.
    void empty() const { QFile::remove(filePath(filler)); }

    // The files in the folder other than the filler: what a failed save must not leave behind.
    QStringList files() const {
        QStringList names = QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(filler);
        return names;
    }

private:
    inline static const QString filler = QStringLiteral("filler");
    QTemporaryDir folder_;
    bool mounted_ = false;
    std::string problem_;
};

// The whole content of a file; empty when it cannot be read.
inline QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or replaces a file with `bytes` directly, for the file a test saves over.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace orlenz
