// The Internet Archive source: its settings, request, paging, rows (lists,
// HTML descriptions, run times), duplicates, the duration filter, stop and
// errors, against hand-written answers and against the demo server.
#include "search/Archive.h"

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

// Builds one answer by pasting text, so each doc is the inside of a JSON object without its
// braces, and numFound must be a bare JSON number. An empty numFound leaves the field out, which
// is how a test gets an answer without a total.
std::string Page(const std::vector<std::string>& docs, const std::string& numFound = "1000") {
    std::string list;
    for (const std::string& doc : docs) list += (list.empty() ? "{" : ",{") + doc + "}";
    return R"({"responseHeader":{"status":0,"QTime":3},"response":{)" +
           (numFound.empty() ? std::string() : R"("numFound":)" + numFound + ",") +
           R"("start":0,"docs":[)" + list + "]}}";
}

// The id is pasted in unescaped, so it must hold no quote or backslash. The downloads value lets a
// test tell two docs with the same id apart.
std::string Doc(const std::string& id, std::int64_t downloads = 1) {
    return R"("identifier":")" + id + R"(","downloads":)" + std::to_string(downloads);
}

// Fifty docs match the rows=50 of the request, so the page does not look like the last one. Use a
// different prefix for each page, or the ids repeat and are dropped as duplicates.
std::vector<std::string> FullPage(const std::string& prefix) {
    std::vector<std::string> docs;
    for (int i = 0; i < 50; ++i) docs.push_back(Doc(prefix + std::to_string(i)));
    return docs;
}

class ArchiveTest : public ::testing::Test {
  protected:
    ArchiveTest() { settings.host = "https://ia.example"; }

    // Runs a whole search on the scripted replies and returns the message of a PelorinError, or an
    // empty string when the run ends without one. Rows stored before an error stay in the context
    // for the test to count.
    std::string Run(std::string_view text = "kedi") {
        try {
            RunSteps(*ArchiveSearch(context, settings, T(text)), context, fetcher);
        } catch (const PelorinError& e) {
            return e.what();
        }
        return {};
    }

    const ResultRow& OnlyRow() {
        EXPECT_EQ(context.Results().RowCount(), 1);
        return context.Results().Row(0);
    }

    // The folder must stay above the context, which is built from it and has to be destroyed
    // before it.
    test::TempFolder folder;
    test::TestContext context{folder};
    ArchiveSettings settings;
    test::ScriptedFetcher fetcher;
};

TEST_F(ArchiveTest, TheRequestOfEachPage) {
    settings.pages = 2;
    fetcher.replies = {Ok(Page(FullPage("a"))), Ok(Page(FullPage("b"))), Ok(Page(FullPage("c")))};
    // The outer spaces are trimmed and the rest goes into the q parameter as percent-encoded
    // UTF-8: ş becomes %C5%9F, and &, = and ? become %26, %3D and %3F, so typed text cannot start
    // a parameter of its own.
    EXPECT_EQ(Run("  kedi şarkı&=? "), "");
    ASSERT_EQ(fetcher.asked.size(), 2u) << "the cap of two pages, though there are more";
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(fetcher.asked[k - 1],
                  "https://ia.example/advancedsearch.php?q=%28kedi%20%C5%9Fark%C4%B1%26%3D%3F%29"
                  "%20AND%20mediatype%3A%28movies%29&fl[]=identifier&fl[]=title&fl[]=description"
                  "&fl[]=downloads&fl[]=runtime&fl[]=publicdate&fl[]=creator&fl[]=subject"
                  "&rows=50&page=" +
                      std::to_string(k) + "&output=json");
    }
    EXPECT_EQ(context.Results().RowCount(), 100);
}

TEST_F(ArchiveTest, PagingEndsWithTheResults) {
    // A cap far above what the cases ask for, so that only the answers can end the paging.
    settings.pages = 10;
    // Either a short page or a reached total ends the search. With 50 rows on the first page, a
    // total of 50 needs no second request but 51 does; with no total, the one-row second page is
    // what ends it. A first page of one row ends it at once, even though the total claims 1000.
    const struct {
        std::vector<std::string> first;
        std::string numFound;
        std::size_t asked;
    } cases[] = {
        {FullPage("a"), "1000", 2}, {FullPage("a"), "50", 1}, {FullPage("a"), "51", 2},
        {FullPage("a"), "", 2},     {{Doc("a")}, "1000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numFound + " " + std::to_string(c.first.size()));
        // Opening the table again empties it, so each case starts without the rows of the one
        // before.
        context.Results().Open();
        fetcher.asked.clear();
        fetcher.replies = {Ok(Page(c.first, c.numFound)), Ok(Page({Doc("z")}, c.numFound)),
                           Ok(Page(FullPage("q")))};
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(fetcher.asked.size(), c.asked);
    }
}

TEST_F(ArchiveTest, EveryFieldOfARow) {
    fetcher.replies = {Ok(Page({
        R"("identifier":"kedi_film_1950","title":["Kedi şarkısı 🐱","Second title"],)"
        R"("description":["<p>Çok <b>güzel</b></p>\n\n<br/>bir   video &amp; &lt;b&gt; &#350;&#x131;k",)"
        R"("ikinci  parça"],"downloads":3000000000,"runtime":"1:02:03",)"
        R"("publicdate":"2010-03-04T05:06:07Z","creator":["Kedi Dünyası","Başka"],)"
        R"("subject":["kedi","şarkı",7,"müzik"])",
    }))};
    EXPECT_EQ(Run(), "");
    const ResultRow& row = OnlyRow();
    EXPECT_EQ(row.VIDEO, "kedi_film_1950");
    // The first title of the list is taken, and the cat, which the program's single-byte Turkish
    // code page cannot hold, turns into a question mark.
    EXPECT_EQ(row.BASLIK, T("Kedi şarkısı ?"));
    // The parts of the list are joined with a space, tags become gaps and runs of white space
    // shrink to one. Entities are decoded after the tags are gone, so &lt;b&gt; survives as a
    // literal <b>.
    EXPECT_EQ(row.TANIM, T("Çok güzel bir video & <b> Şık ikinci parça"));
    // The number 7 is skipped because only strings count as tags.
    EXPECT_EQ(row.TAGS, T("kedi,şarkı,müzik"));
    EXPECT_EQ(row.SURE, "1:02:03");
    // Three billion does not fit a signed 32-bit integer, so this fails if the count is ever
    // narrowed.
    EXPECT_EQ(row.HIT, 3000000000);
    EXPECT_EQ(row.RESIM, "https://ia.example/services/img/kedi_film_1950");
    EXPECT_EQ(row.SOURCE, "Archive");
    EXPECT_EQ(row.IZLE, "https://ia.example/details/kedi_film_1950");
    EXPECT_EQ(row.KANAL, T("Kedi Dünyası"));
    EXPECT_EQ(row.KANALID, "");
    EXPECT_EQ(row.YAYIN, "2010-03-04T05:06:07Z");
}

// Single strings where lists may stand, and what is neither.
TEST_F(ArchiveTest, StringsListsAndOddValues) {
    // A list gives its first string, so [5,"T2"] yields T2, while an object, a null or a bare
    // number yields empty text. A subject that is one string is kept whole, semicolon included.
    // Downloads count only as a whole number that is not negative: -3, "12" and 1.5 all become 0.
    const struct {
        std::string doc;
        std::string title, description, tags, creator;
        std::int64_t views;
    } cases[] = {
        {R"("identifier":"a","title":"T","description":"D","subject":"kedi; köpek","creator":"C")",
         "T", "D", "kedi; köpek", "C", 0},
        {R"("identifier":"a","title":[5,"T2"],"description":[],"subject":[],"creator":[],)"
         R"("downloads":-3)",
         "T2", "", "", "", 0},
        {R"("identifier":"a","title":{"x":1},"description":null,"subject":5,"downloads":"12")", "",
         "", "", "", 0},
        {R"("identifier":"a","downloads":1.5)", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        context.Results().Open();
        fetcher.replies = {Ok(Page({c.doc}))};
        EXPECT_EQ(Run(), "");
        const ResultRow& row = OnlyRow();
        EXPECT_EQ(row.BASLIK, T(c.title));
        EXPECT_EQ(row.TANIM, T(c.description));
        EXPECT_EQ(row.TAGS, T(c.tags));
        EXPECT_EQ(row.KANAL, T(c.creator));
        EXPECT_EQ(row.HIT, c.views);
    }
}

TEST(ArchiveAnswer, DescriptionsAsPlainText) {
    // An entity that cannot be decoded stays as written: names outside the basic five, code point
    // 0, the surrogate D800, and 1114112, which is one past the last Unicode code point. White
    // space that comes from an entity is folded and trimmed like any other, so &#10;a&#9;b&#32;
    // ends as "a b".
    const struct {
        std::string html, plain;
    } cases[] = {
        {"<p>one</p><p>two</p>", "one two"},
        {"  a \t\r\n b  ", "a b"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#65;&#x42;&#X43;&#305;", "ABCı"},
        {"&amp;lt;", "&lt;"},                        // decoded once
        {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},  // escaped tags are text
        {"&nbsp;&copy;&#0;&#xD800;&#1114112;&#x;&#;&",
         "&nbsp;&copy;&#0;&#xD800;&#1114112;&#x;&#;&"},
        {"a < b > c", "a < b > c"},  // no tag
        {"x<a href=\"y\">link</a>", "x link"},
        {"open <b unclosed", "open <b unclosed"},
        {"<!-- note -->text", "text"},
        {"&#10;a&#9;b&#32;", "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainDescription(c.html), c.plain) << c.html;
}

TEST(ArchiveAnswer, RunTimes) {
    // Times are brought to one form: 253 seconds is 4 * 60 + 13, so 4:13, and 75:00 becomes
    // 1:15:00. Minutes may pass 59 only when no hours are given, so 1:60:00 is refused. Zero and
    // unreadable values give an empty text.
    const struct {
        std::string runtime, shown;
    } cases[] = {
        {"1:02:03", "1:02:03"},
        {"01:02:03", "1:02:03"},
        {"0:04:13", "4:13"},
        {"4:13", "4:13"},
        {"04:13", "4:13"},
        {"59:59", "59:59"},
        {"75:00", "1:15:00"},
        {"253", "4:13"},
        {"3723", "1:02:03"},
        {"0", ""},
        {"00:00:00", ""},
        {"4:13.5", ""},
        {"4:60", ""},
        {"1:60:00", ""},
        {"123:45", ""},
        {"4:3", ""},
        {"4 min", ""},
        {"", ""},
        {":13", ""},
        {"1::13", ""},
        {"-5", ""},
        {"1:02:03:04", ""},
        {"999999999999", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchiveRuntime(c.runtime), c.shown) << c.runtime;
    // A JSON number of seconds counts as one.
    const auto page = ReadArchiveAnswer(Page({R"("identifier":"a","runtime":253)"}), "h");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->videos.at(0).duration, "4:13");
}

TEST_F(ArchiveTest, AnIdentifierGivesOneRowASearch) {
    // The second page is asked for although the first yields only 47 rows, because a page's length
    // is judged by its docs and not by the rows kept.
    settings.pages = 2;
    std::vector<std::string> first = FullPage("p");
    first[0] = Doc("a", 5);
    first[1] = R"("title":"no identifier")";
    first[2] = R"("identifier":["a"])";
    first[3] = Doc("a", 9);
    fetcher.replies = {Ok(Page(first)), Ok(Page({Doc("p10"), Doc("c"), Doc("a")}))};
    EXPECT_EQ(Run(), "");
    // The first page gives "a" and p4 to p49, 47 rows; the doc without an identifier, the one with
    // a list for it and the second "a" are dropped. The second page adds only "c", since p10 and
    // "a" were already seen.
    ASSERT_EQ(context.Results().RowCount(), 48);
    // The first copy wins: 5 downloads, not the 9 or the 1 of the later ones.
    EXPECT_EQ(context.Results().Row(0).HIT, 5);
}

TEST_F(ArchiveTest, ErrorsInTheUsersWords) {
    // The server's reason may be a string or an object with a msg, and is cut at 200 characters; a
    // body that is not JSON leaves it empty. Status 0 means no HTTP answer came, so the network's
    // own text is shown. A successful status with no docs list inside response counts as
    // unreadable.
    const struct {
        ApiReply reply;
        std::string text;
    } cases[] = {
        {{400, R"({"error":"Invalid sort"})", ""}, "Internet Archive hatası 400: Invalid sort"},
        {{500, R"({"error":{"msg":"down"}})", ""}, "Internet Archive hatası 500: down"},
        {{503, "<html>busy</html>", ""}, "Internet Archive hatası 503: "},
        {{400, R"({"error":")" + std::string(300, 'e') + R"("})", ""},
         "Internet Archive hatası 400: " + std::string(200, 'e')},
        {{0, "", "Timeout was reached"}, "Internet Archive'e ulaşılamadı: Timeout was reached"},
        {Ok("nope"), "Internet Archive'den anlaşılmayan yanıt."},
        {Ok(R"({"response":{"docs":{}}})"), "Internet Archive'den anlaşılmayan yanıt."},
        {Ok(R"({"docs":[]})"), "Internet Archive'den anlaşılmayan yanıt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fetcher.replies = {c.reply};
        EXPECT_EQ(Run(), T(c.text));
    }
    // Another user's listener, and a reason the network library names, in
    // the interface's words.
    ApiReply refused;
    refused.refused = "127.0.0.1:9";
    fetcher.replies = {refused};
    EXPECT_EQ(Run(), LangDefault("loopbackother") + "127.0.0.1:9");
    // The error code 7 selects the translated text, which replaces the library's English sentence.
    fetcher.replies = {{0, "", "Couldn't connect to server", 7}};  // CURLE_COULDNT_CONNECT
    EXPECT_EQ(Run(), T("Internet Archive'e ulaşılamadı: ") + LangDefault("netrefused"));

    context.SetLangCode("ENG");
    context.Settings().WriteIni("LENG", "iaunreadable",
                                "The Internet Archive's answer could not be read.");
    context.Results().Open();
    // The second page is broken JSON, so the error comes after 50 rows are already in the table,
    // and they must stay there.
    fetcher.replies = {Ok(Page(FullPage("a"))), Ok("{")};
    EXPECT_EQ(Run(), "The Internet Archive's answer could not be read.");
    EXPECT_EQ(context.Results().RowCount(), 50);
}

TEST_F(ArchiveTest, AStopEndsTheRun) {
    settings.pages = 5;
    ApiReply stopped;
    // A stopped reply is not an error: the run ends with no message, keeps the first page's rows
    // and never asks for the third.
    stopped.stopped = true;
    fetcher.replies = {Ok(Page(FullPage("a"))), stopped, Ok(Page(FullPage("c")))};
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(context.Results().RowCount(), 50);
}

TEST(ArchiveSettings, ReadsItsSection) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // The file has no settings yet, so these are the defaults.
    EXPECT_EQ(ArchiveSettings::Read(ini).host, "https://archive.org");
    EXPECT_EQ(ArchiveSettings::Read(ini).pages, 2);
    EXPECT_EQ(ArchiveSettings::ReadEmbed(ini), "https://archive.org/embed/");
    ini.WriteIni("ARCHIVE", "Host", "http://ia.example");
    EXPECT_EQ(ArchiveSettings::Read(ini).host, "https://archive.org") << "http only for loopback";
    // The final slash is dropped, so that paths such as /details/ can be appended without doubling
    // it.
    ini.WriteIni("ARCHIVE", "Host", "http://localhost:9/");
    EXPECT_EQ(ArchiveSettings::Read(ini).host, "http://localhost:9");
    EXPECT_EQ(ArchiveSettings::ReadWatch(ini), "http://localhost:9/details/");
    ini.WriteIni("ARCHIVE", "Pages", "12");
    EXPECT_EQ(ArchiveSettings::Read(ini).pages, 10);
}

TEST(ArchiveDemo, FindsTheCatalogueThroughTheSearchRun) {
    test::DemoServer server;
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    ini.WriteIni("ARCHIVE", "Host", "http://" + server.HostPort());
    // Ten pages of 50 allow 500 rows, so the catalogue's matches must stay within that for the row
    // count below to agree.
    ini.WriteIni("ARCHIVE", "Pages", "10");
    test::TestContext context{folder};
    context.SetSearchSource("Archive");
    test::FakeSearchView view;
    view.box = T("a");
    PageLoader loader;
    SearchRun(context, view, loader, Hosts::AllAt(server.HostPort())).Start();
    const int matches = test::DemoMatches("a");
    // More than one page of matches is needed, or the test would not exercise paging.
    ASSERT_GT(matches, 50);
    // The rows are read straight after Start, which relies on the search being complete when it
    // returns.
    const ResultTable& rows = context.Results();
    ASSERT_EQ(rows.RowCount(), matches);
    for (int r = 0; r < rows.RowCount(); ++r) {
        const ResultRow& row = rows.Row(r);
        EXPECT_TRUE(row.VIDEO.starts_with("pelorin-film-")) << row.VIDEO;
        EXPECT_EQ(row.RESIM, server.Url("/services/img/" + row.VIDEO));
        EXPECT_EQ(row.IZLE, server.Url("/details/" + row.VIDEO));
        EXPECT_EQ(row.TANIM.find('<'), std::string::npos) << "the demo's HTML is taken out";
        EXPECT_FALSE(row.SURE.empty());
        EXPECT_FALSE(row.KANAL.empty());
    }
    // Rounds up to whole pages: 51 matches take 2 requests and so do 100, so a last page that is
    // exactly full must not cause an extra, empty one.
    EXPECT_EQ(test::Occurrences(server.Log(), "GET /advancedsearch.php?"), (matches + 49) / 50);
}

}  // namespace
}  // namespace pelorin
