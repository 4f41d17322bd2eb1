// The PeerTube source: its settings, request, paging, rows, duplicates,
// stop and errors, against hand-written answers and against the demo server.
#include "search/PeerTube.h"

#include <gtest/gtest.h>

#include "search/SearchRun.h"
#include "settings/Error.h"
#include "settings/Language.h"
#include "settings/net/PageLoader.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/ParserTestKit.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;
using test::Ok;

// One answer: `items` as JSON objects' insides; total as given (empty: none).
std::string Page(const std::vector<std::string>& items, const std::string& total = "1000") {
    // An item gets a leading comma unless `data` is still empty. The total is pasted in without
    // quotes, so a test can pass "\"x\"" to make it a JSON string.
    std::string data;
    for (const std::string& item : items) data += (data.empty() ? "{" : ",{") + item + "}";
    return "{" + (total.empty() ? std::string() : R"("total":)" + total + ",") + R"("data":[)" +
           data + "]}";
}

// Item("a", 5) gives "uuid":"a","name":"T a","views":5, without the braces, which Page adds.
std::string Item(const std::string& uuid, std::int64_t views = 1) {
    return R"("uuid":")" + uuid + R"(","name":"T )" + uuid + R"(","views":)" +
           std::to_string(views);
}

// A full page of distinct items, their uuids starting with `prefix`.
std::vector<std::string> FullPage(const std::string& prefix) {
    std::vector<std::string> items;
    // 50 is the count each request asks for, so a page of this size does not look like the last
    // one.
    for (int i = 0; i < 50; ++i) items.push_back(Item(prefix + std::to_string(i)));
    return items;
}

// Gives each test its own settings folder, search state and scripted replies. `folder` must stay
// declared before `context`, which opens its settings file there: members are built in this order
// and destroyed in reverse.
class PeerTubeTest : public ::testing::Test {
  protected:
    PeerTubeTest() { settings.host = "https://pt.example"; }

    // The failure's text, or "" when the run ended well.
    std::string Run(std::string_view text = "kedi") {
        try {
            // The search reports failure by throwing. Its PelorinError becomes the returned text,
            // so tests can compare messages; another type of exception would fail the test.
            RunSteps(*PeerTubeSearch(context, settings, T(text)), context, fetcher);
        } catch (const PelorinError& e) {
            return e.what();
        }
        return {};
    }

    const ResultRow& OnlyRow() {
        // ASSERT_EQ cannot stand here, as it needs a function that returns nothing.
        EXPECT_EQ(context.Results().RowCount(), 1);
        return context.Results().Row(0);
    }

    test::TempFolder folder;
    test::TestContext context{folder};
    PeerTubeSettings settings;
    test::ScriptedFetcher fetcher;
};

TEST_F(PeerTubeTest, TheRequestOfEachPage) {
    settings.pages = 3;
    fetcher.replies = {Ok(Page(FullPage("a"))), Ok(Page(FullPage("b"))), Ok(Page(FullPage("c")))};
    // The blanks at both ends are dropped and the one inside becomes %20. T gives code page 1254,
    // but the request carries UTF-8: ş goes out as %C5%9F and ı as %C4%B1.
    EXPECT_EQ(Run("  kedi şarkı&=? "), "");
    ASSERT_EQ(fetcher.asked.size(), 3u) << "the cap of three pages, though there are more";
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fetcher.asked[k],
                  "https://pt.example/api/v1/search/videos?search=kedi%20%C5%9Fark%C4%B1%26%3D%3F"
                  "&start=" +
                      std::to_string(50 * k) + "&count=50");
    }
    // The prefixes keep the uuids of the three pages apart, so no row is lost as a duplicate.
    EXPECT_EQ(context.Results().RowCount(), 150);
    EXPECT_EQ(context.StatusText(), T("Bulunan: 150"));
}

// No further page after one of fewer than 50 items, or once start + 50
// reaches the total.
TEST_F(PeerTubeTest, PagingEndsWithTheResults) {
    // Far above what the cases need, so that the answers end the paging and not the cap.
    settings.pages = 10;
    // With a total of 50 the first page, 0 + 50, already reaches it and one request is enough;
    // with 51 a second is needed. A total that is a string counts as none.
    const struct {
        std::vector<std::string> first;
        std::string total;
        std::size_t asked;
    } cases[] = {
        {FullPage("a"), "1000", 2},                           // the second page is short
        {FullPage("a"), "50", 1},                             // the total is reached
        {FullPage("a"), "51", 2},    {FullPage("a"), "", 2},  // no total: the items tell
        {FullPage("a"), "\"x\"", 2}, {{Item("a")}, "1000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total + " " + std::to_string(c.first.size()));
        context.Results().Open();
        // The fetcher keeps its list from run to run, so it is emptied to count this case alone.
        fetcher.asked.clear();
        // The third reply is there for a run that goes on too far, which then shows as a third
        // request.
        fetcher.replies = {Ok(Page(c.first, c.total)), Ok(Page({Item("z")}, c.total)),
                           Ok(Page(FullPage("q")))};
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(fetcher.asked.size(), c.asked);
    }
}

TEST_F(PeerTubeTest, EveryFieldOfARow) {
    // Several fields compete here: shortUUID is preferred to uuid, thumbnailUrl to thumbnailPath,
    // and the channel's displayName to its name for KANAL.
    fetcher.replies = {Ok(Page({
        R"("uuid":"9c9de5e8-0a1e-484a-b099-e80766180a6d","shortUUID":"kkGMgK9ZtnKfYAgnEtQxbv",)"
        R"("name":"Kedi şarkısı 🐱 İğdır","description":"Çok güzel\nbir video",)"
        R"("duration":253,"views":3000000000,"tags":["kedi","şarkı",7,"müzik"],)"
        R"("thumbnailUrl":"https://peertube.example/static/thumbnails/k.jpg",)"
        R"("thumbnailPath":"/static/thumbnails/other.jpg",)"
        R"("previewPath":"/lazy-static/previews/k.jpg",)"
        R"("url":"https://peertube.example/w/kkGMgK9ZtnKfYAgnEtQxbv",)"
        R"("publishedAt":"2024-05-01T10:20:30.000Z",)"
        R"("channel":{"name":"kedi_dunyasi","displayName":"Kedi Dünyası","host":"peertube.example"})",
    }))};
    EXPECT_EQ(Run(), "");
    const ResultRow& row = OnlyRow();
    EXPECT_EQ(row.VIDEO, "kkGMgK9ZtnKfYAgnEtQxbv");
    // The emoji has no place in code page 1254 and becomes one '?'; the Turkish letters survive.
    EXPECT_EQ(row.BASLIK, T("Kedi şarkısı ? İğdır"));
    EXPECT_EQ(row.TANIM, T("Çok güzel\nbir video"));
    // The tag 7 is not a string and is left out without spoiling the others.
    EXPECT_EQ(row.TAGS, T("kedi,şarkı,müzik"));
    // 253 seconds are 4 * 60 + 13.
    EXPECT_EQ(row.SURE, "4:13");
    // More than a 32-bit integer can hold, so the count must stay 64 bits wide all the way.
    EXPECT_EQ(row.HIT, 3000000000);
    EXPECT_EQ(row.RESIM, "https://peertube.example/static/thumbnails/k.jpg");
    // A path is on the instance that was asked.
    EXPECT_EQ(row.RESIM2X, "https://pt.example/lazy-static/previews/k.jpg");
    EXPECT_EQ(row.SOURCE, "PeerTube");
    EXPECT_EQ(row.IZLE, "https://peertube.example/w/kkGMgK9ZtnKfYAgnEtQxbv");
    EXPECT_EQ(row.KANAL, T("Kedi Dünyası"));
    // Built from the channel's name and host, not from its display name.
    EXPECT_EQ(row.KANALID, "kedi_dunyasi@peertube.example");
    EXPECT_EQ(row.YAYIN, "2024-05-01T10:20:30.000Z");
}

// What an item may leave out or give in another type: the uuid for a
// missing shortUUID, the host before a relative picture path and a watch
// page of its own for an address that is not https.
TEST_F(PeerTubeTest, MissingAndOddFields) {
    // Numbers must be JSON numbers and not negative: views of -4 or "12" give 0, and a duration of
    // "253" or -1 gives no text. 3723 seconds are 1:02:03. A channel without a host gets no
    // identifier.
    const struct {
        std::string item;
        std::string video, picture, watch, channelId, duration;
        std::int64_t views;
    } cases[] = {
        {R"("uuid":"u1","thumbnailPath":"/lazy-static/thumbnails/u1.jpg")", "u1",
         "https://pt.example/lazy-static/thumbnails/u1.jpg", "https://pt.example/w/u1", "", "", 0},
        {R"("uuid":"u1","shortUUID":7,"url":"http://other.example/w/u1","views":-4)", "u1", "",
         "https://pt.example/w/u1", "", "", 0},
        {R"("uuid":"u1","shortUUID":"s1","url":"javascript:x","duration":"253","views":"12")", "s1",
         "", "https://pt.example/w/s1", "", "", 0},
        {R"("uuid":"u1","thumbnailUrl":null,"duration":3723,"channel":{"name":"c"},"views":5)",
         "u1", "", "https://pt.example/w/u1", "", "1:02:03", 5},
        {R"("uuid":"u1","duration":-1,"description":null,"tags":"kedi","name":5)", "u1", "",
         "https://pt.example/w/u1", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Opening the results again empties them, so OnlyRow finds just this case's row although
        // the uuid u1 keeps returning.
        context.Results().Open();
        fetcher.replies = {Ok(Page({c.item}))};
        EXPECT_EQ(Run(), "");
        const ResultRow& row = OnlyRow();
        EXPECT_EQ(row.VIDEO, c.video);
        EXPECT_EQ(row.RESIM, c.picture);
        EXPECT_EQ(row.IZLE, c.watch);
        EXPECT_EQ(row.KANALID, c.channelId);
        EXPECT_EQ(row.SURE, c.duration);
        EXPECT_EQ(row.HIT, c.views);
        // No case has a usable name, description or tag list: each is absent, null or of another
        // type, and gives an empty text instead of an error.
        EXPECT_EQ(row.BASLIK, "");
        EXPECT_EQ(row.TANIM, "");
        EXPECT_EQ(row.TAGS, "");
    }
}

// An item without a string uuid, or with one already listed in this search
// (on this page or an earlier one), gives no row.
TEST_F(PeerTubeTest, AUuidGivesOneRowASearch) {
    settings.pages = 2;
    std::vector<std::string> first = FullPage("p");
    // The page keeps its 50 items, so a second one is asked for: paging goes by the items
    // received, not by the rows they gave.
    first[0] = Item("a", 5);
    first[1] = R"("name":"no uuid")";
    first[2] = R"("uuid":7)";
    first[3] = Item("a", 9);
    fetcher.replies = {Ok(Page(first)), Ok(Page({Item("p10"), Item("c"), Item("a")}))};
    EXPECT_EQ(Run(), "");
    const ResultTable& rows = context.Results();
    // Of the first 50 items two have no usable uuid and one repeats "a", which leaves 47. On the
    // second page p10 and "a" are known already, so only "c" adds a row.
    ASSERT_EQ(rows.RowCount(), 47 + 1);
    EXPECT_EQ(rows.Row(0).VIDEO, "a");
    EXPECT_EQ(rows.Row(0).HIT, 5) << "the first of a uuid is its row";
}

TEST_F(PeerTubeTest, ErrorsInTheUsersWords) {
    const std::string longDetail(300, 'm');
    // The text after the status comes from detail if there is one, then error, then title, and is
    // cut at 200 characters. A body that is not JSON leaves it empty. Status 0 means that no
    // answer came, and the third field says why. A good status needs an object whose data is an
    // array, or the answer counts as not understood.
    const struct {
        ApiReply reply;
        std::string text;
    } cases[] = {
        {{400, R"({"type":"x","title":"Bad Request","detail":"Invalid count","status":400})", ""},
         "PeerTube hatası 400: Invalid count"},
        {{404, R"({"error":"Unknown endpoint","title":"Not Found"})", ""},
         "PeerTube hatası 404: Unknown endpoint"},
        {{429, R"({"title":"Too Many Requests"})", ""}, "PeerTube hatası 429: Too Many Requests"},
        {{400, R"({"detail":")" + longDetail + R"("})", ""},
         "PeerTube hatası 400: " + std::string(200, 'm')},
        {{500, "<html>Internal Server Error</html>", ""}, "PeerTube hatası 500: "},
        {{0, "", "Couldn't connect to server"},
         "PeerTube'a ulaşılamadı: Couldn't connect to server"},
        {Ok("<html>not json</html>"), "PeerTube'dan anlaşılmayan yanıt."},
        {Ok(R"({"total":3,"data":{"uuid":"a"}})"), "PeerTube'dan anlaşılmayan yanıt."},
        {Ok(R"([{"data":[]}])"), "PeerTube'dan anlaşılmayan yanıt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fetcher.replies = {c.reply};
        EXPECT_EQ(Run(), T(c.text));
    }

    // Another user's listener, and a reason the network library names, in
    // the interface's words.
    ApiReply refused;
    // Set by name, with the other fields left at their defaults; the message then names this
    // listener.
    refused.refused = "127.0.0.1:9";
    fetcher.replies = {refused};
    EXPECT_EQ(Run(), LangDefault("loopbackother") + "127.0.0.1:9");
    // With libcurl's code in the fourth field the interface's own wording replaces the text in the
    // third; the same text without a code was shown as it came.
    fetcher.replies = {{0, "", "Couldn't connect to server", 7}};  // CURLE_COULDNT_CONNECT
    EXPECT_EQ(Run(), T("PeerTube'a ulaşılamadı: ") + LangDefault("netrefused"));

    // The English texts, and the rows of the pages before the failure stay.
    context.SetLangCode("ENG");
    context.Settings().WriteIni("LENG", "pterror", "PeerTube error ");
    context.Results().Open();
    // The first page succeeds and the second fails, so its 50 rows must still be there after the
    // error.
    fetcher.replies = {Ok(Page(FullPage("a"))), {500, R"({"detail":"down"})", ""}};
    EXPECT_EQ(Run(), "PeerTube error 500: down");
    EXPECT_EQ(context.Results().RowCount(), 50);
}

TEST_F(PeerTubeTest, AStopEndsTheRun) {
    settings.pages = 5;
    fetcher.replies = {Ok(Page(FullPage("a"))), Ok(Page(FullPage("b"))), Ok(Page(FullPage("c")))};
    // Raises the stop while the second page is being fetched. That page is still listed, which
    // makes 100 rows, but no third is asked for.
    fetcher.onGet = [&] {
        if (fetcher.asked.size() == 2) context.StopRequested() = true;
    };
    // A stop is not a failure, so there is no message.
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(context.Results().RowCount(), 100);
}

TEST(PeerTubeSettings, ReadsItsSection) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    const PeerTubeSettings defaults = PeerTubeSettings::Read(ini);
    EXPECT_EQ(defaults.host, "https://sepiasearch.org");
    EXPECT_EQ(defaults.pages, 2);
    EXPECT_EQ(PeerTubeSettings::ReadWatch(ini), "https://sepiasearch.org/w/");
    // A slash at the end is dropped. Plain http is accepted for the loopback address but not for
    // the named host, and a path is refused as well; a refused address gives the default host.
    const struct {
        std::string host, read;
    } hosts[] = {
        {"https://peertube.example/", "https://peertube.example"},
        {"http://127.0.0.1:8461", "http://127.0.0.1:8461"},
        {"http://peertube.example", "https://sepiasearch.org"},
        {"https://peertube.example/path", "https://sepiasearch.org"},
    };
    for (const auto& c : hosts) {
        ini.WriteIni("PEERTUBE", "Host", c.host);
        EXPECT_EQ(PeerTubeSettings::Read(ini).host, c.read) << c.host;
        EXPECT_EQ(PeerTubeSettings::ReadEmbed(ini), c.read + "/videos/embed/") << c.host;
    }
    // Too many pages are held at the highest value, 10, while 0 gives the default of 2.
    for (const auto& [pages, read] : {std::pair{"1", 1}, {"10", 10}, {"11", 10}, {"0", 2}}) {
        ini.WriteIni("PEERTUBE", "Pages", pages);
        EXPECT_EQ(PeerTubeSettings::Read(ini).pages, read) << pages;
    }
}

// The whole run against the demo server, as the search box starts it.
TEST(PeerTubeDemo, FindsTheCatalogueThroughTheSearchRun) {
    test::DemoServer server;
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // Written before the context is built, which opens the same settings file.
    ini.WriteIni("PEERTUBE", "Host", "http://" + server.HostPort());
    // Ten pages of 50 leave room for 500 matches, so the cap does not cut the catalogue short as
    // long as it has no more than that.
    ini.WriteIni("PEERTUBE", "Pages", "10");
    test::TestContext context{folder};
    context.SetSearchSource("PeerTube");
    context.SetPictureOption(true);
    test::FakeSearchView view;
    view.box = T("a");
    PageLoader loader;
    // The sites' addresses are all pointed at the demo server too, so the run needs no outside
    // network.
    SearchRun(context, view, loader, Hosts::AllAt(server.HostPort())).Start();
    const int matches = test::DemoMatches("a");
    // With 50 matches or fewer one request would do, and the paging would go untested.
    ASSERT_GT(matches, 50) << "the search wants a second page";
    const ResultTable& rows = context.Results();
    ASSERT_EQ(rows.RowCount(), matches);
    for (int r = 0; r < rows.RowCount(); ++r) {
        const ResultRow& row = rows.Row(r);
        EXPECT_EQ(row.SOURCE, "PeerTube");
        EXPECT_EQ(row.RESIM, server.Url("/lazy-static/thumbnails/" + row.VIDEO + ".jpg"));
        EXPECT_EQ(row.IZLE, server.Url("/w/" + row.VIDEO)) << "the demo's url is http";
        EXPECT_FALSE(row.KANAL.empty());
        EXPECT_TRUE(row.KANALID.ends_with("@" + server.HostPort())) << row.KANALID;
        if (r > 0) {
            // The rows must come with the most viewed first; equal counts may stand in either
            // order.
            EXPECT_GE(rows.Row(r - 1).HIT, row.HIT);
        }
    }
    // With the picture option on, a picture is asked for once per row.
    EXPECT_EQ(context.pictureAddresses.size(), static_cast<std::size_t>(rows.RowCount()));
    // Rounds up to whole pages: 51 matches take two requests, and so do 100, because the total
    // ends the paging after a full last page.
    EXPECT_EQ(test::Occurrences(server.Log(), "GET /api/v1/search/videos?"), (matches + 49) / 50);
}

}  // namespace
}  // namespace pelorin
