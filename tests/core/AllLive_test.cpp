// All live sources in one search: every source's rows in the one table, one
// source's failure beside the others' rows, the source left out for want of
// a key, the searches side by side, and a stop that ends them all.
#include "search/AllLive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "search/LiveSearch.h"
#include "search/SearchRun.h"
#include "settings/Codec.h"
#include "settings/Language.h"
#include "settings/PageLoader.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/LocalServer.h"
#include "tests/core/ParserTestKit.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;

int Count(const ResultTable& rows, std::string_view source) {
    int count = 0;
    for (int r = 0; r < rows.RowCount(); ++r) count += rows.Row(r).SOURCE == source ? 1 : 0;
    return count;
}

class AllLiveTest : public ::testing::Test {
  protected:
    // The live YouTube source on `youtube` ("host:port") with `key`, every
    // other live source on `others`.
    void Point(const std::string& youtube, const std::string& others,
               const std::string& key = "demo") {
        const IniFile ini(folder / "pelorin.Ini");
        ini.WriteIni("YOUTUBEAPI", "Host", "http://" + youtube);
        ini.WriteIni("YOUTUBEAPI", "Key", key);
        for (const char* section : {"DAILYMOTION", "PEERTUBE", "ARCHIVE"}) {
            ini.WriteIni(section, "Host", "http://" + others);
        }
    }

    // Runs the search as the search box starts it; the errors of the
    // sources that failed, or none.
    std::vector<SourceErrors::Failure> Run(const std::string& text) {
        context.SetSearchSource("AllLive");
        view.box = T(text);
        try {
            SearchRun(context, view, loader, Hosts::AllAt("127.0.0.1:1")).Start();
        } catch (const SourceErrors& errors) {
            return errors.Failures();
        }
        return {};
    }

    test::TempFolder folder;
    test::TestContext context{folder};
    test::FakeSearchView view;
    PageLoader loader;
};

constexpr const char* kLive[] = {"YoutubeLive", "Dailymotion", "PeerTube", "Archive"};

TEST_F(AllLiveTest, EverySourcesRowsInOneTable) {
    test::DemoServer server;
    Point(server.HostPort(), server.HostPort());
    context.SetPictureOption(true);
    EXPECT_TRUE(Run("kedi").empty());
    const int matches = std::min(test::DemoMatches("kedi"), 100);
    const ResultTable& rows = context.Results();
    for (const char* source : kLive) EXPECT_EQ(Count(rows, source), matches) << source;
    ASSERT_EQ(rows.RowCount(), 4 * matches);
    for (int r = 1; r < rows.RowCount(); ++r) EXPECT_GE(rows.Row(r - 1).HIT, rows.Row(r).HIT);
    EXPECT_EQ(context.pictureAddresses.size(), static_cast<std::size_t>(4 * matches));
    EXPECT_EQ(context.TotalFound(), 4 * matches);
    EXPECT_EQ(context.StatusText(),
              T("Bulunan: ") + std::to_string(4 * matches) + LangDefault("Stop"));
}

// A failing source ends alone: the other's rows stay, the run ends as usual,
// and each failure comes with its source's name, in the table's order.
TEST_F(AllLiveTest, OneSourcesErrorLeavesTheOthersRows) {
    test::DemoServer server;
    test::RawServer broken([](test::RawServer&, int fd, const std::string&) {
        test::RawServer::Send(fd, "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n{}");
    });
    Point(server.HostPort(), server.HostPort(), "quota");
    auto failures = Run("kedi");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].source, "YoutubeLive");
    EXPECT_EQ(failures[0].text, T("YouTube API'nin günlük kotası doldu."));
    EXPECT_EQ(Count(context.Results(), "Dailymotion"), std::min(test::DemoMatches("kedi"), 100));
    EXPECT_EQ(Count(context.Results(), "YoutubeLive"), 0);
    EXPECT_TRUE(context.StatusText().ends_with(LangDefault("Stop"))) << context.StatusText();
    EXPECT_EQ(view.events.back(), "animation off");

    Point(server.HostPort(), broken.HostPort());
    failures = Run("kedi");
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].source, "Dailymotion");
    EXPECT_EQ(failures[0].text, T("Dailymotion hatası 500: "));
    EXPECT_EQ(failures[1].source, "PeerTube");
    EXPECT_EQ(failures[1].text, T("PeerTube hatası 500: "));
    EXPECT_EQ(failures[2].source, "Archive");
    EXPECT_EQ(failures[2].text, T("Internet Archive hatası 500: "));
    EXPECT_EQ(Count(context.Results(), "YoutubeLive"), std::min(test::DemoMatches("kedi"), 100));

    Point(broken.HostPort(), broken.HostPort());
    try {
        context.SetSearchSource("AllLive");
        SearchRun(context, view, loader, Hosts::AllAt("127.0.0.1:1")).Start();
        ADD_FAILURE() << "both failed";
    } catch (const SourceErrors& errors) {
        EXPECT_EQ(std::string(errors.what()),
                  T("YoutubeLive: YouTube API hatası 500: \nDailymotion: Dailymotion hatası 500: "
                    "\nPeerTube: PeerTube hatası 500: \nArchive: Internet Archive hatası 500: "));
    }
    EXPECT_EQ(context.Results().RowCount(), 0);
}

// The run fails when every source that searched failed, a source left out
// not counting; one that searched well makes it end as usual.
TEST_F(AllLiveTest, TheRunFailsWhenEverySourceThatSearchedFailed) {
    struct StateContext : test::TestContext {
        using test::TestContext::TestContext;
        void SetRunState(RunState state) override { last = state; }
        RunState last = RunState::Started;
    };
    test::DemoServer server;
    test::RawServer broken([](test::RawServer&, int fd, const std::string&) {
        test::RawServer::Send(fd, "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n{}");
    });
    const struct {
        const char* name;
        std::string youtube, dailymotion, key;
        bool allFailed;
        RunState state;
    } cases[] = {
        {"both failed", broken.HostPort(), broken.HostPort(), "demo", true, RunState::Failed},
        {"one failed", broken.HostPort(), server.HostPort(), "demo", false, RunState::Complete},
        {"the only one that ran failed", server.HostPort(), broken.HostPort(), "", true,
         RunState::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point(c.youtube, c.dailymotion, c.key);
        StateContext states{folder};
        states.SetSearchSource("AllLive");
        view.box = "kedi";
        try {
            SearchRun(states, view, loader, Hosts::AllAt("127.0.0.1:1")).Start();
            ADD_FAILURE() << "no error";
        } catch (const SourceErrors& errors) {
            EXPECT_EQ(errors.AllFailed(), c.allFailed);
        }
        EXPECT_EQ(states.last, c.state);
    }
}

// Without a key the live YouTube source is left out, which is no failure:
// the status text says so once, and the other source searches.
TEST_F(AllLiveTest, NoKeyLeavesYoutubeOut) {
    test::DemoServer server;
    Point(server.HostPort(), server.HostPort(), "");
    EXPECT_TRUE(Run("kedi").empty());
    EXPECT_EQ(Count(context.Results(), "YoutubeLive"), 0);
    for (const char* source : {"Dailymotion", "PeerTube", "Archive"}) {
        EXPECT_EQ(Count(context.Results(), source), std::min(test::DemoMatches("kedi"), 100));
    }
    const std::string note = LangDefault("alllivenokey");
    EXPECT_TRUE(context.StatusText().starts_with(note)) << context.StatusText();
    EXPECT_EQ(test::Occurrences(context.StatusText(), note), 1);
    EXPECT_TRUE(context.StatusText().ends_with(LangDefault("Stop")));
    EXPECT_EQ(server.Log().find("/youtube/v3/"), std::string::npos);
    // A window that words the status itself shows the note while the run goes on.
    EXPECT_EQ(context.RunNote(), note);
}

// Each source's first request waits until the others' have come: searches
// one after the other would answer none in time.
TEST_F(AllLiveTest, TheSourcesSearchSideBySide) {
    std::atomic<int> metTheOther{0};
    test::RawServer server([&](test::RawServer& self, int fd, const std::string& request) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (self.RequestLines().size() < 4 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (self.RequestLines().size() >= 4) ++metTheOther;
        std::string body;
        if (request.find("/youtube/v3/search") != std::string::npos) {
            body = R"({"items":[{"id":{"videoId":"yyyyyyyyyyy"}}]})";
        } else if (request.find("/youtube/v3/videos") != std::string::npos) {
            body = R"({"items":[{"id":"yyyyyyyyyyy","snippet":{"title":"Y"}}]})";
        } else if (request.find("/api/v1/search/videos") != std::string::npos) {
            body = R"({"total":900,"data":[{"uuid":"u1","name":"P"}]})";
        } else if (request.find("/advancedsearch.php") != std::string::npos) {
            body = R"({"response":{"numFound":900,"docs":[{"identifier":"a1"}]}})";
        } else {
            body = R"({"has_more":true,"list":[{"id":"x1","title":"D"}]})";
        }
        test::RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    Point(server.HostPort(), server.HostPort());
    for (const char* section : {"DAILYMOTION", "PEERTUBE", "ARCHIVE"}) {
        IniFile(folder / "pelorin.Ini").WriteIni(section, "Pages", "1");
    }
    EXPECT_TRUE(Run("kedi").empty());
    EXPECT_EQ(context.Results().RowCount(), 4);
    EXPECT_EQ(metTheOther.load(), 5)
        << "the four first requests, and the videos request after them";
}

// A stop reaches every source's request under way, and the run ends with
// no error.
TEST_F(AllLiveTest, AStopEndsEverySource) {
    test::RawServer silent(
        [](test::RawServer& server, int fd, const std::string&) { server.HoldOpen(fd); });
    Point(silent.HostPort(), silent.HostPort());
    view.onPump = [&] {
        if (silent.RequestLines().size() == 4) context.StopRequested() = true;
    };
    EXPECT_TRUE(Run("kedi").empty());
    EXPECT_EQ(silent.RequestLines().size(), 4u);
    EXPECT_EQ(context.Results().RowCount(), 0);
    EXPECT_TRUE(context.StatusText().ends_with(LangDefault("Stop")));
}

}  // namespace
}  // namespace pelorin
