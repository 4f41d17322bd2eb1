// The live YouTube source's search: its requests, rows, paging, stop and
// errors, against hand-written answers and against the demo server.
#include "search/LiveSearch.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <functional>
#include <set>

#include "search/ApiLimits.h"
#include "search/SearchRun.h"
#include "settings/Codec.h"
#include "settings/Error.h"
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

// An unusual text, so that finding it in a message can only mean the key got there.
constexpr char kKey[] = "s3cr3t-key";

using test::Ok;
using test::ScriptedFetcher;

// Builds a search answer that carries ids and no titles or counts; those come from VideosPage. An
// empty `next` leaves the nextPageToken field out altogether, which marks the last page. The ids
// are pasted in unescaped, so they must not contain quotes or backslashes.
std::string SearchPage(const std::vector<std::string>& ids, const std::string& next) {
    std::string items;
    for (const auto& id : ids) {
        items += std::string(items.empty() ? "" : ",") +
                 R"({"id":{"kind":"youtube#video","videoId":")" + id + R"("}})";
    }
    return R"({"kind":"youtube#searchListResponse",)" +
           (next.empty() ? std::string() : R"("nextPageToken":")" + next + R"(",)") +
           R"("items":[)" + items + "]}";
}

// Builds one item of a videos answer. Empty `views` leaves viewCount out, so statistics becomes an
// empty object, as opposed to a count of 0. The picture address is derived from the id, and the
// description is the fixed text "d", which the memory test looks for and replaces. Title and
// duration go in unescaped.
std::string Video(const std::string& id, const std::string& title, const std::string& views,
                  const std::string& duration) {
    return R"({"id":")" + id + R"(","snippet":{"title":")" + title +
           R"(","description":"d","thumbnails":{"default":{"url":"https://i.ytimg.com/vi/)" + id +
           R"(/default.jpg"}}},"contentDetails":{"duration":")" + duration +
           R"("},"statistics":{)" + (views.empty() ? "" : R"("viewCount":")" + views + R"(")") +
           "}}";
}

std::string VideosPage(const std::vector<std::string>& videos) {
    std::string items;
    for (const auto& v : videos) items += (items.empty() ? "" : ",") + v;
    return R"({"kind":"youtube#videoListResponse","items":[)" + items + "]}";
}

// Gives each test a context with opened, empty results, a key and a scripted fetcher. A test sets
// `api` and fills `fetcher.replies` in the order the requests will come, calls Run(), then looks
// at the addresses asked for and the rows stored. A test that runs several searches opens the
// results again where it needs them empty.
class LiveSearchTest : public ::testing::Test {
  protected:
    LiveSearchTest() {
        context.Results().Open();
        api.key = kKey;
        api.host = "https://api.example";
    }

    // The failure's text, or "" when the run ended well.
    std::string Run() {
        try {
            // The blanks around the word are deliberate: the request must carry q=kedi without
            // them. An exception of another type than PelorinError is not caught and fails the
            // test.
            RunLiveSearch(context, api, T("  kedi "), fetcher);
        } catch (const PelorinError& e) {
            return e.what();
        }
        return {};
    }

    // Must stay above `context`, which is built from it: members are constructed in the order of
    // declaration and destroyed in reverse.
    test::TempFolder folder;
    test::TestContext context{folder};
    YoutubeApiSettings api;
    ScriptedFetcher fetcher;
};

TEST_F(LiveSearchTest, PagesFollowTheirTokensUpToTheCap) {
    api.pages = 2;
    // Requests alternate: a search page, then the videos of its ids. The first videos answer lists
    // B before A, so each video's data must be matched by its id and not by its place.
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa", "bbbbbbbbbbb"}, "NEXT1")),
                       Ok(VideosPage({Video("bbbbbbbbbbb", "B", "20", "PT45S"),
                                      Video("aaaaaaaaaaa", "A", "10", "PT4M13S")})),
                       Ok(SearchPage({"ccccccccccc"}, "NEXT2")),
                       Ok(VideosPage({Video("ccccccccccc", "C", "30", "PT1H2M3S")}))};
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(fetcher.asked.size(), 4u) << "no third page: the cap is 2";
    EXPECT_EQ(fetcher.asked[0].find("pageToken"), std::string::npos);
    EXPECT_NE(fetcher.asked[0].find("&q=kedi&"), std::string::npos) << fetcher.asked[0];
    // The ids keep the order of the search page, joined by a comma, which is %2C in an address.
    EXPECT_NE(fetcher.asked[1].find("id=aaaaaaaaaaa%2Cbbbbbbbbbbb"), std::string::npos);
    EXPECT_NE(fetcher.asked[2].find("pageToken=NEXT1"), std::string::npos);
    const ResultTable& rows = context.Results();
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.Row(0).VIDEO, "ccccccccccc");  // sorted by views
    // PT1H2M3S becomes 1:02:03, with minutes padded to two digits after an hour; PT4M13S becomes
    // 4:13, with no hour part and no padding.
    EXPECT_EQ(rows.Row(0).SURE, "1:02:03");
    EXPECT_EQ(rows.Row(2).SURE, "4:13");
    EXPECT_EQ(rows.Row(2).SOURCE, "YoutubeLive");
    EXPECT_EQ(rows.Row(2).RESIM, "https://i.ytimg.com/vi/aaaaaaaaaaa/default.jpg");
    EXPECT_EQ(context.TotalFound(), 3);
    EXPECT_EQ(context.StatusText(), LangDefault("Find") + "3");

    // An answer without a token is the last page, whatever the cap.
    context.Results().Open();
    fetcher.asked.clear();
    api.pages = 10;
    // The cap would allow ten pages, yet the missing token ends the run after two requests. The
    // duration P0D gives an empty text and not "0:00".
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa"}, "")),
                       Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "P0D")}))};
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(context.Results().Row(0).SURE, "");
}

TEST_F(LiveSearchTest, RowFields) {
    // Four ids are listed and three videos answered. The view count 3000000000 does not fit a
    // signed 32-bit integer, so HIT has to be wider. Sorted by views the rows come out as
    // 3000000000, 5 and 0, the last being the video without a count.
    fetcher.replies = {
        Ok(SearchPage({"aaaaaaaaaaa", "bbbbbbbbbbb", "missingvid1", "ccccccccccc"}, "")),
        Ok(VideosPage({Video("aaaaaaaaaaa", "Çay &amp; şeker 🙂", "3000000000", "P1DT2H"),
                       Video("bbbbbbbbbbb", std::string(150, 'x'), "", "PT45S"),
                       Video("ccccccccccc", "ağaç", "5", "nonsense")}))};
    EXPECT_EQ(Run(), "");
    const ResultTable& rows = context.Results();
    ASSERT_EQ(rows.RowCount(), 3) << "the id missing from the videos answer gives no row";
    // The emoji has no character in code page 1254 and turns into one question mark, while the
    // entity &amp; is stored as it came.
    EXPECT_EQ(rows.Row(0).BASLIK, T("Çay &amp; şeker ?"));
    EXPECT_EQ(rows.Row(0).HIT, 3'000'000'000);
    // Days are folded into hours: P1DT2H is 24 + 2 = 26 hours.
    EXPECT_EQ(rows.Row(0).SURE, "26:00:00");
    EXPECT_EQ(rows.Row(1).BASLIK, T("ağaç"));
    EXPECT_EQ(rows.Row(1).SURE, "");
    // A title of 150 characters is cut to 120.
    EXPECT_EQ(rows.Row(2).BASLIK, std::string(120, 'x'));
    EXPECT_EQ(rows.Row(2).HIT, 0);
    EXPECT_EQ(rows.Row(2).SURE, "0:45");
}

// The most of a page that the run reads: each id once in a search, at most
// ApiLimits::kIdsPerPage ids a page and so a videos request.
TEST_F(LiveSearchTest, AnIdGivesOneRowASearch) {
    api.pages = 3;
    std::vector<std::string> many;
    for (int i = 0; i < 120; ++i) many.push_back("many" + std::to_string(1000000 + i));
    const std::vector<std::string> firstFifty(many.begin(), many.begin() + 50);
    std::vector<std::string> fiftyVideos;
    for (const auto& id : firstFifty) fiftyVideos.push_back(Video(id, "M", "1", "PT1S"));
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa", "bbbbbbbbbbb", "aaaaaaaaaaa"}, "N1")),
                       Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "PT1S"),
                                      Video("bbbbbbbbbbb", "B", "2", "PT1S"),
                                      Video("aaaaaaaaaaa", "A again", "3", "PT1S")})),
                       Ok(SearchPage({"bbbbbbbbbbb", "ccccccccccc"}, "N2")),
                       Ok(VideosPage({Video("ccccccccccc", "C", "3", "PT1S"),
                                      Video("bbbbbbbbbbb", "B", "2", "PT1S")})),
                       Ok(SearchPage(many, "")),
                       Ok(VideosPage(fiftyVideos))};
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(fetcher.asked.size(), 6u);
    EXPECT_NE(fetcher.asked[1].find("id=aaaaaaaaaaa%2Cbbbbbbbbbbb&"), std::string::npos);
    EXPECT_NE(fetcher.asked[3].find("id=ccccccccccc&"), std::string::npos) << fetcher.asked[3];
    std::string fiftyIds;
    for (const auto& id : firstFifty) fiftyIds += (fiftyIds.empty() ? "" : "%2C") + id;
    EXPECT_NE(fetcher.asked[5].find("id=" + fiftyIds + "&"), std::string::npos);
    EXPECT_EQ(context.Results().RowCount(), 53);
    EXPECT_EQ(context.TotalFound(), 53);
}

// Peak resident memory of this process above what it held when `run` began,
// in bytes.
// AddressSanitizer keeps freed memory in its quarantine and pads every
// block, so a peak measured under it says nothing of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksAreMeasured = false;
#else
constexpr bool kPeaksAreMeasured = true;
#endif

// Peak resident memory of this process above what it held when `run` began,
// in bytes.
std::size_t PeakGrowth(const std::function<void()>& run) {
    // Reads one field of the process status, for example "VmRSS:   1234 kB": stoul skips the
    // blanks and stops at the unit. The figure is in kB, hence the factor 1024 in the result. A
    // field that is not there gives 0.
    const auto status = [](const std::string& field) -> std::size_t {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(field + ":")) return std::stoul(line.substr(field.size() + 1));
        }
        return 0;
    };
    ::malloc_trim(0);  // what earlier cases freed does not count as held now
    // The temporary stream is closed at the end of this statement, so the reset has reached the
    // kernel before the starting level is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts over from now
    const std::size_t before = status("VmRSS");
    run();
    // The min keeps the unsigned subtraction from wrapping round to a huge number when the peak
    // reads below the starting level; the growth is then 0.
    return (status("VmHWM") - std::min(before, status("VmHWM"))) * 1024;
}

// Answers made to eat memory: none takes the search 100 MB above where it
// began. One id listed 200 times, its video with a description of 4 MB,
// gives one row, with the description's first ApiLimits::kDescriptionChars
// characters; of a page of 8 MiB of ids, the first 50 are asked for.
TEST_F(LiveSearchTest, AnswersMadeToEatMemoryStayCheap) {
    const std::string id = "aaaaaaaaaaa";
    std::string video = Video(id, "A", "1", "PT1S");
    const std::string longText = T("ş") + std::string(4 * 1024 * 1024, 'd');
    video.replace(video.find(R"("description":"d")"), 17,
                  R"("description":")" + codec::Utf8FromCp1254(longText) + "\"");
    std::string emptyItems = R"({"items":[{})";
    while (emptyItems.size() < 8 * 1024 * 1024 - 10) emptyItems += ",{}";
    // Each item of a search page takes some 60 bytes.
    std::vector<std::string> ids;
    while (ids.size() * 64 < 8 * 1024 * 1024) {
        ids.push_back(std::to_string(10'000'000'000 + ids.size()));
    }
    std::string fiftyIds;
    std::vector<std::string> fiftyVideos;
    for (std::size_t i = 0; i < 50; ++i) {
        fiftyIds += (fiftyIds.empty() ? "" : "%2C") + ids[i];
        fiftyVideos.push_back(Video(ids[i], "M", "1", "PT1S"));
    }
    const struct {
        const char* name;
        std::deque<ApiReply> replies;
        int rows;
        std::string idsAsked;     // in the videos request
        std::string description;  // of the first row
    } cases[] = {
        {"one id 200 times",
         {Ok(SearchPage(std::vector<std::string>(200, id), "")), Ok(VideosPage({video}))},
         1,
         id,
         longText.substr(0, ApiLimits::kDescriptionChars)},
        {"8 MiB of empty items", {Ok(emptyItems + "]}")}, 0, "", ""},
        {"8 MiB of ids", {Ok(SearchPage(ids, "")), Ok(VideosPage(fiftyVideos))}, 50, fiftyIds, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context.Results().Open();
        fetcher.asked.clear();
        fetcher.replies = c.replies;
        const std::size_t growth = PeakGrowth([&] { EXPECT_EQ(Run(), ""); });
        if (kPeaksAreMeasured) {
            EXPECT_LT(growth, 100u * 1024 * 1024);
        }
        ASSERT_EQ(context.Results().RowCount(), c.rows);
        if (c.rows == 0) continue;
        EXPECT_NE(fetcher.asked[1].find("id=" + c.idsAsked + "&"), std::string::npos);
        EXPECT_EQ(context.Results().Row(0).TANIM, c.description);
    }
}

// With Ch1 ticked every row, once stored, asks for its picture; unticked,
// none does.
TEST_F(LiveSearchTest, StoredRowsAskForTheirPicturesWithTheOption) {
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        context.Results().Open();
        // Both passes share one context, so addresses from an earlier pass must go before the next
        // is checked.
        context.pictureAddresses.clear();
        context.SetPictureOption(option);
        fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa", "bbbbbbbbbbb"}, "")),
                           Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "PT1S"),
                                          Video("bbbbbbbbbbb", "B", "2", "PT1S")}))};
        EXPECT_EQ(Run(), "");
        // The addresses come in the order the videos were stored, a before b, although b has more
        // views and sorts above a in the finished table.
        const std::vector<std::string> expected =
            option ? std::vector<std::string>{"https://i.ytimg.com/vi/aaaaaaaaaaa/default.jpg",
                                              "https://i.ytimg.com/vi/bbbbbbbbbbb/default.jpg"}
                   : std::vector<std::string>{};
        EXPECT_EQ(context.pictureAddresses, expected);
        if (option) {
            EXPECT_EQ(context.Results().Row(0).IMG, "JPEG");
        }
    }
}

TEST_F(LiveSearchTest, ErrorsEndTheRunInTheUsersWords) {
    // Builds a refused request with the same code as HTTP status and in the body. A reply with
    // status 0 stands for a request that got no HTTP answer; its error text is then in the third
    // field.
    const auto error = [](long code, const std::string& reason, const std::string& message) {
        return ApiReply{code,
                        R"({"error":{"code":)" + std::to_string(code) + R"(,"message":")" +
                            message + R"(","errors":[{"reason":")" + reason + R"("}]}})",
                        ""};
    };
    // The second case carries the reason "badRequest", so an invalid key must be recognised by its
    // message as well. An error with no text of its own, such as 500, is shown with its code and
    // message, the markup in it unchanged.
    const struct {
        ApiReply reply;
        std::string text;
    } cases[] = {
        {error(400, "keyInvalid", "API key not valid"), T("YouTube API anahtarı geçersiz.")},
        {error(400, "badRequest", "API key not valid. Please pass a valid API key."),
         T("YouTube API anahtarı geçersiz.")},
        {error(403, "quotaExceeded", "quota"), T("YouTube API'nin günlük kotası doldu.")},
        {error(500, "backendError", "Backend <b>Error</b>"),
         T("YouTube API hatası 500: Backend <b>Error</b>")},
        {ApiReply{0, "", "Couldn't connect to server"},
         T("YouTube API'ye ulaşılamadı: Couldn't connect to server")},
        {Ok("<html>not json</html>"), T("YouTube API'den anlaşılmayan yanıt.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fetcher.replies = {c.reply};
        EXPECT_EQ(Run(), c.text);
    }

    // A failure on the second page keeps the first page's rows.
    context.Results().Open();
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa"}, "N")),
                       Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "PT1S")})),
                       error(403, "quotaExceeded", "quota")};
    EXPECT_EQ(Run(), T("YouTube API'nin günlük kotası doldu."));
    // Rows are stored page by page, so the error of the third request finds the first page's row
    // already in the table.
    EXPECT_EQ(context.Results().RowCount(), 1);
}

TEST_F(LiveSearchTest, NoKeyAsksNothingAndSaysWhereToPutOne) {
    api.key = "";
    const std::string text = Run();
    EXPECT_TRUE(fetcher.asked.empty());
    EXPECT_NE(text.find("[YOUTUBEAPI]"), std::string::npos) << text;
    EXPECT_NE(text.find("Key="), std::string::npos);
    EXPECT_NE(text.find("console.cloud.google.com"), std::string::npos);
    // It names the settings file, with its full path.
    const std::string path = std::filesystem::absolute(context.Settings().Path()).string();
    EXPECT_TRUE(text.ends_with(codec::Cp1254FromUtf8(path))) << text;
}

// The key check: one search of one result, and the run's own texts when it fails.
TEST_F(LiveSearchTest, TheKeyCheckAsksOneResultAndSaysWhatASearchWouldSay) {
    const auto check = [&] {
        try {
            CheckApiKey(context, api, fetcher);
        } catch (const PelorinError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa"}, "N"))};
    EXPECT_EQ(check(), "");
    ASSERT_EQ(fetcher.asked.size(), 1u);
    EXPECT_NE(fetcher.asked[0].find("maxResults=1&"), std::string::npos) << fetcher.asked[0];
    EXPECT_NE(fetcher.asked[0].find(std::string("key=") + kKey), std::string::npos);

    fetcher.replies = {{400, R"({"error":{"code":400,"errors":[{"reason":"keyInvalid"}]}})", ""}};
    EXPECT_EQ(check(), T("YouTube API anahtarı geçersiz."));
    fetcher.replies = {Ok("<html>")};
    EXPECT_EQ(check(), T("YouTube API'den anlaşılmayan yanıt."));
    api.key = "";
    EXPECT_NE(check().find("[YOUTUBEAPI]"), std::string::npos);
    EXPECT_EQ(fetcher.asked.size(), 3u);  // nothing asked without a key
}

// The stop flag is looked at before every request.
TEST_F(LiveSearchTest, AStopEndsTheRunBetweenRequests) {
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa"}, "N")),
                       Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "PT1S")})),
                       Ok(SearchPage({"bbbbbbbbbbb"}, "N2"))};
    fetcher.onGet = [&] {
        // The flag goes up during the videos request, whose answer is still used and gives the one
        // row. The third reply stays in the queue: asking for it would make the count 3.
        if (fetcher.asked.size() == 2) context.StopRequested() = true;
    };
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(context.Results().RowCount(), 1);
}

// A stop while a request is under way: the request ends at once and the run
// ends as a stop between requests ends it, with the rows it has and no
// error; the window's messages are handled while the request waits.
TEST_F(LiveSearchTest, AStopDuringARequestEndsItAtOnce) {
    ApiReply stopped;
    stopped.stopped = true;
    // `at` is the request that is cut short, counted from 1: 2 is the videos request of the first
    // page, 3 the search request of the second page.
    for (const int at : {2, 3}) {
        SCOPED_TRACE(at);
        context.Results().Open();
        fetcher.asked.clear();
        fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa"}, "N")),
                           Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "PT1S")}))};
        // Placed at index at - 1. For 2 it goes in front of the videos answer, which is then never
        // fetched, so there are ids but no row; for 3 it goes to the end, after one row has been
        // stored.
        fetcher.replies.insert(fetcher.replies.begin() + (at - 1), stopped);
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(fetcher.asked.size(), static_cast<std::size_t>(at));
        EXPECT_EQ(context.Results().RowCount(), at == 2 ? 0 : 1);
    }

    // Raises the stop flag from inside the third round of message handling, as a click on a stop
    // button would while the request waits.
    struct CountingPump : MessagePump {
        void ProcessMessages() override {
            if (++turns == 3) *stop = true;
        }
        int turns = 0;
        std::atomic<bool>* stop = nullptr;
    } pump;
    std::atomic<bool> stop{false};
    pump.stop = &stop;
    // The handler writes no answer and holds the connection, so the request has nothing to end it
    // early but the stop flag.
    test::RawServer silent(
        [](test::RawServer& server, int fd, const std::string&) { server.HoldOpen(fd); });
    CurlApiFetcher curl(std::chrono::seconds(60));
    curl.SetWait(&pump, &stop);
    const ApiReply reply = curl.Get(silent.Url("/youtube/v3/search?key=x"));
    EXPECT_TRUE(reply.stopped);
    // Exactly three rounds: messages were handled while waiting, and not once more after the flag
    // was up.
    EXPECT_EQ(pump.turns, 3);
}

// The connection of one request serves the next: one handshake for a whole
// search, not one for each request.
TEST(CurlApiFetcher, KeepsItsConnectionForTheNextRequest) {
    test::HttpServer server;
    std::set<int> ports;  // a connection of its own has a port of its own
    server.Http().Get("/youtube/v3/search", [&](const auto& req, auto& res) {
        // The set keeps distinct client ports, so requests that share a connection leave one
        // entry.
        ports.insert(req.remote_port);
        res.set_content("{}", "application/json");
    });
    server.Start();
    CurlApiFetcher curl;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(curl.Get(server.Url("/youtube/v3/search?key=x")).status, 200);
    }
    EXPECT_EQ(ports.size(), 1u);
}

// The key is sent, and nowhere else to be seen: not in a status text nor in
// any error's text.
TEST_F(LiveSearchTest, TheKeyStaysSecret) {
    fetcher.replies = {Ok(SearchPage({"aaaaaaaaaaa"}, "")),
                       Ok(VideosPage({Video("aaaaaaaaaaa", "A", "1", "PT1S")}))};
    EXPECT_EQ(Run(), "");
    // Shows that the key really is sent; without this the checks for its absence would prove
    // nothing.
    EXPECT_NE(fetcher.asked[0].find(std::string("key=") + kKey), std::string::npos);
    EXPECT_EQ(context.StatusText().find(kKey), std::string::npos);
    // Three ways to fail, each with its own error text: a refusal by the service, a request
    // without an HTTP answer, and an answer that is valid JSON but not an object.
    for (const ApiReply& reply :
         {ApiReply{400, R"({"error":{"code":400,"message":"bad","errors":[]}})", ""},
          ApiReply{0, "", "Could not resolve host: api.example"}, Ok("[]")}) {
        fetcher.replies = {reply};
        EXPECT_EQ(Run().find(kKey), std::string::npos);
    }
}

// The whole run against the demo server, as the search box starts it.
TEST(LiveSearchDemo, FindsTheCatalogueThroughTheSearchRun) {
    test::DemoServer server;
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    ini.WriteIni("YOUTUBEAPI", "Key", "demo");
    ini.WriteIni("YOUTUBEAPI", "Host", "http://" + server.HostPort());
    test::TestContext context{folder};
    context.SetSearchSource("YoutubeLive");
    test::FakeSearchView view;
    view.box = "kedi";
    PageLoader loader;
    const std::string host = server.HostPort();
    SearchRun(context, view, loader, Hosts::AllAt(host)).Start();
    const ResultTable& rows = context.Results();
    EXPECT_EQ(rows.RowCount(), test::DemoMatches("kedi"));
    for (int r = 1; r < rows.RowCount(); ++r) EXPECT_GE(rows.Row(r - 1).HIT, rows.Row(r).HIT);
    for (int r = 0; r < rows.RowCount(); ++r) {
        const ResultRow& row = rows.Row(r);
        EXPECT_EQ(row.IZLE, "https://www.youtube.com/watch?v=" + row.VIDEO);
        EXPECT_FALSE(row.KANAL.empty());
        EXPECT_TRUE(row.KANALID.starts_with("UC")) << row.KANALID;
        EXPECT_EQ(row.YAYIN.size(), 20u) << row.YAYIN;
    }
    EXPECT_EQ(server.Log().find("GET /results"), std::string::npos) << "no page scraped";
    EXPECT_NE(context.StatusText().find(LangDefault("Stop")), std::string::npos);
}

}  // namespace
}  // namespace pelorin
