#pragma once
// Small stand-ins for a web site, all on 127.0.0.1 and an ephemeral port, for the version check's
// tests.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orlenz::testing {

// What the server does with one request.
struct Reply {
    enum Kind {
        answer,  // send `response` and close
        silence, // keep the connection open and never answer
        reset,   // drop the connection with a TCP reset
        drip,    // answer 200 with a body of one byte of `response` every half second
        endless, // answer 200 with a body of `response` over and over, as fast as it goes
    };
    Kind kind = answer;
    std::string response; // the whole HTTP response for `answer`; the body's bytes for the others
    std::chrono::milliseconds delay{0}; // how long the server waits before it replies
    // When set, the server waits until it holds true (or the server stops) before it replies.
    const std::atomic<bool>* release = nullptr;
};

// A drip or endless body ends (the server closes the connection) after this long: far longer
// than any time-out of the checks under test, so that a body that ended means a time-out failed.
inline constexpr std::chrono::seconds longestStream{45};

// A raw HTTP/1.1 response with the given status line, extra header lines and body.
std::string httpResponse(const std::string& statusLine, const std::string& body,
                         const std::string& extraHeaders = {});

// Serves each connection on a thread of its own until it is destroyed.
class LoopbackServer {
public:
    using Responder = std::function<Reply(const std::string& path)>;

    explicit LoopbackServer(Responder respond);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const;
    // The request lines received so far ("GET /version HTTP/1.1").
    std::vector<std::string> requestLines() const;

private:
    void serve();
    void handle(int connection);
    // Sends a 200 head without a length, then `piece` again and again with `pause` between,
    // until the client goes, the server stops or longestStream has passed.
    void stream(int connection, const std::string& piece, std::chrono::milliseconds pause);

    Responder respond_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_; // guards the two lists below
    std::vector<int> silentConnections_;
    std::vector<std::string> requestLines_;
    std::vector<std::thread> handlers_; // touched by the serving thread only
    std::thread thread_;
};

// A listening port whose queue of connections is full, so that a new connection is never made:
// the kernel drops its handshake and the client waits until its connect time-out.
class FullBacklogPort {
public:
    FullBacklogPort();
    ~FullBacklogPort();
    FullBacklogPort(const FullBacklogPort&) = delete;
    FullBacklogPort& operator=(const FullBacklogPort&) = delete;

    std::string url(const std::string& path) const;

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> waiting_;
};

// A loopback port on which nothing listens (one that was just bound and released).
int closedPort();

} // namespace orlenz::testing
