// A search run moved by events, as the window moves it: the same rows as a
// run that waits in its own loop, an end reported once, and a stop that ends
// the run before it returns.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>
#include <vector>

#include "search/SearchRun.h"
#include "search/Sources.h"
#include "settings/Language.h"
#include "settings/PageLoader.h"
#include "tests/core/DemoServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/LocalServer.h"
#include "tests/core/ParserTestKit.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An event loop of the test's own on poll(2): the sockets and the timer the
// drivers ask for, reported as they become ready or due.
class PollEvents : public TransferEvents {
  public:
    void Watch(curl_socket_t socket, bool read, bool write) override {
        if (!read && !write) {
            watched_.erase(socket);
        } else {
            watched_[socket] = {read, write};
        }
    }
    void StartTimer(long ms) override {
        due_ = ms < 0 ? std::optional<Clock::time_point>()
                      : Clock::now() + std::chrono::milliseconds(ms);
    }

    // One turn: waits at most 10 ms for a socket or the timer.
    void Turn() {
        std::vector<pollfd> fds;
        for (const auto& [socket, want] : watched_) {
            fds.push_back(
                {socket,
                 static_cast<short>((want.first ? POLLIN : 0) | (want.second ? POLLOUT : 0)), 0});
        }
        auto wait = 10ms;
        if (due_) {
            wait = std::clamp(
                std::chrono::duration_cast<std::chrono::milliseconds>(*due_ - Clock::now()), 0ms,
                10ms);
        }
        poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        for (const pollfd& fd : fds) {
            const bool in = fd.revents & (POLLIN | POLLHUP | POLLERR);
            const bool out = fd.revents & POLLOUT;
            if (in || out) Ready(fd.fd, in, out);
        }
        if (due_ && Clock::now() >= *due_) {
            due_.reset();
            Due();
        }
    }

  private:
    std::map<curl_socket_t, std::pair<bool, bool>> watched_;
    std::optional<Clock::time_point> due_;
};

class SearchByEventsTest : public ::testing::Test {
  protected:
    // Every web host and both live sources at `host`.
    // Every live source's API at `host`.
    void Point(const std::string& host, const std::string& key = "demo") {
        const IniFile ini(folder / "pelorin.Ini");
        for (const Source& source : Sources()) {
            if (source.kind == SourceKind::Api && !source.aggregate) {
                ini.WriteIni(source.section, source.hostKey, "http://" + host);
            }
        }
        ini.WriteIni("YOUTUBEAPI", "Key", key);
        host_ = host;
    }

    // A run on `context` whose events are `events` made anew each time.
    std::unique_ptr<SearchRun> EventRun(test::TestContext& context, PageLoader& loader) {
        auto run = std::make_unique<SearchRun>(context, view, loader, Hosts::AllAt(host_));
        const bool moved = run->MoveByEvents(
            [this] {
                auto made = std::make_unique<PollEvents>();
                loops.push_back(made.get());
                return made;
            },
            [this](std::exception_ptr error) {
                ++ends;
                ended = error;
            });
        EXPECT_TRUE(moved);
        return run;
    }

    // Turns the loops until the run has ended, for at most 20 s.
    bool TurnUntilEnded() {
        const auto deadline = Clock::now() + 20s;
        while (ends == 0) {
            if (Clock::now() > deadline) return false;
            for (PollEvents* loop : loops) loop->Turn();
        }
        return true;
    }

    // What a run stored, in the table's order.
    static std::vector<std::tuple<std::string, std::string, std::string, std::int64_t>> Rows(
        const ResultTable& table) {
        std::vector<std::tuple<std::string, std::string, std::string, std::int64_t>> rows;
        for (int r = 0; r < table.RowCount(); ++r) {
            const auto& row = table.Row(r);
            rows.emplace_back(row.SOURCE, row.VIDEO, row.BASLIK, row.HIT);
        }
        return rows;
    }

    test::TempFolder folder;
    test::FakeSearchView view;
    std::vector<PollEvents*> loops;
    int ends = 0;
    std::exception_ptr ended;
    std::string host_;
};

TEST_F(SearchByEventsTest, EverySourceListsTheRowsOfARunThatWaits) {
    test::DemoServer server;
    Point(server.HostPort());
    for (const char* source :
         {"Youtube", "Milliyet", "Google", "YoutubeLive", "Dailymotion", "AllLive"}) {
        SCOPED_TRACE(source);
        view.box = "kedi";
        test::TestContext waited(folder);
        waited.SetSearchSource(source);
        PageLoader waitingLoader;
        SearchRun(waited, view, waitingLoader, Hosts::AllAt(host_)).Start();
        const std::vector<std::string> waitedView = std::exchange(view.events, {});

        test::TestContext moved(folder);
        moved.SetSearchSource(source);
        PageLoader loader;
        ends = 0;
        loops.clear();
        auto run = EventRun(moved, loader);
        EXPECT_TRUE(run->Start());
        EXPECT_TRUE(run->Running());
        ASSERT_TRUE(TurnUntilEnded());
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(ended);
        EXPECT_FALSE(run->Running());
        EXPECT_GT(moved.Results().RowCount(), 0);
        // Rows of equal views keep the order their answers came in, which two
        // sources asked at once need not keep from run to run.
        const auto byViews = [](auto rows) {
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                return std::tie(std::get<3>(b), std::get<0>(a), std::get<1>(a)) <
                       std::tie(std::get<3>(a), std::get<0>(b), std::get<1>(b));
            });
            return rows;
        };
        EXPECT_EQ(byViews(Rows(moved.Results())), byViews(Rows(waited.Results())));
        EXPECT_EQ(moved.StatusText(), waited.StatusText());
        EXPECT_EQ(moved.TotalFound(), waited.TotalFound());
        EXPECT_EQ(view.events, waitedView);
        view.events.clear();
    }
}

// Stopped while a page or a request gets no answer: the run ends inside the
// stop, once, as stopped, and asks for nothing more.
TEST_F(SearchByEventsTest, AStopEndsTheRunBeforeItReturns) {
    test::RawServer silent(
        [](test::RawServer& server, int fd, const std::string&) { server.HoldOpen(fd); });
    Point(silent.HostPort());
    for (const char* source : {"Google", "YoutubeLive", "AllLive"}) {
        SCOPED_TRACE(source);
        test::TestContext context(folder);
        context.SetSearchSource(source);
        view.box = "kedi";
        PageLoader loader;
        ends = 0;
        loops.clear();
        const std::size_t before = silent.RequestLines().size();
        auto run = EventRun(context, loader);
        ASSERT_TRUE(run->Start());
        // All live sources: one request each, at once.
        std::size_t asked = 1;
        if (std::string_view(source) == "AllLive") {
            asked = static_cast<std::size_t>(std::count_if(
                Sources().begin(), Sources().end(),
                [](const Source& s) { return s.kind == SourceKind::Api && !s.aggregate; }));
        }
        const auto deadline = Clock::now() + 10s;
        while (silent.RequestLines().size() < before + asked && Clock::now() < deadline) {
            for (PollEvents* loop : loops) loop->Turn();
        }
        ASSERT_EQ(silent.RequestLines().size(), before + asked);
        EXPECT_EQ(ends, 0);
        run->Stop();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(ended);
        EXPECT_FALSE(run->Running());
        EXPECT_TRUE(context.StatusText().ends_with(LangDefault("Stop")));
        EXPECT_EQ(view.events.back(), "animation off");
        for (int i = 0; i < 20; ++i) {
            for (PollEvents* loop : loops) loop->Turn();
        }
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(silent.RequestLines().size(), before + asked);
        view.events.clear();
    }
}

// An error before the first request reaches the end, and the run is idle.
TEST_F(SearchByEventsTest, AnErrorIsTheEndsError) {
    test::DemoServer server;
    Point(server.HostPort(), "");
    test::TestContext context(folder);
    context.SetSearchSource("YoutubeLive");
    view.box = "kedi";
    PageLoader loader;
    auto run = EventRun(context, loader);
    EXPECT_TRUE(run->Start());
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(ended);
    EXPECT_THROW(std::rethrow_exception(ended), SourceNotReady);
    EXPECT_FALSE(run->Running());
    EXPECT_EQ(view.events, (std::vector<std::string>{"animation on", "stop shown", "stop hidden",
                                                     "animation off"}));
}

}  // namespace
}  // namespace pelorin
