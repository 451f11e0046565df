/*
 * Acts out web sites, well-behaved and failing ones, over plain sockets on 127.0.0.1. A
 * LoopbackServer listens as soon as it is built; its serving thread polls for connections and
 * gives each to a handler thread, which reads the request head, records the first line, asks the
 * responder for a Reply and carries it out. The threads share stopping_ and, under mutex_, the
 * recorded lines and the silent sockets. Destruction sets stopping_, then joins the serving thread
 * before the handlers. FullBacklogPort and closedPort need no thread, since the kernel itself
 * produces their effect.
 */
#include "loopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace orlenz::testing {
namespace {

// Binds a TCP socket to 127.0.0.1 on an ephemeral port and returns it with its port.
int bindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free one; getsockname has to come
    // after bind to learn which.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback socket");
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string loopbackUrl(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

bool readable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    // Also true when the client has hung up, which poll reports as an event; the recv that follows
    // then returns 0 or less.
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// Reads the request head; empty when the client sends none within a few seconds.
std::string readRequestHead(int connection) {
    std::string head;
    char buffer[1024];
    // A head may come in several pieces, so the search runs over all that has arrived. The 3000 ms
    // apply to each wait, and a head cut short is returned as far as it came.
    while (head.find("\r\n\r\n") == std::string::npos && readable(connection, 3000)) {
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        head.append(buffer, static_cast<size_t>(count));
    }
    return head;
}

bool sendAll(int connection, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL a client that has gone would raise SIGPIPE and end the test
        // program; this way it is only a false result.
        const ssize_t count = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

void closeWithReset(int connection) {
    // Lingering switched on with a time of 0 makes close send a reset instead of the ordinary end
    // of a connection.
    const linger abort{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(connection);
}

} // namespace

std::string httpResponse(const std::string& statusLine, const std::string& body,
                         const std::string& extraHeaders) {
    // Each line in extraHeaders must bring its own "\r\n", because the one added after them forms
    // the blank line that ends the head.
    return "HTTP/1.1 " + statusLine +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

LoopbackServer::LoopbackServer(Responder respond) : respond_(std::move(respond)) {
    listener_ = bindLoopback(port_);
    if (::listen(listener_, 16) != 0) {
        throw std::runtime_error("cannot listen on a loopback socket");
    }
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    // Only the serving thread adds to handlers_, so the list can be walked without a lock once
    // that thread has ended.
    thread_.join();
    for (std::thread& handler : handlers_) {
        handler.join();
    }
    for (const int connection : silentConnections_) {
        ::close(connection);
    }
    ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return loopbackUrl(port_, path);
}

std::vector<std::string> LoopbackServer::requestLines() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requestLines_;
}

void LoopbackServer::serve() {
    while (!stopping_) {
        // A blocking accept would never see stopping_; with this poll the loop looks at it about
        // every 20 ms.
        if (!readable(listener_, 20)) {
            continue;
        }
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection >= 0) {
            handlers_.emplace_back([this, connection] { handle(connection); });
        }
    }
}

void LoopbackServer::handle(int connection) {
    const std::string head = readRequestHead(connection);
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    {
        // Recorded before the reply, so a client that has its answer finds its line in the list.
        // The lock ends before respond_ runs.
        const std::lock_guard<std::mutex> lock(mutex_);
        requestLines_.push_back(requestLine);
    }
    // In "GET /version HTTP/1.1" the blanks are at 3 and 12, so the path starts at 4 and is 8
    // long. An empty line gives npos + 1 = 0 and an empty path.
    const size_t pathStart = requestLine.find(' ') + 1;
    const Reply reply = respond_(requestLine.substr(pathStart, requestLine.find(' ', pathStart) - pathStart));
    const auto replyAt = std::chrono::steady_clock::now() + reply.delay;
    const auto held = [&reply] { return reply.release != nullptr && !reply.release->load(); };
    while (!stopping_ && (std::chrono::steady_clock::now() < replyAt || held())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    switch (reply.kind) {
    case Reply::answer:
        sendAll(connection, reply.response);
        ::close(connection);
        break;
    case Reply::silence: {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Left open for the destructor to close; a close here would reach the client as an end of
        // the connection, not as silence.
        silentConnections_.push_back(connection);
        break;
    }
    case Reply::reset:
        closeWithReset(connection);
        break;
    case Reply::drip:
        stream(connection, reply.response.substr(0, 1), std::chrono::milliseconds(500));
        break;
    case Reply::endless:
        stream(connection, reply.response, std::chrono::milliseconds(0));
        break;
    }
}

void LoopbackServer::stream(int connection, const std::string& piece, std::chrono::milliseconds pause) {
    bool open =
        sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    const auto end = std::chrono::steady_clock::now() + longestStream;
    while (open && !stopping_ && std::chrono::steady_clock::now() < end) {
        open = sendAll(connection, piece);
        std::this_thread::sleep_for(pause);
    }
    ::close(connection);
}

FullBacklogPort::FullBacklogPort() {
    listener_ = bindLoopback(port_);
    // A backlog of 0 leaves room for a single waiting connection; the further ones make sure
    // that the queue stays full.
    if (::listen(listener_, 0) != 0) {
        throw std::runtime_error("cannot listen on a loopback socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, since connect would otherwise wait here for a handshake that the full
        // queue holds up.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        waiting_.push_back(fd);
    }
    // Give the first handshake time to complete so that the queue is full from now on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

FullBacklogPort::~FullBacklogPort() {
    for (const int fd : waiting_) {
        ::close(fd);
    }
    ::close(listener_);
}

std::string FullBacklogPort::url(const std::string& path) const {
    return loopbackUrl(port_, path);
}

// Ask for the port just before using it, as nothing keeps it reserved after the close.
int closedPort() {
    int port = 0;
    ::close(bindLoopback(port));
    return port;
}

} // namespace orlenz::testing
