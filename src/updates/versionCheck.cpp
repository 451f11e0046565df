#include "updates/versionCheck.h"

#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {
namespace {

constexpr int versionLength = 5;
constexpr int remarkStart = 6;

// `text` from code point `start` on, at most `length` code points (all when negative).
std::string codePoints(const QVector<uint>& text, int start, int length) {
    const QVector<uint> part = text.mid(start, length);
    return QString::fromUcs4(part.data(), part.size()).toStdString();
}

// The numbers of a dotted version ("10.0.1"), each as its digits without leading zeros, so that
// numbers of any length compare; no value for any other text.
std::optional<std::vector<std::string>> dottedNumbers(const std::string& text) {
    const std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
    std::vector<std::string> numbers(1);
    for (const char c : trimmed) {
        if (c == '.')
            numbers.emplace_back();
        else if (c >= '0' && c <= '9')
            numbers.back() += c;
        else
            return std::nullopt;
    }
    for (std::string& number : numbers) {
        if (number.empty())
            return std::nullopt;
        number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    }
    return numbers;
}

int compareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Reads a 200 answer: the version is the body's first five characters, the remark everything
// after the sixth.
VersionCheck compareWithBody(const std::string& localVersion, const std::string& body) {
    const QVector<uint> text = QString::fromUtf8(body.data(), static_cast<int>(body.size())).toUcs4();
    const std::string published = codePoints(text, 0, versionLength);
    const std::string remark = codePoints(text, remarkStart, -1);
    const int order = compareVersions(localVersion, published);
    if (order == 0) {
        return {UpdateStatus::upToDate, published, {}};
    }
    if (order > 0) {
        return {UpdateStatus::future, published, {}};
    }
    if (remark.find("important") != std::string::npos) {
        return {UpdateStatus::importantUpdate, published, {}};
    }
    return {UpdateStatus::newVersion, published, {}};
}

VersionCheck failedCheck(const HttpAnswer& answer) {
    switch (answer.failure) {
    case HttpFailure::connectTimeout:
        return {UpdateStatus::timeout, {}, "Timeout error: " + answer.error};
    case HttpFailure::connection:
        return {UpdateStatus::connectionError, {}, "Connection error: " + answer.error};
    default:
        return {UpdateStatus::unknownError,
                {},
                "Unknown error (libcurl code " + std::to_string(answer.curlCode) + "): " + answer.error};
    }
}

} // namespace

int compareVersions(const std::string& a, const std::string& b) {
    const auto numbersA = dottedNumbers(a);
    const auto numbersB = dottedNumbers(b);
    // std::string compares by unsigned code units, which for UTF-8 is the order of the
    // characters' codes.
    if (!numbersA || !numbersB)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    const std::size_t count = std::max(numbersA->size(), numbersB->size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& x = i < numbersA->size() ? (*numbersA)[i] : "0";
        const std::string& y = i < numbersB->size() ? (*numbersB)[i] : "0";
        if (const int order = compareNumbers(x, y))
            return order;
    }
    return 0;
}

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
                          const HttpTimeouts& timeouts, const std::atomic<bool>* stop) {
    const HttpAnswer answer = httpGet(url, timeouts, stop);
    if (answer.failure != HttpFailure::none) {
        return failedCheck(answer);
    }
    switch (answer.status) {
    case 200:
        return compareWithBody(localVersion, answer.body);
    case 404:
        return {UpdateStatus::notFound, {}, {}};
    default:
        return {UpdateStatus::unknownError, {}, {}};
    }
}

} // namespace orlenz
