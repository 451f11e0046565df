/*
 * Fetches the published version text and sorts the result into an UpdateStatus. checkupdates sends
 * a failed request to failedCheck, which maps the kind of failure, and a 200 answer to
 * compareWithBody, which splits the body into version and remark and compares the version with the
 * local one. Versions stay digit strings throughout and must pass isDottedVersion before they are
 * split into numbers. No state is kept between checks.
 */
#include "updates/versionCheck.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace orlenz {
namespace {

// The most bytes of an answer that is not a version kept to show what it was.
constexpr std::size_t keptAnswerBytes = 120;

// Takes any byte of an answer, whereas std::isspace is undefined for the negative values a char
// above 0x7F can have.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The numbers of a dotted version, each as its digits without leading zeros, so that numbers of
// any length compare.
std::vector<std::string> versionNumbers(const std::string& version) {
    std::vector<std::string> numbers(1);
    for (const char c : version) {
        if (c == '.')
            numbers.emplace_back();
        else
            numbers.back() += c;
    }
    // An all-zero number keeps its last digit: "007" becomes "7", and "000", where the search
    // finds nothing, becomes "0".
    for (std::string& number : numbers)
        number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    return numbers;
}

// Needs numbers without leading zeros: the one with more digits is then the larger ("10" over
// "9"), and at equal length the text order is the numeric order. Nothing is converted, so nothing
// can overflow.
int compareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The answer's first word and what follows the blank that ends it.
struct PublishedText {
    std::string version;
    std::string remark;
};

// "5.1 important" gives "5.1" and "important". A body that is empty or all blanks gives two empty
// strings, which compareWithBody reports as notAVersion.
PublishedText publishedText(const std::string& body) {
    const auto start = std::find_if_not(body.begin(), body.end(), isBlank);
    const auto end = std::find_if(start, body.end(), isBlank);
    // The test for the end keeps `end + 1` from stepping past the body when no blank follows the
    // version.
    return {std::string(start, end), end == body.end() ? std::string() : std::string(end + 1, body.end())};
}

// What an answer that is not a version begins with: its first line, blanks before it skipped.
std::string answerBeginning(const std::string& body) {
    const auto start = std::find_if_not(body.begin(), body.end(), isBlank);
    const auto lineEnd = std::find_if(start, body.end(), [](char c) { return c == '\r' || c == '\n'; });
    // The limit counts bytes, so the cut may fall inside a multi-byte UTF-8 character.
    return std::string(start, start + std::min<std::ptrdiff_t>(lineEnd - start, keptAnswerBytes));
}

// Called for status 200 alone, hence the fixed 200 in the results.
VersionCheck compareWithBody(const std::string& localVersion, const std::string& body) {
    const PublishedText published = publishedText(body);
    if (!isDottedVersion(published.version))
        return {UpdateStatus::notAVersion, answerBeginning(body), 200, {}, {}};
    // The published version has already passed the same test, so a missing order can only come
    // from the local version.
    const std::optional<int> order = compareVersions(localVersion, published.version);
    if (!order)
        return {UpdateStatus::unknownError, {}, 200, "the program's own version is not a dotted version", {}};
    if (*order == 0)
        return {UpdateStatus::upToDate, published.version, 200, {}, {}};
    if (*order > 0)
        return {UpdateStatus::future, published.version, 200, {}, {}};
    // Looked at only once the published version is known to be newer. The search is case-sensitive
    // and matches anywhere in the remark.
    if (published.remark.find("important") != std::string::npos)
        return {UpdateStatus::importantUpdate, published.version, 200, {}, {}};
    return {UpdateStatus::newVersion, published.version, 200, {}, {}};
}

VersionCheck failedCheck(const HttpAnswer& answer) {
    const auto failed = [&answer](UpdateStatus status, const std::string& kind) {
        // The HTTP status can be set even for a failure, for example when the body passes the
        // limit after the headers have arrived.
        return VersionCheck{status, {}, answer.status, answer.error, kind + ": " + answer.error};
    };
    switch (answer.failure) {
    case HttpFailure::connectTimeout:
        return failed(UpdateStatus::timeout, "Timeout error");
    case HttpFailure::connection:
        return failed(UpdateStatus::connectionError, "Connection error");
    case HttpFailure::readTimeout:
        return failed(UpdateStatus::answerTimeout, "Read timeout");
    case HttpFailure::deadline:
        return failed(UpdateStatus::answerTimeout, "Deadline passed");
    case HttpFailure::tooLong:
        return failed(UpdateStatus::answerTooLong, "Answer too long");
    case HttpFailure::badAddress:
        return failed(UpdateStatus::badAddress, "Address error");
    // checkupdates keeps `none` away from here. A stopped request has no status of its own and
    // ends as unknownError.
    case HttpFailure::none:
    case HttpFailure::stopped:
    case HttpFailure::other:
        break;
    }
    return failed(UpdateStatus::unknownError,
                  "Unknown error (libcurl code " + std::to_string(answer.curlCode) + ")");
}

} // namespace

bool isDottedVersion(const std::string& text) {
    if (text.empty() || text.size() > longestVersion || text.front() == '.' || text.back() == '.')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        // `text[i - 1]` is read only when `c` is a dot, and the first character is known not to be
        // one, so `i` is at least 1 there.
        if (!digit && !(c == '.' && text[i - 1] != '.'))
            return false;
    }
    return true;
}

std::optional<int> compareVersions(const std::string& a, const std::string& b) {
    if (!isDottedVersion(a) || !isDottedVersion(b))
        return std::nullopt;
    const std::vector<std::string> numbersA = versionNumbers(a);
    const std::vector<std::string> numbersB = versionNumbers(b);
    const std::size_t count = std::max(numbersA.size(), numbersB.size());
    // Stands in for the numbers the shorter version lacks: "5.0.1" against "5.0" compares 1 with 0
    // in the third place and gives 1.
    const std::string zero = "0";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& x = i < numbersA.size() ? numbersA[i] : zero;
        const std::string& y = i < numbersB.size() ? numbersB[i] : zero;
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
    // Must come before the status is examined, since a request that broke off can still carry a
    // status of 200 with an incomplete body.
    if (answer.failure != HttpFailure::none) {
        return failedCheck(answer);
    }
    switch (answer.status) {
    case 200:
        return compareWithBody(localVersion, answer.body);
    case 404:
        return {UpdateStatus::notFound, {}, 404, {}, {}};
    default:
        return {UpdateStatus::httpError, {}, answer.status, {}, {}};
    }
}

} // namespace orlenz
