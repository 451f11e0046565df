#include "updates/versionCheck.h"

#include <QString>
#include <QVector>

#include <cstdlib>
#include <iostream>

namespace orlenz {
namespace {

constexpr int versionLength = 5;
constexpr int remarkStart = 6;

// `text` from code point `start` on, at most `length` code points (all when negative).
std::string codePoints(const QVector<uint>& text, int start, int length) {
    const QVector<uint> part = text.mid(start, length);
    return QString::fromUcs4(part.data(), part.size()).toStdString();
}

// Reads a 200 answer: the version is the body's first five characters, the remark everything
// after the sixth. std::string compares by unsigned code units, which for UTF-8 is the order of
// the characters' codes, a text that begins the other being the smaller.
VersionCheck compareWithBody(const std::string& localVersion, const std::string& body) {
    const QVector<uint> text = QString::fromUtf8(body.data(), static_cast<int>(body.size())).toUcs4();
    const std::string published = codePoints(text, 0, versionLength);
    const std::string remark = codePoints(text, remarkStart, -1);
    if (localVersion == published) {
        return {UpdateStatus::upToDate, published};
    }
    if (localVersion > published) {
        return {UpdateStatus::future, published};
    }
    if (remark.find("important") != std::string::npos) {
        return {UpdateStatus::importantUpdate, published};
    }
    return {UpdateStatus::newVersion, published};
}

UpdateStatus reportFailure(const HttpAnswer& answer) {
    switch (answer.failure) {
    case HttpFailure::connectTimeout:
        std::cout << "Timeout error: " << answer.error << std::endl;
        return UpdateStatus::timeout;
    case HttpFailure::connection:
        std::cout << "Connection error: " << answer.error << std::endl;
        return UpdateStatus::connectionError;
    default:
        std::cout << "Unknown error (libcurl code " << answer.curlCode << "): " << answer.error << std::endl;
        return UpdateStatus::unknownError;
    }
}

} // namespace

std::string versionUrl() {
    const char* fromEnvironment = std::getenv("ORLENZ_VERSION_URL");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
        return fromEnvironment;
    }
    return ORLENZ_DEFAULT_VERSION_URL;
}

VersionCheck checkupdates(const std::string& localVersion) {
    return checkupdates(localVersion, versionUrl());
}

VersionCheck checkupdates(const std::string& localVersion, const std::string& url,
                          const HttpTimeouts& timeouts) {
    const HttpAnswer answer = httpGet(url, timeouts);
    if (answer.failure != HttpFailure::none) {
        return {reportFailure(answer), {}};
    }
    switch (answer.status) {
    case 200:
        return compareWithBody(localVersion, answer.body);
    case 404:
        return {UpdateStatus::notFound, {}};
    default:
        return {UpdateStatus::unknownError, {}};
    }
}

} // namespace orlenz
