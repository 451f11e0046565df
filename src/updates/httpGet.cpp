#include "updates/httpGet.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace orlenz {
namespace {

// What the callbacks collect during one transfer.
struct Transfer {
    std::string body;
    bool overLimit = false; // more body bytes came than httpBodyLimit
    // Connections made ready for a request, one per request sent (the first and each redirect).
    long requestsSent = 0;
};

// Taking fewer bytes than were handed over ends the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* transfer) {
    std::string& body = static_cast<Transfer*>(transfer)->body;
    if (body.size() + size * count > httpBodyLimit) {
        static_cast<Transfer*>(transfer)->overLimit = true;
        return 0;
    }
    body.append(data, size * count);
    return size * count;
}

// libcurl asks at least once a second, also while it waits for a connection or for data; a
// non-zero answer ends the transfer.
int stopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

int countRequest(void* transfer, char*, char*, int, int) {
    ++static_cast<Transfer*>(transfer)->requestsSent;
    return CURL_PREREQFUNC_OK;
}

// How the transfer ended: `stillConnecting` when no request had been sent on the last connection,
// `pastDeadline` when it ran for the whole total time-out.
HttpFailure failureOf(CURLcode code, bool stillConnecting, bool pastDeadline, bool overLimit) {
    switch (code) {
    case CURLE_OK:
        return HttpFailure::none;
    case CURLE_OPERATION_TIMEDOUT:
        if (pastDeadline)
            return HttpFailure::deadline;
        return stillConnecting ? HttpFailure::connectTimeout : HttpFailure::readTimeout;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpFailure::tooLong;
    case CURLE_WRITE_ERROR:
        return overLimit ? HttpFailure::tooLong : HttpFailure::other;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpFailure::badAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return HttpFailure::connection;
    default:
        return HttpFailure::other;
    }
}

void setOptions(CURL* curl, const std::string& url, const HttpTimeouts& timeouts) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeouts.total.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(httpBodyLimit));
    // Less than one byte per second over the read time-out ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.read.count()));
}

} // namespace

HttpAnswer httpGet(const std::string& url, const HttpTimeouts& timeouts, const std::atomic<bool>* stop) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return {HttpFailure::other, 0, {}, "libcurl could not start a transfer", CURLE_FAILED_INIT};
    }
    Transfer transfer;
    char error[CURL_ERROR_SIZE] = "";
    setOptions(curl.get(), url, timeouts);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_PREREQFUNCTION, countRequest);
    curl_easy_setopt(curl.get(), CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    if (stop != nullptr) {
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, stopRequested);
        // libcurl only hands the pointer back to stopRequested, which reads through it.
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
    }

    const CURLcode code = curl_easy_perform(curl.get());

    // Each redirect followed starts one more request; a request not yet sent means that
    // the transfer stopped while connecting.
    long redirects = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_COUNT, &redirects);
    curl_off_t elapsedUs = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_TOTAL_TIME_T, &elapsedUs);
    // (libcurl's own clock, with a tenth of a second for its rounding.)
    const bool pastDeadline =
        elapsedUs + 100000 >= std::chrono::duration_cast<std::chrono::microseconds>(timeouts.total).count();
    HttpAnswer answer;
    const bool stopAsked = stop != nullptr && stop->load();
    answer.failure =
        code == CURLE_ABORTED_BY_CALLBACK && stopAsked
            ? HttpFailure::stopped
            : failureOf(code, transfer.requestsSent <= redirects, pastDeadline, transfer.overLimit);
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(transfer.body);
    answer.error = error[0] != '\0' ? error : curl_easy_strerror(code);
    answer.curlCode = code;
    return answer;
}

} // namespace orlenz
