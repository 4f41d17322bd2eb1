// The Dailymotion source: its settings, request, rows, paging, stop and
// errors, against hand-written answers and against the demo server.
#include "search/Dailymotion.h"

#include <gtest/gtest.h>

#include "search/SearchRun.h"
#include "settings/Codec.h"
#include "settings/Error.h"
#include "settings/Language.h"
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

// One answer page: `items` as JSON objects' insides, `more` as has_more's
// JSON value (empty: no has_more at all).
std::string Page(const std::vector<std::string>& items, const std::string& more = "false") {
    // The braces are added here, so an item is passed as the inside of an object. The first one
    // gets "{" and the later ones ",{", which gives "{a},{b}" for two items and an empty list for
    // none.
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "{" : ",{") + item + "}";
    // `total` counts this page's items alone, and `more` goes in unquoted. A caller can thus send
    // the boolean true, or the string "true" by passing the quotes along.
    return R"({"page":1,"limit":50,"explicit":false,"total":)" + std::to_string(items.size()) +
           (more.empty() ? "" : R"(,"has_more":)" + more) + R"(,"list":[)" + list + "]}";
}

// The id goes into the JSON unescaped and also makes the title, "T a" for "a", so it must hold no
// quotes or backslashes.
std::string Item(const std::string& id, std::int64_t views = 1) {
    return R"("id":")" + id + R"(","title":"T )" + id + R"(","views_total":)" +
           std::to_string(views);
}

class DailymotionTest : public ::testing::Test {
  protected:
    // The host is set directly, without going through an ini file; the expected addresses in the
    // request test begin with it.
    DailymotionTest() { settings.host = "https://api.example"; }

    // The failure's text, or "" when the run ended well.
    std::string Run(std::string_view text = "kedi") {
        // Each call builds a new search from the present settings, while the context and the
        // fetcher live on. A test that runs twice therefore reopens the results and sets new
        // replies itself. Another exception type is not caught here and fails the test.
        try {
            RunSteps(*DailymotionSearch(context, settings, T(text)), context, fetcher);
        } catch (const PelorinError& e) {
            // The text comes back in code page 1254, which is why callers compare it with T(...)
            // where it holds Turkish letters.
            return e.what();
        }
        return {};
    }

    const ResultRow& OnlyRow() {
        // An ASSERT can't stand here, since it returns without a value and this function returns a
        // row.
        EXPECT_EQ(context.Results().RowCount(), 1);
        return context.Results().Row(0);
    }

    // The folder must stay declared before the context that is built on it: members are built in
    // this order and destroyed in reverse, so the folder outlives its user.
    test::TempFolder folder;
    test::TestContext context{folder};
    DailymotionSettings settings;
    test::ScriptedFetcher fetcher;
};

// The search text loses its outer blanks and is sent percent-encoded as UTF-8, though it is handed
// over in code page 1254: "ş" goes in as the byte FE and leaves as %C5%9F. Inner blanks become
// %20, and "&=?" is escaped so that it can't split the query.
TEST_F(DailymotionTest, TheRequestAsksForTheFieldsOfEachPage) {
    settings.pages = 3;
    fetcher.replies = {Ok(Page({Item("x1")}, "true")), Ok(Page({Item("x2")}, "true")),
                       Ok(Page({Item("x3")}, "true"))};
    EXPECT_EQ(Run("  kedi şarkı&=? "), "");
    ASSERT_EQ(fetcher.asked.size(), 3u) << "the cap of three pages, though there are more";
    // The page parameter counts from 1, the list of asked addresses from 0.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(fetcher.asked[k - 1],
                  "https://api.example/videos?search=kedi%20%C5%9Fark%C4%B1%26%3D%3F"
                  "&fields=id%2Ctitle%2Cdescription%2Cduration%2Cviews_total%2C"
                  "thumbnail_120_url%2Ctags%2Cowner.id%2Cowner.screenname%2Ccreated_time"
                  "&limit=50&page=" +
                      std::to_string(k));
    }
    EXPECT_EQ(context.TotalFound(), 3);
    EXPECT_EQ(context.StatusText(), T("Bulunan: 3"));
}

// The next page is asked for only while has_more is true itself.
TEST_F(DailymotionTest, PagingEndsWhenHasMoreIsNotTrue) {
    // The cap lies far above the two pages expected, so has_more alone can end the run.
    settings.pages = 10;
    // In turn: false, no has_more at all, the string "true", the number 1 and null.
    for (const std::string more : {"false", "", R"("true")", "1", "null"}) {
        SCOPED_TRACE(more);
        context.Results().Open();
        fetcher.asked.clear();
        // The third reply must stay unused; a run that took the second page's has_more for true
        // would ask three times and show three rows.
        fetcher.replies = {Ok(Page({Item("a")}, "true")), Ok(Page({Item("b")}, more)),
                           Ok(Page({Item("c")}))};
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(fetcher.asked.size(), 2u);
        EXPECT_EQ(context.Results().RowCount(), 2);
    }
}

TEST_F(DailymotionTest, EveryFieldOfARow) {
    // The raw strings join into one item. Its "\/" and "\n" are JSON escapes, which the reader
    // must turn into a slash and a line break.
    fetcher.replies = {Ok(Page({
        R"("id":"x8abc12","title":"Kedi şarkısı 🐱 İğdır","description":"Çok güzel\nbir video",)"
        R"("duration":253,"views_total":3000000000,)"
        R"("thumbnail_120_url":"https:\/\/s1.dmcdn.net\/v\/x120.jpg","tags":["kedi","şarkı",7,"müzik"],)"
        R"("owner.id":"x2kedi","owner.screenname":"Kedi Dünyası 🐱","created_time":1700000000,)"
        R"("thumbnail_240_url":"https:\/\/s1.dmcdn.net\/v\/x240.jpg")",
    }))};
    EXPECT_EQ(Run(), "");
    const ResultRow& row = OnlyRow();
    EXPECT_EQ(row.VIDEO, "x8abc12");
    // The cat has no place in code page 1254 and becomes one "?", while the Turkish letters keep
    // their own bytes.
    EXPECT_EQ(row.BASLIK, T("Kedi şarkısı ? İğdır"));
    EXPECT_EQ(row.TANIM, T("Çok güzel\nbir video"));
    // The number 7 among the tags is passed over and the strings around it are joined by commas.
    EXPECT_EQ(row.TAGS, T("kedi,şarkı,müzik"));
    // 253 seconds are 4 * 60 + 13.
    EXPECT_EQ(row.SURE, "4:13");
    EXPECT_EQ(row.HIT, 3000000000);  // above 2^31
    EXPECT_EQ(row.RESIM, "https://s1.dmcdn.net/v/x120.jpg");
    EXPECT_EQ(row.RESIM2X, "https://s1.dmcdn.net/v/x240.jpg");  // the window's, for sharp pictures
    EXPECT_EQ(row.SOURCE, "Dailymotion");
    EXPECT_EQ(row.IZLE, "https://www.dailymotion.com/video/x8abc12");
    EXPECT_EQ(row.KANAL, T("Kedi Dünyası ?"));
    EXPECT_EQ(row.KANALID, "x2kedi");
    EXPECT_EQ(row.YAYIN, "1700000000");
}

// What an item may leave out or give in another type: an empty field, or 0
// for the views, never a failure.
TEST_F(DailymotionTest, MissingAndOddFieldsGiveEmptyValues) {
    // Views count only as a whole number from 0 to INT64_MAX. A string, a negative, a fraction and
    // a value too large for 64 bits give 0, while INT64_MAX itself comes through exactly. The last
    // case puts an object, a number and a string where text, text and an array belong.
    const struct {
        std::string item;
        std::string description;
        std::int64_t views;
    } cases[] = {
        {R"("id":"a","description":null)", "", 0},
        {R"("id":"a","description":"d","views_total":null)", "d", 0},
        {R"("id":"a","views_total":"12")", "", 0},
        {R"("id":"a","views_total":-4)", "", 0},
        {R"("id":"a","views_total":1.5)", "", 0},
        {R"("id":"a","views_total":99999999999999999999)", "", 0},
        {R"("id":"a","views_total":9223372036854775807)", "", INT64_MAX},
        {R"("id":"a","description":{"x":1},"title":5,"tags":"kedi")", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        context.Results().Open();
        fetcher.replies = {Ok(Page({c.item}))};
        EXPECT_EQ(Run(), "");
        const ResultRow& row = OnlyRow();
        EXPECT_EQ(row.TANIM, c.description);
        EXPECT_EQ(row.HIT, c.views);
        // From here on the expected values are the same for each case: these fields are absent, or
        // of the wrong type as in the last case.
        EXPECT_EQ(row.BASLIK, "");
        EXPECT_EQ(row.TAGS, "");
        EXPECT_EQ(row.SURE, "");
        EXPECT_EQ(row.RESIM, "");
        EXPECT_EQ(row.KANAL, "");
        EXPECT_EQ(row.YAYIN, "");
    }
}

// Only a whole JSON number from 1 to 315360000 is shown; 0, a larger value, "253" in quotes and
// even 253.0 give an empty text. Hours appear once there are some and don't roll over into days:
// 3723 is 1:02:03 and 93600 is 26:00:00.
TEST(DailymotionAnswer, DurationsInSeconds) {
    const struct {
        std::string json, shown;
    } cases[] = {
        {"253", "4:13"},
        {"45", "0:45"},
        {"3723", "1:02:03"},
        {"93600", "26:00:00"},
        {"315360000", "87600:00:00"},  // ten years, the longest
        {"0", ""},
        {"315360001", ""},
        {"18446744073709551615", ""},
        {"-1", ""},
        {"\"253\"", ""},
        {"253.0", ""},
        {"253.5", ""},
        {"null", ""},
        {"true", ""},
        {"[253]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto page = ReadDailymotionAnswer(Page({R"("id":"a","duration":)" + c.json}));
        // These two must be ASSERTs, because the lines after them dereference the page and index
        // its first video.
        ASSERT_TRUE(page);
        ASSERT_EQ(page->videos.size(), 1u);
        EXPECT_EQ(page->videos[0].duration, c.shown);
    }
    // An item with no duration at all is still listed, with an empty text.
    const auto none = ReadDailymotionAnswer(Page({R"("id":"a")"}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->videos.at(0).duration, "");
}

// An item without a string id, or with one already listed in this search
// (on this page or an earlier one), gives no row; of a page, the first 50
// distinct ids are read.
TEST_F(DailymotionTest, AnIdGivesOneRowASearch) {
    // The first page yields a and b out of seven items, and the second adds only c, so three rows
    // remain.
    settings.pages = 2;
    std::vector<std::string> first = {Item("a", 5),   R"("title":"no id")", R"("id":7)",
                                      R"("id":null)", R"("id":"")",         Item("a", 9),
                                      Item("b")};
    fetcher.replies = {Ok(Page(first, "true")), Ok(Page({Item("b"), Item("c"), Item("a")}))};
    EXPECT_EQ(Run(), "");
    const ResultTable& rows = context.Results();
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.Row(0).VIDEO, "a");
    EXPECT_EQ(rows.Row(0).HIT, 5) << "the first of an id is its row";
    // The answers claim totals of 7 and 3, so the number found follows the rows listed and not the
    // `total` field.
    EXPECT_EQ(context.TotalFound(), 3);

    // The ids run from v0 to v54 and then start again at v0. The first 50 distinct ones end at
    // v49, so v50 to v54 are dropped though they are new.
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) many.push_back(Item("v" + std::to_string(i % 55)));
    const auto page = ReadDailymotionAnswer(Page(many));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->videos.size(), 50u);
    EXPECT_EQ(page->videos.back().id, "v49");
}

// The limit counts characters, not UTF-8 bytes: "ş" takes two bytes in the answer and one, FE, in
// the row. A cut at 5000 UTF-8 bytes would leave 2500 letters.
TEST_F(DailymotionTest, TheDescriptionKeepsItsFirst5000Characters) {
    std::string long_;
    for (int i = 0; i < 6000; ++i) long_ += "ş";
    fetcher.replies = {Ok(Page({R"("id":"a","description":")" + long_ + "\""}))};
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(OnlyRow().TANIM, std::string(5000, '\xFE'));
}

TEST_F(DailymotionTest, ErrorsInTheUsersWords) {
    const std::string longMessage(300, 'm');
    // The number shown is the HTTP status, not the code in the body, as the 403 reply with code
    // 400 tells. A body without a readable message leaves the text after the colon empty, a
    // message is cut at 200 characters, and status 0 shows the connection's own error. A 200 reply
    // still fails when it isn't JSON, isn't an object at the top or has no array as `list`; the
    // last case has balanced brackets but is refused too.
    const struct {
        ApiReply reply;
        std::string text;
    } cases[] = {
        {{400, R"({"error":{"code":400,"message":"Unknown field: x","type":"invalid_parameter"}})",
          ""},
         "Dailymotion hatası 400: Unknown field: x"},
        {{403, R"({"error":{"code":400,"message":"Yasak <b>şey</b>","type":"access_forbidden"}})",
          ""},
         "Dailymotion hatası 403: Yasak <b>şey</b>"},
        {{500, "<html>Internal Server Error</html>", ""}, "Dailymotion hatası 500: "},
        {{404, R"({"error":{"code":404}})", ""}, "Dailymotion hatası 404: "},
        {{429, R"({"error":{"message":")" + longMessage + R"("}})", ""},
         "Dailymotion hatası 429: " + std::string(200, 'm')},
        {{0, "", "Couldn't connect to server"},
         "Dailymotion'a ulaşılamadı: Couldn't connect to server"},
        {Ok("<html>not json</html>"), "Dailymotion'dan anlaşılmayan yanıt."},
        {Ok(R"({"list":{"id":"a"}})"), "Dailymotion'dan anlaşılmayan yanıt."},
        {Ok(R"([{"list":[]}])"), "Dailymotion'dan anlaşılmayan yanıt."},
        {Ok(R"({"list":[)" + std::string(100, '[') + std::string(100, ']') + "]}"),
         "Dailymotion'dan anlaşılmayan yanıt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fetcher.replies = {c.reply};
        EXPECT_EQ(Run(), T(c.text));
    }

    // The English texts, and the rows of the pages before the failure stay.
    context.SetLangCode("ENG");
    // The wording comes from the ini section of the chosen language. The blank at the end of the
    // value is needed, as the status is appended directly.
    context.Settings().WriteIni("LENG", "dmerror", "Dailymotion error ");
    context.Results().Open();
    // has_more is true on the first page, so a second request is made, and it is this one that
    // fails.
    fetcher.replies = {Ok(Page({Item("a")}, "true")), {500, R"({"error":{"message":"down"}})", ""}};
    EXPECT_EQ(Run(), "Dailymotion error 500: down");
    EXPECT_EQ(context.Results().RowCount(), 1);
}

// The stop flag is looked at before every request, and a request stopped
// under way ends the run with the rows so far and no error.
TEST_F(DailymotionTest, AStopEndsTheRun) {
    // Five pages are allowed and each reply promises more, so nothing but the stop can end the run
    // after two requests.
    settings.pages = 5;
    fetcher.replies = {Ok(Page({Item("a")}, "true")), Ok(Page({Item("b")}, "true")),
                       Ok(Page({Item("c")}, "true"))};
    // The flag goes up during the second request. That answer still arrives in full and its row is
    // kept; the third request is not made.
    fetcher.onGet = [&] {
        if (fetcher.asked.size() == 2) context.StopRequested() = true;
    };
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(context.Results().RowCount(), 2);

    // Flag, rows, addresses and hook are all reset for the second half; with the hook left in
    // place, the flag would go up again at the second request.
    context.StopRequested() = false;
    context.Results().Open();
    fetcher.asked.clear();
    fetcher.onGet = nullptr;
    // Here the flag stays down and the reply alone says it was stopped. The run must end without
    // an error and without going on to the third reply, leaving the first page's row.
    ApiReply stopped;
    stopped.stopped = true;
    fetcher.replies = {Ok(Page({Item("a")}, "true")), stopped, Ok(Page({Item("c")}))};
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(context.Results().RowCount(), 1);
}

TEST(DailymotionSettings, ReadsItsSection) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // Nothing has been written to the ini file yet, so these are the built-in values that the
    // refused entries below fall back to.
    const DailymotionSettings defaults = DailymotionSettings::Read(ini);
    EXPECT_EQ(defaults.host, "https://api.dailymotion.com");
    EXPECT_EQ(defaults.pages, 2);
    EXPECT_EQ(defaults.embed, "https://www.dailymotion.com/embed/video/");
    EXPECT_EQ(defaults.watch, "https://www.dailymotion.com/video/");

    // Numbers above 10 are brought down to 10, even one too large for an int. Whatever is below 1
    // or not purely a whole number gives the default 2 and not the nearest limit; a leading blank
    // or a trailing letter is enough for that.
    const struct {
        std::string pages;
        int read;
    } pages[] = {{"1", 1},  {"7", 7},  {"10", 10},          {"11", 10}, {"99999999999", 10},
                 {"0", 2},  {"-3", 2}, {"-99999999999", 2}, {"2.5", 2}, {"abc", 2},
                 {" 3", 2}, {"3x", 2}};
    for (const auto& c : pages) {
        ini.WriteIni("DAILYMOTION", "Pages", c.pages);
        EXPECT_EQ(DailymotionSettings::Read(ini).pages, c.read) << c.pages;
    }

    // A slash at the end is dropped. Plain http is accepted for the local machine only, whatever
    // the case of its name, and the spelling is kept. The whole host name must match:
    // 127.0.0.1.example.com merely begins like a local address and gets the default.
    const struct {
        std::string host, read;
    } hosts[] = {
        {"https://dm.example/", "https://dm.example"},
        {"http://127.0.0.1:8461", "http://127.0.0.1:8461"},
        {"http://LocalHost:1", "http://LocalHost:1"},
        {"http://dm.example", "https://api.dailymotion.com"},
        {"http://127.0.0.1.example.com", "https://api.dailymotion.com"},
        {"ftp://127.0.0.1", "https://api.dailymotion.com"},
    };
    for (const auto& c : hosts) {
        ini.WriteIni("DAILYMOTION", "Host", c.host);
        EXPECT_EQ(DailymotionSettings::Read(ini).host, c.read) << c.host;
    }

    // The player and watch addresses are checked as well: a javascript address gives the default,
    // while http on the local machine is taken as written.
    ini.WriteIni("DAILYMOTION", "Embed", "javascript:alert(1)//");
    ini.WriteIni("DAILYMOTION", "Watch", "http://127.0.0.1:8461/video/");
    EXPECT_EQ(DailymotionSettings::ReadEmbed(ini), defaults.embed);
    EXPECT_EQ(DailymotionSettings::ReadWatch(ini), "http://127.0.0.1:8461/video/");
}

// The whole run against the demo server, as the search box starts it: all
// of the catalogue's matches on as many pages as has_more asks for.
TEST(DailymotionDemo, FindsTheCatalogueThroughTheSearchRun) {
    test::DemoServer server;
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // Plain http passes the check on this setting only for a local address, so the demo server has
    // to listen on one; otherwise the default host would be used.
    ini.WriteIni("DAILYMOTION", "Host", "http://" + server.HostPort());
    ini.WriteIni("DAILYMOTION", "Pages", "10");
    test::TestContext context{folder};
    context.SetSearchSource("Dailymotion");
    context.SetPictureOption(true);
    test::FakeSearchView view;
    view.box = T("a");
    PageLoader loader;
    // The checks follow at once, so the run has to be finished when Start returns.
    SearchRun(context, view, loader, Hosts::AllAt(server.HostPort())).Start();
    const int matches = test::DemoMatches("a");
    ASSERT_GT(matches, 50) << "the search wants a second page";
    const ResultTable& rows = context.Results();
    // Ten pages of 50 rows make 500 the most that can be listed.
    ASSERT_EQ(rows.RowCount(), std::min(matches, 500));
    for (int r = 0; r < rows.RowCount(); ++r) {
        const ResultRow& row = rows.Row(r);
        EXPECT_EQ(row.SOURCE, "Dailymotion");
        EXPECT_EQ(row.RESIM, server.Url("/dm/thumb/" + row.VIDEO + ".jpg"));
        EXPECT_FALSE(row.BASLIK.empty());
        // No Watch entry was written, so the address is the default one even though the search
        // went to the demo server.
        EXPECT_EQ(row.IZLE, "https://www.dailymotion.com/video/" + row.VIDEO);
        EXPECT_FALSE(row.KANAL.empty());
        EXPECT_FALSE(row.KANALID.empty());
        EXPECT_FALSE(row.YAYIN.empty());
        // Rows go from most to least viewed, and equal counts may stand next to each other. The
        // first row has none before it to compare with.
        if (r > 0) {
            EXPECT_GE(rows.Row(r - 1).HIT, row.HIT);
        }
    }
    EXPECT_EQ(context.pictureAddresses.size(), static_cast<std::size_t>(rows.RowCount()));
    // The server's log is searched for each video request; stepping one past a hit keeps the loop
    // from finding the same one again.
    std::size_t requests = 0;
    for (std::size_t at = 0; (at = server.Log().find("GET /videos?", at)) != std::string::npos;
         ++at) {
        ++requests;
    }
    // Adding 49 rounds the division up: 51 matches need 100 / 50 = 2 pages, 100 matches need 149 /
    // 50 = 2, and 501 would need 11 but stop at the cap of 10.
    EXPECT_EQ(requests, static_cast<std::size_t>(std::min((matches + 49) / 50, 10)));
    EXPECT_EQ(context.StatusText(),
              T("Bulunan: ") + std::to_string(rows.RowCount()) + LangDefault("Stop"));
}

}  // namespace
}  // namespace pelorin
