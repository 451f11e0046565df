#include "document/safeSave.h"

#include <QSaveFile>

#include <cerrno>
#include <streambuf>
#include <unistd.h>
#include <vector>

namespace orlenz {

namespace {

// Asks the file system to put the bytes on the disk; one that cannot (a pipe, some virtual file
// systems) is taken at its word that the bytes are written.
bool syncToDisk(QSaveFile& file) {
    const int descriptor = file.handle();
    if (descriptor < 0)
        return true;
    return ::fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS;
}

// A std::ostream buffer in front of a QIODevice. A write the device does not take whole puts
// the stream in a failed state.
class DeviceStreamBuffer : public std::streambuf {
public:
    explicit DeviceStreamBuffer(QIODevice& device) : device_(device), buffer_(64 * 1024) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const qint64 pending = pptr() - pbase();
        const bool written = pending == 0 || device_.write(pbase(), pending) == pending;
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return written;
    }

    QIODevice& device_;
    std::vector<char> buffer_;
};

} // namespace

bool saveFileSafely(const QString& path, const std::function<bool(QIODevice& device)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool written =
        write(file) && file.flush() && file.error() == QFileDevice::NoError && syncToDisk(file);
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool saveFileSafely(const QString& path, const QByteArray& bytes) {
    return saveFileSafely(path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

bool saveStreamSafely(const QString& path, const std::function<void(std::ostream& out)>& write) {
    return saveFileSafely(path, [&write](QIODevice& device) {
        DeviceStreamBuffer buffer(device);
        std::ostream out(&buffer);
        write(out);
        out.flush();
        return static_cast<bool>(out);
    });
}

} // namespace orlenz
