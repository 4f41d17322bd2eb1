#pragma once
// Test servers on 127.0.0.1, on a port the system picks: an HTTP server for
// well-formed answers, and a raw TCP server for the faults that a well-behaved
// server cannot produce (garbage, a cut body, a reset, silence).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pelorin::test {

class HttpServer {
  public:
    HttpServer() = default;
    ~HttpServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    httplib::Server& Http() { return server_; }

    // Call after the routes are set.
    void Start() {
        server_.set_tcp_nodelay(true);  // else headers and body wait on a delayed ACK
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(std::string_view path) const {
        return "http://" + HostPort() + std::string(path);
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class RawServer {
  public:
    // Runs for each connection once its request head has arrived, with the
    // request line; the connection is closed when it returns.
    using Handler = std::function<void(RawServer&, int fd, const std::string& request)>;

    explicit RawServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_, 16);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~RawServer() {
        stopping_ = true;
        acceptor_.join();
        for (auto& t : connections_) t.join();
        close(listen_);
    }

    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(std::string_view path) const {
        return "http://" + HostPort() + std::string(path);
    }

    // Request lines in arrival order ("GET /x HTTP/1.1").
    std::vector<std::string> RequestLines() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    bool Stopping() const { return stopping_; }

    // Sends all of data; false once the peer is gone.
    static bool Send(int fd, std::string_view data) {
        while (!data.empty()) {
            const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Holds the connection open until the server is destroyed or the peer
    // goes away.
    void HoldOpen(int fd) const {
        char byte;
        while (!stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && recv(fd, &byte, 1, 0) <= 0) return;
        }
    }

    // Closes with a TCP reset instead of an orderly end.
    static void Reset(int fd) {
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }

  private:
    void AcceptLoop() {
        while (!stopping_) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string head;
        char buf[1024];
        while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        const std::string request = head.substr(0, head.find("\r\n"));
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        handler_(*this, fd, request);
        close(fd);
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A loopback port with nothing listening on it: connections are refused.
inline std::string RefusedHostPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace pelorin::test
