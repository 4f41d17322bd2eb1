#pragma once
// A loopback web server that misbehaves on purpose, on raw sockets so that
// every byte and every pause is the test's to choose. The first result page
// of a search (a query parameter page=1 or start=0) gets a good page; every
// other request gets the fault.
//
//   pelorin::test::BadServer server(goodPage, BadServer::Fault::HugeBody);
//   ... search against server.HostPort() ...
//   server.FaultRequests();  // how many requests met the fault
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "tests/core/LocalServer.h"

namespace pelorin::test {

class BadServer {
  public:
    enum class Fault {
        None,                // an empty page that ends the search
        CloseMidBody,        // declares 100000 bytes, sends a part of the good page, closes
        HeadersThenNothing,  // a complete head, then silence with the connection open
        OneBytePerSecond,    // the whole answer, head included, one byte a second
        HugeBody,            // 200 MB with its length declared
        HugeStream,          // 200 MB without a length, until the connection closes
        BadChunked,          // one good chunk, then a chunk size that is not hex
        RedirectLoop,        // 302 to itself, forever
    };

    static constexpr std::size_t kHugeSize = 200u * 1024 * 1024;

    BadServer(std::string goodPage, Fault fault)
        : good_(std::move(goodPage)),
          fault_(fault),
          raw_([this](RawServer& s, int fd, const std::string& request) {
              Serve(s, fd, request);
          }) {}

    std::string HostPort() const { return raw_.HostPort(); }
    std::string Url(std::string_view path) const { return raw_.Url(path); }
    void SetFault(Fault fault) { fault_ = fault; }

    std::vector<std::string> RequestLines() const { return raw_.RequestLines(); }
    int FaultRequests() const { return faultRequests_; }
    // Body bytes that the huge faults got out before the client hung up.
    std::size_t HugeBytesSent() const { return hugeSent_; }

    // The part of the good page that CloseMidBody sends.
    std::string PartOfGoodPage() const { return good_.substr(0, good_.size() / 2); }

    // True for the first result page of any of the three sources.
    static bool IsFirstPage(const std::string& requestLine) {
        const std::size_t q = requestLine.find('?');
        if (q == std::string::npos) return false;
        std::string_view query(requestLine);
        query = query.substr(q + 1, requestLine.find(' ', q) - q - 1);
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string_view param = query.substr(0, amp);
            if (param == "page=1" || param == "start=0") return true;
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
        return false;
    }

  private:
    static std::string Head(std::string_view extra) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n" +
               std::string(extra) + "\r\n";
    }

    void Serve(RawServer& s, int fd, const std::string& request) {
        if (IsFirstPage(request)) {
            Send(s, fd, Whole(good_));
            return;
        }
        if (fault_ != Fault::None) ++faultRequests_;
        switch (fault_.load()) {
            case Fault::None:
                Send(s, fd, Whole("<P>no more</P>"));
                return;
            case Fault::CloseMidBody:
                Send(s, fd, Head("Content-Length: 100000\r\n") + PartOfGoodPage());
                return;
            case Fault::HeadersThenNothing:
                Send(s, fd, Head("Content-Length: 5000\r\n"));
                s.HoldOpen(fd);
                return;
            case Fault::OneBytePerSecond:
                Slowly(s, fd, Whole("<P>slow</P>"));
                return;
            case Fault::HugeBody:
                Send(s, fd, Head("Content-Length: " + std::to_string(kHugeSize) + "\r\n"));
                Stream(s, fd);
                return;
            case Fault::HugeStream:
                Send(s, fd, Head(""));
                Stream(s, fd);
                return;
            case Fault::BadChunked:
                Send(s, fd,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                     "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     "8\r\n<P>good \r\nzz\r\nbad chunk\r\n0\r\n\r\n");
                s.HoldOpen(fd);
                return;
            case Fault::RedirectLoop:
                Send(s, fd,
                     "HTTP/1.1 302 Found\r\nLocation: /loop\r\n"
                     "Content-Length: 5\r\nConnection: close\r\n\r\nmoved");
                return;
        }
    }

    static std::string Whole(std::string_view body) {
        return Head("Content-Length: " + std::to_string(body.size()) + "\r\n") + std::string(body);
    }

    // Sends all of data unless the client goes away or the server stops; a
    // client that just reads slowly is waited for.
    static bool Send(RawServer& s, int fd, std::string_view data) {
        while (!data.empty()) {
            pollfd p{fd, POLLOUT, 0};
            if (s.Stopping()) return false;
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // One byte a second until all is sent, the client is gone or the server
    // stops.
    static void Slowly(RawServer& s, int fd, std::string_view answer) {
        for (const char c : answer) {
            if (!Send(s, fd, std::string_view(&c, 1))) return;
            for (int i = 0; i < 50 && !s.Stopping(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (s.Stopping()) return;
        }
    }

    // kHugeSize bytes from one small block, so nothing big is ever held.
    void Stream(RawServer& s, int fd) {
        const std::string block(64 * 1024, 'x');
        for (std::size_t sent = 0; sent < kHugeSize && !s.Stopping(); sent += block.size()) {
            if (!Send(s, fd, block)) return;
            hugeSent_ += block.size();
        }
    }

    const std::string good_;
    std::atomic<Fault> fault_;
    std::atomic<int> faultRequests_{0};
    std::atomic<std::size_t> hugeSent_{0};
    RawServer raw_;  // last: its threads call Serve, which uses the members above
};

}  // namespace pelorin::test
