// The live sources' order and filters (each source's parameters, the
// grid's order) and "more results", against hand-written answers and the
// demo server.
#include "search/LiveFilters.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "search/Archive.h"
#include "search/Dailymotion.h"
#include "search/PeerTube.h"
#include "search/SearchRun.h"
#include "settings/Codec.h"
#include "settings/PageLoader.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/ParserTestKit.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;
using test::Ok;

// A fixed clock lets each date bound in the cases be worked out by hand: an hour earlier is
// 1700000000 - 3600 = 1699996400, which is 2023-11-14T21:13:20Z.
constexpr std::int64_t kNow = 1'700'000'000;  // 2023-11-14T22:13:20Z

// The first address each live source asks for "kedi" with `filters`.
struct Asked {
    std::string youtube, dailymotion, peertube, archive;
};

// Builds each source's search in a fresh context and takes its first address from Next(). No
// fetcher is involved, so the example hosts are never contacted, and nothing carries over from one
// call to the next.
Asked FirstAddresses(const LiveFilters& filters) {
    test::TempFolder folder;
    test::TestContext context{folder};
    // Set before the four searches are built, so the filters are in place by the time a search or
    // its Next() looks at them.
    context.Live().filters = filters;
    Asked asked;
    YoutubeApiSettings youtube;
    youtube.key = "k";
    youtube.host = "https://yt.example";
    // Next() may hold no address. The empty string then makes the comparison fail with a readable
    // message instead of reading an empty optional.
    asked.youtube = YoutubeSearch(context, youtube, "kedi")->Next().value_or("");
    DailymotionSettings dailymotion;
    dailymotion.host = "https://dm.example";
    asked.dailymotion = DailymotionSearch(context, dailymotion, "kedi")->Next().value_or("");
    PeerTubeSettings peertube;
    peertube.host = "https://pt.example";
    asked.peertube = PeerTubeSearch(context, peertube, "kedi")->Next().value_or("");
    ArchiveSettings archive;
    archive.host = "https://ia.example";
    asked.archive = ArchiveSearch(context, archive, "kedi")->Next().value_or("");
    return asked;
}

TEST(LiveFilters, TheDefaultsAskForNothingMore) {
    // Only the time is given; sort, date and duration keep their defaults. A time on its own must
    // add no parameter.
    const Asked asked = FirstAddresses({.now = kNow});
    EXPECT_EQ(asked.youtube,
              "https://yt.example/youtube/v3/search?part=snippet&type=video&maxResults=50&q=kedi"
              "&key=k");
    // Only the tail is pinned: a filter parameter added after the page number would break it.
    EXPECT_TRUE(asked.dailymotion.ends_with("&limit=50&page=1")) << asked.dailymotion;
    EXPECT_EQ(asked.peertube,
              "https://pt.example/api/v1/search/videos?search=kedi&start=0&count=50");
    // The "&" right after the encoded "(movies)" shows that the query ends there, with no date
    // clause added.
    EXPECT_TRUE(asked.archive.starts_with(
        "https://ia.example/advancedsearch.php?q=%28kedi%29%20AND%20mediatype%3A%28movies%29&"))
        << asked.archive;
    EXPECT_TRUE(asked.archive.ends_with("&rows=50&page=1&output=json")) << asked.archive;
}

// Each choice as each source words it, after the parameters of the plain
// request.
TEST(LiveFilters, EachSourcesParameters) {
    // Each text is what a choice adds to the plain address. The archive needs two, because its
    // date is a clause inside the query while its sort is a parameter at the end. Periods are
    // fixed lengths counted back from now: Today is 24 hours (1700000000 - 86400 = 1699913600),
    // not since midnight, Month is 30 days (1697408000) and Year 365 days (1668464000).
    const struct {
        LiveFilters filters;
        std::string youtube, dailymotion, peertube, archiveQuery, archiveTail;
    } cases[] = {
        {{.sort = LiveSort::Views},
         "&order=viewCount",
         "&sort=visited",
         "&sort=-views",
         "",
         "&sort[]=downloads%20desc"},
        {{.sort = LiveSort::Date},
         "&order=date",
         "&sort=recent",
         "&sort=-publishedAt",
         "",
         "&sort[]=publicdate%20desc"},
        {{.date = LiveDate::Hour},
         "&publishedAfter=2023-11-14T21%3A13%3A20Z",
         "&created_after=1699996400",
         "&startDate=2023-11-14T21%3A13%3A20Z",
         "%20AND%20publicdate%3A%5B2023-11-14T21%3A13%3A20Z%20TO%20null%5D",
         ""},
        {{.date = LiveDate::Today},
         "&publishedAfter=2023-11-13T22%3A13%3A20Z",
         "&created_after=1699913600",
         "&startDate=2023-11-13T22%3A13%3A20Z",
         "%20AND%20publicdate%3A%5B2023-11-13T22%3A13%3A20Z%20TO%20null%5D",
         ""},
        {{.date = LiveDate::Week},
         "&publishedAfter=2023-11-07T22%3A13%3A20Z",
         "&created_after=1699395200",
         "&startDate=2023-11-07T22%3A13%3A20Z",
         "%20AND%20publicdate%3A%5B2023-11-07T22%3A13%3A20Z%20TO%20null%5D",
         ""},
        {{.date = LiveDate::Month},
         "&publishedAfter=2023-10-15T22%3A13%3A20Z",
         "&created_after=1697408000",
         "&startDate=2023-10-15T22%3A13%3A20Z",
         "%20AND%20publicdate%3A%5B2023-10-15T22%3A13%3A20Z%20TO%20null%5D",
         ""},
        {{.date = LiveDate::Year},
         "&publishedAfter=2022-11-14T22%3A13%3A20Z",
         "&created_after=1668464000",
         "&startDate=2022-11-14T22%3A13%3A20Z",
         "%20AND%20publicdate%3A%5B2022-11-14T22%3A13%3A20Z%20TO%20null%5D",
         ""},
        {{.duration = LiveDuration::Short},
         "&videoDuration=short",
         "&shorter_than=4",
         "&durationMax=239",
         "",
         ""},
        {{.duration = LiveDuration::Medium},
         "&videoDuration=medium",
         "&longer_than=4&shorter_than=20",
         "&durationMin=240&durationMax=1200",
         "",
         ""},
        {{.duration = LiveDuration::Long},
         "&videoDuration=long",
         "&longer_than=20",
         "&durationMin=1201",
         "",
         ""},
        {{.sort = LiveSort::Date, .date = LiveDate::Week, .duration = LiveDuration::Long},
         "&order=date&publishedAfter=2023-11-07T22%3A13%3A20Z&videoDuration=long",
         "&sort=recent&created_after=1699395200&longer_than=20",
         "&sort=-publishedAt&startDate=2023-11-07T22%3A13%3A20Z&durationMin=1201",
         "%20AND%20publicdate%3A%5B2023-11-07T22%3A13%3A20Z%20TO%20null%5D",
         "&sort[]=publicdate%20desc"},
    };
    // Taken with the same time as the cases, so that a difference from it comes from the choice
    // alone.
    const Asked plain = FirstAddresses({.now = kNow});
    // A copy of each case, because the array is const and the time is filled in here.
    for (auto c : cases) {
        c.filters.now = kNow;
        SCOPED_TRACE(c.youtube);
        const Asked asked = FirstAddresses(c.filters);
        EXPECT_EQ(asked.youtube, plain.youtube + c.youtube);
        EXPECT_EQ(asked.dailymotion, plain.dailymotion + c.dailymotion);
        EXPECT_EQ(asked.peertube, plain.peertube + c.peertube);
        const std::string movies = "mediatype%3A%28movies%29";
        std::string archive = plain.archive;
        // The date clause belongs inside the query, directly after the media type and before the
        // "&" that starts the next parameter. An empty clause leaves the address as it was.
        archive.insert(archive.find(movies) + movies.size(), c.archiveQuery);
        EXPECT_EQ(asked.archive, archive + c.archiveTail);
    }
}

// The archive has no duration parameter: a row whose known run time is
// outside the choice is left out, a row without one stays.
TEST(LiveFilters, TheArchivesDurationIsTheReadersOwn) {
    // The run times sit on the edges of the choices: 3:59 is 239 seconds, the last of Short;
    // 0:04:00 is 240, the first of Medium; 20:01 is 1201, the first of Long. "a while" cannot be
    // read as a time.
    const std::string answer =
        R"({"response":{"numFound":4,"docs":[{"identifier":"short","runtime":"3:59"},)"
        R"({"identifier":"medium","runtime":"0:04:00"},{"identifier":"long","runtime":"20:01"},)"
        R"({"identifier":"unknown","runtime":"a while"}]}})";
    const struct {
        LiveDuration duration;
        std::set<std::string> kept;
    } cases[] = {
        {LiveDuration::Any, {"short", "medium", "long", "unknown"}},
        {LiveDuration::Short, {"short", "unknown"}},
        {LiveDuration::Medium, {"medium", "unknown"}},
        {LiveDuration::Long, {"long", "unknown"}},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        test::TestContext context{folder};
        context.Live().filters.duration = c.duration;
        test::ScriptedFetcher fetcher;
        // The answer is the same for each choice, so what differs between the kept sets comes from
        // reading it, not from the request.
        fetcher.replies = {Ok(answer)};
        RunSteps(*ArchiveSearch(context, ArchiveSettings(), "kedi"), context, fetcher);
        std::set<std::string> kept;
        for (int r = 0; r < context.Results().RowCount(); ++r) {
            kept.insert(context.Results().Row(r).VIDEO);
        }
        EXPECT_EQ(kept, c.kept) << LiveDurationName(c.duration);
    }
}

TEST(LiveFilters, PublishedTimesAsTheServicesWriteThem) {
    // An offset is taken off to reach UTC: 00:13:20+02:00 on the 15th is 22:13:20 on the 14th. A
    // date alone means its midnight, 80000 seconds before 22:13:20, so 1699920000. Text left over
    // after the time, a month 13, an hour 25 or a number too large for 64 bits gives no value.
    const struct {
        std::string text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"1700000000", 1700000000},
        {"2023-11-14T22:13:20Z", 1700000000},
        {"2023-11-14T22:13:20.123Z", 1700000000},
        {"2023-11-14T22:13:20", 1700000000},
        {"2023-11-15T00:13:20+02:00", 1700000000},
        {"2023-11-14T21:13:20-01:00", 1700000000},
        {"2023-11-14", 1699920000},
        {"1970-01-01T00:00:00Z", 0},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2023-13-01T00:00:00Z", std::nullopt},
        {"2023-11-14T25:00:00Z", std::nullopt},
        {"2023-11-14T22:13:20 UTC", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // Compared as optionals, so the epoch's 0 stays distinct from no value at all.
    for (const auto& c : cases) EXPECT_EQ(PublishedSeconds(c.text), c.seconds) << c.text;
    EXPECT_EQ(Rfc3339(kNow), "2023-11-14T22:13:20Z");
}

// Sorted by date, the newest row comes first whatever the form of its time;
// rows without one come last, in either direction.
TEST(LiveFilters, TheDateOrder) {
    ResultTable table;
    table.Open();
    // The second number is the row's view count and also serves as its name in the expected
    // orders. The rows are added from 9 down to 4, so neither date order matches the order of
    // adding.
    const std::pair<const char*, std::int64_t> rows[] = {
        {"2020-01-01T00:00:00Z", 9},     {"", 8},           {"1700000000", 7},
        {"2024-05-01T10:20:30.000Z", 6}, {"not a date", 5}, {"2010-03-04T05:06:07Z", 4},
    };
    for (const auto& [published, views] : rows) {
        table.Append();
        table.SetString(ResultField::YAYIN, published);
        table.SetInteger(ResultField::HIT, views);
        table.Post();
    }
    const auto views = [&] {
        std::vector<std::int64_t> order;
        for (int r = 0; r < table.RowCount(); ++r) order.push_back(table.Row(r).HIT);
        return order;
    };
    // Newest first gives 2024, 2023, 2020, 2010, that is 6, 7, 9, 4. The two rows without a
    // readable time follow in the order they were added, 8 then 5.
    ApplyLiveOrder(table, {.sort = LiveSort::Date});
    EXPECT_EQ(views(), (std::vector<std::int64_t>{6, 7, 9, 4, 8, 5}));
    // False turns the direction to oldest first. Only the dated rows are reversed; 8 and 5 stay at
    // the end.
    table.SetOrder({ResultField::YAYIN, false});  // the header clicked again
    EXPECT_EQ(views(), (std::vector<std::int64_t>{4, 9, 7, 6, 8, 5}));
    ApplyLiveOrder(table, {.sort = LiveSort::Views});
    EXPECT_EQ(views(), (std::vector<std::int64_t>{9, 8, 7, 6, 5, 4}));
    // Relevance brings no order of its own, so the one set here must survive the call.
    table.SetOrder({ResultField::SURE, true});
    ApplyLiveOrder(table, {.sort = LiveSort::Relevance});
    EXPECT_EQ(table.Order().field, ResultField::SURE) << "a header's order stays";
}

// Runs whole searches over one context whose settings file lies in a temporary folder. Each case
// writes its settings and chooses its sources before Start(); the place that More() continues from
// is kept in the context's live state, and the rows are read from the context's own table.
class LiveRunTest : public ::testing::Test {
  protected:
    // Writes the host and page cap of the four sources. The cap is how many pages one Start() or
    // More() reads from a source, so with 1 each call adds at most 50 rows a source. YouTube also
    // needs a key, since without one its search asks nothing.
    void Point(const std::string& host, int pages) {
        const IniFile ini(folder / "pelorin.Ini");
        ini.WriteIni("YOUTUBEAPI", "Key", "demo");
        for (const char* section : {"YOUTUBEAPI", "DAILYMOTION", "PEERTUBE", "ARCHIVE"}) {
            ini.WriteIni(section, "Host", "http://" + host);
            ini.WriteIni(section, "Pages", std::to_string(pages));
        }
    }

    int Count(std::string_view source) const {
        int count = 0;
        for (int r = 0; r < rows.RowCount(); ++r) count += rows.Row(r).SOURCE == source;
        return count;
    }

    // Every row's source and id once.
    bool NoRowTwice() const {
        // The source is part of the pair, so the same id under two sources is no repeat.
        std::set<std::pair<std::string, std::string>> seen;
        for (int r = 0; r < rows.RowCount(); ++r) {
            if (!seen.emplace(rows.Row(r).SOURCE, rows.Row(r).VIDEO).second) return false;
        }
        return true;
    }

    // Declared before the context, which is built from it: members are made in this order and
    // destroyed in reverse, so the folder outlives the context.
    test::TempFolder folder;
    test::TestContext context{folder};
    // A reference to the live table, so it shows the rows of the latest run without being fetched
    // again.
    const ResultTable& rows = context.Results();
    test::FakeSearchView view;
    PageLoader loader;
};

// Through the search run against the demo: a date search of every live
// source sorts the grid by date; "more results" asks every source that has
// more for its next pages, with the first search's text and filters, and
// repeats no row.
TEST_F(LiveRunTest, MoreResultsContinueEverySource) {
    test::DemoServer server;
    Point(server.HostPort(), 1);
    const int matches = test::DemoMatches("a");
    // Two full batches of 50 must leave something over, or the loop further down would have no
    // more pages to read.
    ASSERT_GT(matches, 100) << "three pages of 50";
    context.SetSearchSource("AllLive");
    context.SetFilters({.sort = LiveSort::Date});
    view.box = "a";
    SearchRun run(context, view, loader, Hosts::AllAt(server.HostPort()));
    run.Start();
    const char* live[] = {"YoutubeLive", "Dailymotion", "PeerTube", "Archive"};
    for (const char* source : live) EXPECT_EQ(Count(source), 50) << source;
    EXPECT_TRUE(context.Live().HasMore());
    for (int r = 1; r < rows.RowCount(); ++r) {
        // An optional without a value compares less than one with a value, so undated rows pass
        // only at the end.
        EXPECT_GE(PublishedSeconds(rows.Row(r - 1).YAYIN), PublishedSeconds(rows.Row(r).YAYIN));
    }

    view.box = "zzz";  // the box changed since: the search continued is the first one
    // The filters are changed too, so a continuation that took the current ones would lose the
    // date order and its parameters.
    context.SetFilters({});
    run.More();
    for (const char* source : live) EXPECT_EQ(Count(source), 100) << source;
    EXPECT_TRUE(NoRowTwice());
    EXPECT_EQ(rows.Order().field, ResultField::YAYIN);
    // The first text matches both of Dailymotion's requests, from Start() and from More(), hence
    // 2. Its leading "GET " keeps it apart from PeerTube's path, which ends in the same words. The
    // other three carry the position of a second page and so occur once.
    for (const std::string asked :
         {"GET /videos?search=a&", "GET /api/v1/search/videos?search=a&start=50&",
          "page=2&output=json&sort[]=publicdate%20desc", "pageToken=demo-50&order=date"}) {
        EXPECT_EQ(test::Occurrences(server.Log(), asked), asked.starts_with("GET /videos") ? 2 : 1)
            << asked;
    }
    EXPECT_EQ(test::Occurrences(server.Log(), "zzz"), 0);

    while (context.Live().HasMore()) run.More();
    for (const char* source : live) EXPECT_EQ(Count(source), matches) << source;
    EXPECT_TRUE(NoRowTwice());
    // The total counts each source's rows separately: a video found in all four counts four times.
    EXPECT_EQ(context.TotalFound(), 4 * matches);
    // A request would lengthen the log, so an unchanged size shows that none was sent.
    const std::size_t logged = server.Log().size();
    run.More();  // nothing more: nothing asked
    EXPECT_EQ(server.Log().size(), logged);

    // A new search starts again from the first pages.
    view.box = "kedi";
    run.Start();
    // The old rows are gone, and the page cap is still 1, so each source gives its first 50
    // matches or fewer.
    EXPECT_EQ(rows.RowCount(), 4 * std::min(50, test::DemoMatches("kedi")));
}

// Against the demo, every live source's filters keep what they say: only
// videos published since the period's start, only run times in the range,
// and the same videos from each source. Dailymotion's minutes leave both
// bounds out: its medium takes neither 4:00 nor 20:00.
TEST_F(LiveRunTest, EverySourceHonoursTheFilters) {
    test::DemoServer server;
    // Ten pages allow up to 500 rows a source, so that the sources can be compared on more than
    // their first page.
    Point(server.HostPort(), 10);
    context.SetSearchSource("AllLive");
    view.box = "a";
    SearchRun run(context, view, loader, Hosts::AllAt(server.HostPort()));
    const int all = test::DemoMatches("a");
    const char* live[] = {"YoutubeLive", "Dailymotion", "PeerTube", "Archive"};
    // Both run time bounds are inclusive, and a period of 0 means that publishing times are not
    // checked.
    const struct {
        LiveDate date;
        LiveDuration duration;
        std::int64_t period, low, high;  // seconds
    } cases[] = {
        {LiveDate::Hour, LiveDuration::Any, 3600, 0, INT64_MAX},
        {LiveDate::Week, LiveDuration::Any, 7 * 86400, 0, INT64_MAX},
        {LiveDate::Year, LiveDuration::Any, 365 * 86400, 0, INT64_MAX},
        {LiveDate::Any, LiveDuration::Short, 0, 0, 239},
        {LiveDate::Any, LiveDuration::Long, 0, 1201, INT64_MAX},
        {LiveDate::Month, LiveDuration::Medium, 30 * 86400, 240, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(LiveDateName(c.date)) + " " +
                     std::string(LiveDurationName(c.duration)));
        context.SetFilters({.date = c.date, .duration = c.duration});
        run.Start();
        // Uses the time held by the context after the run, since the filters set above carry none.
        // A fresh clock reading could be later and reject a row that was rightly kept.
        const std::int64_t since = context.Live().filters.now - c.period;
        std::map<std::string, std::set<std::string>> titles;
        for (int r = 0; r < rows.RowCount(); ++r) {
            const ResultRow& row = rows.Row(r);
            if (c.period > 0) {
                // A row without a readable time becomes -1 and fails, as a date filter must not
                // let it through.
                EXPECT_GE(PublishedSeconds(row.YAYIN).value_or(-1), since);
            }
            const std::int64_t seconds = DurationSeconds(row.SURE);
            // Only Medium needs the correction: Dailymotion's range is then 241 to 1199 seconds
            // instead of 240 to 1200. For Short and Long its exclusive minutes give the same
            // bounds as the others, 239 and 1201.
            const bool minutes = row.SOURCE == "Dailymotion" && c.duration == LiveDuration::Medium;
            EXPECT_GE(seconds, c.low + (minutes ? 1 : 0)) << row.SOURCE << " " << row.SURE;
            EXPECT_LE(seconds, c.high - (minutes ? 1 : 0)) << row.SOURCE << " " << row.SURE;
            // Rows exactly on a bound stay out of the comparison, because a video of 4:00 is in
            // the other sources' Medium but not in Dailymotion's.
            if (seconds != c.low && seconds != c.high) titles[row.SOURCE].insert(row.BASLIK);
        }
        // A source gets an entry only through a row, so four entries mean that each gave at least
        // one. This has to come before the lookups by name below, which would create missing
        // entries.
        ASSERT_EQ(titles.size(), 4u);
        const std::size_t found = titles["YoutubeLive"].size();
        EXPECT_GT(found, 0u);
        // Fewer titles than matches shows that the filter really removed something.
        EXPECT_LT(found, static_cast<std::size_t>(all));
        for (const char* source : live) EXPECT_EQ(titles[source], titles["YoutubeLive"]) << source;
    }
}

// A row the next pages list again is not repeated; a source that had no
// more asks nothing; a stop keeps the place to continue from.
TEST_F(LiveRunTest, MoreResultsRepeatNoRow) {
    context.SetSearchSource("Dailymotion");
    IniFile(folder / "pelorin.Ini").WriteIni("DAILYMOTION", "Pages", "1");
    view.box = "kedi";
    test::ScriptedFetcher fetcher;
    // Makes one answer with a video for each letter: "abc" and true give has_more true and a list
    // of the ids a, b and c.
    const auto page = [](const std::string& ids, bool more) {
        std::string list;
        for (const char id : ids) {
            list += std::string(list.empty() ? "" : ",") + R"({"id":")" + id + R"("})";
        }
        return Ok(R"({"has_more":)" + std::string(more ? "true" : "false") + R"(,"list":[)" + list +
                  "]}");
    };
    // The second page lists c again, and the third is the last.
    fetcher.replies = {page("abc", true), page("cde", true), page("f", false)};
    SearchRun run(context, view, loader, Hosts::AllAt("127.0.0.1:1"));
    // Set before Start(), so that the scripted answers are used in place of the network.
    run.SetApiFetcher(fetcher);
    run.Start();
    EXPECT_EQ(rows.RowCount(), 3);
    run.More();
    EXPECT_EQ(rows.RowCount(), 5) << "c is not listed twice";
    // The repeated row does not disturb the paging: the next request is simply for page 2.
    EXPECT_TRUE(fetcher.asked.back().find("&page=2") != std::string::npos) << fetcher.asked.back();

    // A stop before the request: nothing read.
    view.onPump = [&] { context.StopRequested() = true; };
    run.More();
    // Removed so that the next call is not stopped as well. The test does not lower the stop flag
    // itself; More() has to do that before it asks.
    view.onPump = nullptr;
    EXPECT_EQ(rows.RowCount(), 5);
    EXPECT_TRUE(context.Live().HasMore());
    run.More();
    EXPECT_EQ(rows.RowCount(), 6);
    // Page 3, not 4: the stopped call used up neither a page number nor a scripted answer.
    EXPECT_TRUE(fetcher.asked.back().find("&page=3") != std::string::npos) << fetcher.asked.back();
    EXPECT_FALSE(context.Live().HasMore());
}

}  // namespace
}  // namespace pelorin
