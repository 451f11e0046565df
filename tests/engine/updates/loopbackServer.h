#pragma once
// Small stand-ins for a web site, all on 127.0.0.1 and an ephemeral port, for the version check's
// tests.

#include <atomic>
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
    };
    Kind kind = answer;
    std::string response; // the whole HTTP response for `answer`
};

// A raw HTTP/1.1 response with the given status line, extra header lines and body.
std::string httpResponse(const std::string& statusLine, const std::string& body,
                         const std::string& extraHeaders = {});

// Serves one connection at a time on a thread of its own until it is destroyed.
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

    Responder respond_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<int> silentConnections_;
    mutable std::mutex requestsMutex_;
    std::vector<std::string> requestLines_;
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
