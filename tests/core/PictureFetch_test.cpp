// Pictures fetched straight from their addresses, several at a time.
#include "search/PictureFetch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "tests/core/LocalServer.h"

namespace pelorin {
namespace {

// Gives the jobs of `jobs` one by one, then nothing.
std::function<std::optional<PictureJob>()> TakeFrom(std::deque<PictureJob>& jobs) {
    // The returned function keeps a reference to the deque, so the deque must outlive the run, and
    // afterwards it holds just the jobs nobody took. Nothing locks it, so calls must not overlap.
    return [&jobs]() -> std::optional<PictureJob> {
        if (jobs.empty()) return std::nullopt;
        PictureJob job = jobs.front();
        jobs.pop_front();
        return job;
    };
}

// Each test gets a fresh server and fresh counters. The handlers touch the shared counters under
// the mutex, while the test body sets them up before a run and reads them after it.
class PictureFetchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& http = server.Http();
        http.Get(R"(/p/(\d+))", [](const auto& req, auto& res) {
            res.set_content("picture " + req.matches[1].str(), "image/jpeg");
        });
        // The target answers "picture 7", so that body under this job's key shows the redirect was
        // followed.
        http.Get("/moved", [](const auto&, auto& res) { res.set_redirect("/p/7"); });
        // The error carries a body of its own, so a fetch that ignored the status would hand over
        // "not here".
        http.Get("/gone", [](const auto&, auto& res) {
            res.status = 404;
            res.set_content("not here", "text/html");
        });
        http.Get("/big", [](const auto&, auto& res) {
            res.set_content(std::string(4096, 'x'), "image/jpeg");
        });
        // Answers only once `together` requests are under way at once, so
        // that fetching one after the other never gets an answer.
        http.Get("/together", [this](const auto&, auto& res) {
            std::unique_lock lock(mutex);
            ++arrived;
            met.notify_all();
            // Waiting releases the mutex, which lets the other handlers in to be counted. After
            // ten seconds the result is false and the answer 503, so a sequential fetch fails the
            // test instead of hanging it.
            const bool all = met.wait_for(lock, std::chrono::seconds(10),
                                          [this] { return arrived >= together; });
            res.status = all ? 200 : 503;
            res.set_content("ok", "image/jpeg");
        });
        // Notes the client's port: a connection of its own has a port of its own.
        http.Get("/port", [this](const auto& req, auto& res) {
            std::lock_guard lock(mutex);
            ports.insert(req.remote_port);
            res.set_content("port", "image/jpeg");
        });
        server.Start();
    }

    // Fetches `addresses` (keys 1, 2, ...) and gives each key's body, or
    // "(none)" for a failure.
    std::map<std::uint64_t, std::string> Fetch(const std::vector<std::string>& addresses,
                                               PictureFetchLimits limits = {}) {
        std::deque<PictureJob> jobs;
        for (std::size_t i = 0; i < addresses.size(); ++i) jobs.push_back({i + 1, addresses[i]});
        std::map<std::uint64_t, std::string> results;
        PictureFetch(limits).Run(
            TakeFrom(jobs),
            [&](const PictureJob& job, std::optional<std::string> body) {
                // Without this check a second end for the same key would silently overwrite the
                // first.
                EXPECT_FALSE(results.contains(job.row)) << "one end for each job";
                // An empty body stays "" and so remains distinct from a failure.
                results[job.row] = body.value_or("(none)");
            },
            stop);
        return results;
    }

    test::HttpServer server;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable met;
    int arrived = 0;
    int together = 0;
    std::set<int> ports;
};

TEST_F(PictureFetchTest, EachJobEndsWithItsBodyOrNothing) {
    PictureFetchLimits limits;
    limits.sizeLimit = 1024;
    const auto results =
        Fetch({server.Url("/p/1"), server.Url("/moved"), server.Url("/gone"), server.Url("/big"),
               "file:///etc/passwd", "http://" + test::RefusedHostPort() + "/p/2", "",
               "not an address", server.Url("/p/3")},
              limits);
    // Key 4 fails because 4096 bytes exceed the limit of 1024. Key 9 comes after six failures,
    // which shows that they do not end the run.
    const std::map<std::uint64_t, std::string> expected = {
        {1, "picture 1"}, {2, "picture 7"}, {3, "(none)"}, {4, "(none)"},   {5, "(none)"},
        {6, "(none)"},    {7, "(none)"},    {8, "(none)"}, {9, "picture 3"}};
    EXPECT_EQ(results, expected);
}

TEST_F(PictureFetchTest, SeveralTransfersRunAtOnce) {
    // Set before the fetch starts, because the handlers compare against it. With only five
    // transfers at once, the first five would wait in vain and get 503.
    together = 6;
    PictureFetchLimits limits;
    limits.parallel = 6;
    const auto results = Fetch(std::vector<std::string>(6, server.Url("/together")), limits);
    // The loop below would pass on an empty map.
    ASSERT_EQ(results.size(), 6u);
    for (const auto& [row, body] : results) EXPECT_EQ(body, "ok") << row;
}

TEST_F(PictureFetchTest, AStopEndsTheRunWithoutFurtherJobs) {
    std::deque<PictureJob> jobs;
    for (std::uint64_t i = 1; i <= 20; ++i)
        jobs.push_back({i, server.Url("/p/" + std::to_string(i))});
    int ended = 0;
    PictureFetchLimits limits;
    // With one transfer at a time, no fourth job is already taken when the third ends, so exactly
    // 20 - 3 = 17 remain.
    limits.parallel = 1;
    PictureFetch(limits).Run(
        TakeFrom(jobs),
        [&](const PictureJob&, std::optional<std::string>) {
            if (++ended == 3) stop = true;
        },
        stop);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(jobs.size(), 17u);
}

// The connection of one run serves the next run's pictures: a search's next
// page needs no new one.
TEST_F(PictureFetchTest, TheNextRunKeepsTheConnection) {
    PictureFetchLimits limits;
    limits.parallel = 1;
    // One object serves both runs, unlike the fixture's helper, which makes a new one for each
    // call.
    PictureFetch fetch(limits);
    for (int run = 0; run < 2; ++run) {
        std::deque<PictureJob> jobs = {{1, server.Url("/port")}, {2, server.Url("/port")}};
        int pictures = 0;
        fetch.Run(
            TakeFrom(jobs),
            [&](const PictureJob&, std::optional<std::string> body) {
                pictures += body.has_value();
            },
            stop);
        // Failed requests would add no port, so the port count means something only if all the
        // pictures came.
        EXPECT_EQ(pictures, 2);
    }
    EXPECT_EQ(ports.size(), 1u);
}

}  // namespace
}  // namespace pelorin
