// The transfer driver against a raw loopback server: what ends a transfer
// (its answer, its time limit, its size cap, the stop flag), with the
// window's pump and on a thread of its own.
#include "settings/net/TransferDriver.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "tests/core/Fakes.h"
#include "tests/core/LocalServer.h"

namespace pelorin {
namespace {

using namespace std::chrono_literals;
using test::RawServer;

// "/body/N": a 200 with N bytes of 'x'; anything else: silence, with the
// connection held open. `asked` is told of each request.
class Server {
  public:
    explicit Server(std::function<void()> asked = [] {})
        : raw_([asked = std::move(asked)](RawServer& server, int fd, const std::string& line) {
              asked();
              const std::size_t at = line.find("/body/");
              if (at == std::string::npos) return server.HoldOpen(fd);
              const std::string body(std::stoul(line.substr(at + 6)), 'x');
              RawServer::Send(fd,
                              "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
          }) {}
    std::string Url(std::string_view path) const { return raw_.Url(path); }

  private:
    RawServer raw_;
};

std::unique_ptr<Transfer> Make(std::chrono::milliseconds timeLimit, std::size_t cap) {
    return std::make_unique<Transfer>(CurlSetup{.userAgent = "test", .timeLimit = timeLimit}, cap);
}

// The cases run side by side on one driver; each ends on its own terms.
TEST(TransferDriver, EachTransferEndsByItsAnswerItsTimeLimitOrItsCap) {
    struct Case {
        const char* what;
        std::string address;
        std::chrono::milliseconds timeLimit;
        std::size_t cap;
        CURLcode result;
        long status;
        std::size_t kept;
        bool tooLarge;
    };
    Server server;
    const std::vector<Case> cases = {
        {"a body under the cap", server.Url("/body/999"), 60s, 1000, CURLE_OK, 200, 999, false},
        {"a body just at the cap", server.Url("/body/1000"), 60s, 1000, CURLE_OK, 200, 1000, false},
        {"past the cap: what fit is kept", server.Url("/body/300000"), 60s, 1000, CURLE_WRITE_ERROR,
         200, 1000, true},
        {"no answer within the time limit", server.Url("/silent"), 300ms, 1000,
         CURLE_OPERATION_TIMEDOUT, 0, 0, false},
        {"a refused connection", "http://" + test::RefusedHostPort() + "/", 60s, 1000,
         CURLE_COULDNT_CONNECT, 0, 0, false},
    };
    std::vector<std::unique_ptr<Transfer>> transfers;
    TransferDriver driver;
    for (const Case& c : cases) {
        transfers.push_back(Make(c.timeLimit, c.cap));
        transfers.back()->SetAddress(c.address);
        ASSERT_TRUE(driver.Start(*transfers.back())) << c.what;
    }
    std::map<const Transfer*, int> ends;
    EXPECT_TRUE(driver.Run({}, [&](Transfer& t) { ++ends[&t]; }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Transfer& t = *transfers[i];
        EXPECT_EQ(ends[&t], 1) << c.what;
        EXPECT_EQ(t.Result(), c.result) << c.what;
        EXPECT_EQ(t.Status(), c.status) << c.what;
        EXPECT_EQ(t.Body(), std::string(c.kept, 'x')) << c.what;
        EXPECT_EQ(t.TooLarge(), c.tooLarge) << c.what;
    }
}

// The window's messages are handled while a transfer waits; a stop set
// there drops it at once.
TEST(TransferDriver, ThePumpRunsBetweenTurnsAndItsStopDropsTheTransfer) {
    std::atomic<bool> stop{false};
    test::FakePump pump;
    pump.onPump = [&] { stop = pump.pumped == 3; };
    Server server;
    const auto transfer = Make(60s, 1000);
    transfer->SetAddress(server.Url("/silent"));
    TransferDriver driver;
    ASSERT_TRUE(driver.Start(*transfer));
    int ended = 0;
    EXPECT_FALSE(driver.Run({.pump = &pump, .stop = &stop}, [&](Transfer&) { ++ended; }));
    EXPECT_EQ(pump.pumped, 3);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(driver.Running(), 0u);
}

// On a thread of its own, with no pump: a stop set by another thread ends
// the run that waits on a silent server.
TEST(TransferDriver, OnAThreadAStopFromElsewhereEndsTheRun) {
    std::promise<void> asked;
    Server server([&asked] { asked.set_value(); });
    std::atomic<bool> stop{false};
    std::future<bool> run = std::async(std::launch::async, [&] {
        const auto transfer = Make(60s, 1000);
        transfer->SetAddress(server.Url("/silent"));
        TransferDriver driver;
        if (!driver.Start(*transfer)) return true;
        return driver.Run({.stop = &stop}, [](Transfer&) {});
    });
    asked.get_future().wait();
    stop = true;
    EXPECT_FALSE(run.get());
}

}  // namespace
}  // namespace pelorin
