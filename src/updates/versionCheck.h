#pragma once
// The start-up version check: fetches the version published on the project's web site and
// compares it with the program's own.

#include "updates/httpGet.h"

#include <string>

namespace orlenz {

// Result of the version check. Values outside the named ones are never produced by the check,
// but any value can be reported (see updateMessage).
enum class UpdateStatus : int {
    importantUpdate = 0,   // a newer version is published and its remark says "important"
    newVersion = 1,        // a newer (or just different) version is published
    unknownError = 2,      // an HTTP status other than 200 and 404, or any other failure
    upToDate = 200,        // the published version equals the local one
    connectionError = 400, // host not found, connection refused, reset or dropped
    notFound = 404,        // the site answered 404
    timeout = 408,         // no connection within the connect time-out
    future = 1000,         // the local version is greater than the published one
};

struct VersionCheck {
    UpdateStatus status = UpdateStatus::unknownError;
    // Characters 1 to 5 of the published text; empty unless the site answered 200.
    std::string publishedVersion;
    // The console line of a request that failed: its kind and libcurl's message ("Timeout error:
    // ..."); empty when the site answered.
    std::string failure;
};

// Compares two version texts: dotted numbers ("5.0", "10.0.1") number by number, a missing
// number counting as 0, blanks and line ends around them ignored; any other texts by their
// characters' codes, a text that begins the other being the smaller. Negative, 0 or positive as
// `a` is older than, the same as or newer than `b`.
int compareVersions(const std::string& a, const std::string& b);

// The address of the published version text: the environment variable ORLENZ_VERSION_URL when
// it is set and not empty, otherwise the address built into the program.
std::string versionUrl();

// Fetches the published version from versionUrl() with time-outs of 5 seconds for the connection
// and for each wait for data, and of 10 seconds for the whole check.
VersionCheck checkupdates(const std::string& localVersion);

// Fetches the published version from `url`. A failure becomes its status and its console line.
// Setting `*stop` from another thread ends the check within about a second (see httpGet).
VersionCheck checkupdates(const std::string& localVersion, const std::string& url,
                          const HttpTimeouts& timeouts = {}, const std::atomic<bool>* stop = nullptr);

} // namespace orlenz
