#pragma once
// A plain HTTP(S) GET over libcurl that tells a connect time-out from other connection
// failures and from every other failure.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace orlenz {

struct HttpTimeouts {
    // Longest wait for the connection (name look-up, TCP and TLS handshakes).
    std::chrono::seconds connect{5};
    // Longest wait without any data once the connection stands.
    std::chrono::seconds read{5};
    // Longest the whole request may take, redirects and a body that trickles in included.
    std::chrono::seconds total{10};
};

// The most body bytes a request reads; a longer body ends it as a failure of kind `other`.
inline constexpr std::size_t httpBodyLimit = 64 * 1024;

enum class HttpFailure {
    none,           // an answer arrived; `status` and `body` hold it
    connectTimeout, // no connection within the connect time-out (and before the total one)
    connection,     // the host was not found, or the connection was refused, reset or dropped
    readTimeout,    // no data for the read time-out once the connection stood
    deadline,       // the whole request took longer than the total time-out
    tooLong,        // the body is longer than httpBodyLimit
    badAddress,     // the address is malformed or not http or https
    stopped,        // the caller asked the request to stop
    other,          // anything else, too many redirects included
};

struct HttpAnswer {
    HttpFailure failure = HttpFailure::other;
    long status = 0;   // HTTP status of the last answer (after redirects)
    std::string body;  // the body bytes as received
    std::string error; // libcurl's description of a failure
    int curlCode = 0;  // libcurl's code for a failure
};

// GET `url`, following up to 30 redirects over http and https only, with certificates
// verified and no request headers beyond libcurl's own. Setting `*stop` from another thread ends
// the request within about a second, as a failure of kind `stopped`.
HttpAnswer httpGet(const std::string& url, const HttpTimeouts& timeouts,
                   const std::atomic<bool>* stop = nullptr);

} // namespace orlenz
