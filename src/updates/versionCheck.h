#pragma once
// The start-up version check: fetches the version published on the project's web site and
// compares it with the program's own.

#include "updates/httpGet.h"

#include <optional>
#include <string>

namespace orlenz {

// Result of the version check. Values outside the named ones are never produced by the check,
// but any value can be reported (see updateMessage).
enum class UpdateStatus : int {
    importantUpdate = 0,   // a newer version is published and its remark says "important"
    newVersion = 1,        // a newer version is published
    unknownError = 2,      // a failure of none of the kinds below
    notAVersion = 3,       // the site answered 200 with something other than a dotted version
    answerTimeout = 4,     // the site sent no data for the read time-out, or not all by the deadline
    answerTooLong = 5,     // the answer is longer than httpBodyLimit
    httpError = 6,         // the site answered with an HTTP status other than 200 and 404
    badAddress = 7,        // the address is malformed or not http or https
    upToDate = 200,        // the published version equals the local one
    connectionError = 400, // host not found, connection refused, reset or dropped
    notFound = 404,        // the site answered 404
    timeout = 408,         // no connection within the connect time-out
    future = 1000,         // the local version is greater than the published one
};

struct VersionCheck {
    UpdateStatus status = UpdateStatus::unknownError;
    // What the site published, when it answered 200: the version for the comparing statuses, the
    // answer's first line for notAVersion (as received: it may hold any bytes); empty otherwise.
    std::string publishedVersion;
    long httpStatus = 0; // the site's HTTP status, when it answered
    // libcurl's description of a request that failed; empty when the site answered.
    std::string detail;
    // The console line of a request that failed: its kind and libcurl's message ("Timeout error:
    // ..."); empty when the site answered.
    std::string failure;
};

// A version is at most this many characters.
inline constexpr std::size_t longestVersion = 40;

// Whether `text` is a dotted version: one or more decimal numbers joined by single dots ("5.0",
// "10.0.1"), nothing around them, at most longestVersion characters.
bool isDottedVersion(const std::string& text);

// Compares two dotted versions number by number, every number, a missing number counting as 0
// ("5.0" equals "5.0.0"; "10.0" is newer than "9.9.9"): negative, 0 or positive as `a` is older
// than, the same as or newer than `b`. No value when either is not a dotted version.
std::optional<int> compareVersions(const std::string& a, const std::string& b);

// The address of the published version text: the environment variable ORLENZ_VERSION_URL when
// it is set and not empty, otherwise the address built into the program.
std::string versionUrl();

// Fetches the published version from versionUrl() with time-outs of 5 seconds for the connection
// and for each wait for data, and of 10 seconds for the whole check.
VersionCheck checkupdates(const std::string& localVersion);

// Fetches the published version from `url`. The answer is text: the published version is its
// first word (blanks and line ends before it skipped), and the remark everything after the blank
// or line end that ends it. A failure becomes its status and its console line. Setting `*stop`
// from another thread ends the check within about a second (see httpGet).
VersionCheck checkupdates(const std::string& localVersion, const std::string& url,
                          const HttpTimeouts& timeouts = {}, const std::atomic<bool>* stop = nullptr);

} // namespace orlenz
