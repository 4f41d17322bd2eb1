#include "search/SearchRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "settings/Error.h"
#include "settings/Language.h"
#include "settings/net/PageLoader.h"
#include "settings/text/Codec.h"
#include "tests/core/Fakes.h"
#include "tests/core/LocalServer.h"
#include "tests/core/PageBuilders.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;

TEST(EncodeQuery, EncodesExactlyTheTableRows) {
    EXPECT_EQ(EncodeQuery(T("çay ŞEKER")), "%C3%A7ay+%C5%9EEKER");
    EXPECT_EQ(EncodeQuery("\"kedi\""), "%22kedi%22");
    EXPECT_EQ(EncodeQuery(T("öçışğüÖÇŞİĞÜ")),
              "%C3%B6%C3%A7%C4%B1%C5%9F%C4%9F%C3%BC%C3%96%C3%87%C5%9E%C4%B0%C4%9E%C3%9C");
    EXPECT_EQ(EncodeQuery(T("a&b+c%d=e<>\t")), "a%26b%2Bc%25d%3De<>\t");
    // Letters beyond the Turkish ones as their UTF-8 bytes, as those are;
    // a byte the code page leaves undefined as its C1 control.
    EXPECT_EQ(EncodeQuery(T("âîé€")), "%C3%A2%C3%AE%C3%A9%E2%82%AC");
    EXPECT_EQ(EncodeQuery("\x81"), "%C2%81");
    EXPECT_EQ(EncodeQuery("#c# #"), "%23c%23+%23");
    EXPECT_EQ(EncodeQuery(""), "");
}

// Gives each test a fresh settings folder, context, view and browser. folder_ must stay declared
// before context_, because members are built in declaration order and the context's settings path
// comes from the folder.
class SearchRunTest : public ::testing::Test {
  protected:
    SearchRunTest() : context_(IniFile(folder_ / "pelorin.Ini")) { context_.Results().Open(); }

    SearchRun MakeRun(Browser& browser) {
        // Each source gets a different host, so an expected address also proves that the run
        // picked the right one. The browser is a parameter because one test needs a new one for
        // every run.
        return SearchRun(
            context_, view_, browser,
            Hosts{"m:1", {{"Youtube", "y:2"}, {"Google", "g:3"}, {"Milliyet", "l:4"}}});
    }

    std::string StartText() const { return LangDefault("Start"); }
    std::string StopText() const { return LangDefault("Stop"); }

    test::TempFolder folder_;
    BasicSearchContext context_;
    test::FakeSearchView view_;
    test::FakeBrowser browser_;
};

// The row and the status text are put there first to show that an empty box returns before
// anything is cleared. An unknown source, tested further down, does empty the table.
TEST_F(SearchRunTest, EmptyBoxStartsNothing) {
    context_.SetStatusText("before");
    context_.Results().Append();
    context_.Results().SetString(ResultField::VIDEO, "kept");
    context_.Results().Post();
    MakeRun(browser_).Start();
    EXPECT_EQ(context_.StatusText(), "before");
    EXPECT_TRUE(browser_.addresses.empty());
    EXPECT_TRUE(view_.events.empty());
    EXPECT_EQ(context_.Results().RowCount(), 1);
}

// The page source never runs out: 49 pages, offsets 0..480, then the run
// ends with the idle state back and the stop text after the last count.
TEST_F(SearchRunTest, GoogleAsksForOffsets0To480AndStopsAt49Pages) {
    context_.SetSearchSource("Google");
    view_.box = T("çay & \"şeker\"");
    browser_.serve = [](const std::string& url) {
        return test::GoogleResult(url.substr(url.rfind('=') + 1));
    };
    MakeRun(browser_).Start();

    ASSERT_EQ(browser_.addresses.size(), 49u);
    for (int k = 1; k <= 49; ++k) {
        EXPECT_EQ(browser_.addresses[k - 1],
                  "http://g:3/videosearch?q=%C3%A7ay+%26+%22%C5%9Feker%22&so=0&start=" +
                      std::to_string((k - 1) * 10));
    }
    EXPECT_EQ(context_.Results().RowCount(), 49);
    EXPECT_EQ(context_.TotalFound(), 49);
    EXPECT_EQ(context_.StatusText(), "Bulunan49" + StopText());
    EXPECT_EQ(view_.events, (std::vector<std::string>{"animation on", "stop shown", "stop hidden",
                                                      "animation off"}));
    EXPECT_EQ(view_.pages.back(), std::make_pair(49, true));
}

// No source is set, so the address is that of the default, Youtube. The page is still reported to
// the view, with false, before the run ends with a count of 0.
TEST_F(SearchRunTest, ParserFalseOnPage1LoadsOnePageAndEndsNormally) {
    view_.box = T("çay");
    browser_.serve = [](const std::string&) { return std::string("<P>nothing</P>"); };
    MakeRun(browser_).Start();
    EXPECT_EQ(browser_.addresses,
              (std::vector<std::string>{"http://y:2/results?search_type=search_videos&search_query="
                                        "%C3%A7ay&search_sort=&search_category=0&page=1"}));
    EXPECT_EQ(view_.pages, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(context_.StatusText(), LangDefault("Find") + "0" + StopText());
}

TEST_F(SearchRunTest, StopDuringPage3ParsesPage3AndRequestsNoMore) {
    context_.SetSearchSource("Google");
    view_.box = "kedi";
    int served = 0;
    browser_.serve = [&](const std::string&) {
        return test::GoogleResult(std::to_string(++served));
    };
    // Page 3 never finishes loading by itself, so the run can only go on once Stop is called from
    // the pump.
    browser_.neverEnds = 3;
    SearchRun run = MakeRun(browser_);
    view_.onPump = [&] {
        if (browser_.addresses.size() == 3) run.Stop();
    };
    run.Start();
    EXPECT_EQ(browser_.addresses.size(), 3u);
    EXPECT_EQ(context_.Results().RowCount(), 3);
    // Rows count from 0, so this is the result of page 3, the page that was loading when the stop
    // came.
    EXPECT_EQ(context_.Results().Row(2).VIDEO, "3");
    // The request stays set after the run has ended.
    EXPECT_TRUE(context_.StopRequested());
    EXPECT_EQ(context_.StatusText(), "Bulunan3" + StopText());
    EXPECT_FALSE(run.Running());
}

TEST_F(SearchRunTest, UnknownSourceEmptiesTheTableAndLoadsNothing) {
    context_.SetSearchSource("youtube");  // letter case counts
    view_.box = "kedi";
    context_.Results().Append();
    context_.Results().Post();
    MakeRun(browser_).Start();
    EXPECT_TRUE(browser_.addresses.empty());
    EXPECT_EQ(context_.Results().RowCount(), 0);
    // No count stands between the two texts, because the run ended without handling a page.
    EXPECT_EQ(context_.StatusText(), StartText() + StopText());
}

// The box is read anew for every page, trimmed of blanks and control
// characters and sent as typed.
TEST_F(SearchRunTest, MilliyetReadsTheTrimmedBoxForEveryPage) {
    context_.SetSearchSource("Milliyet");
    view_.box = T(" \tkedi  çay\r\n");
    // Changes the box once page 1 is handled, so only a run that reads it again can ask for the
    // second address below. The outer blanks go, while the double blank inside the first query and
    // the quotes in the second stay.
    view_.onPage = [&](int) { view_.box = T("  köpek \"x\" "); };
    int served = 0;
    browser_.serve = [&](const std::string&) {
        // The page announces 2 results in all and carries one, so the run needs two pages and
        // stops when it has taken both.
        return test::MilliyetPage("2", test::MilliyetResult(std::to_string(++served)));
    };
    MakeRun(browser_).Start();
    EXPECT_EQ(browser_.addresses,
              (std::vector<std::string>{
                  T("http://l:4/videolar.asp?page=1&kanal=&aranacak=kedi  çay"),
                  T("http://l:4/videolar.asp?page=2&kanal=&aranacak=köpek \"x\"")}));
    EXPECT_EQ(context_.MilliyetTaken(), 2);
}

TEST_F(SearchRunTest, StartDuringARunIsIgnored) {
    context_.SetSearchSource("Google");
    view_.box = "kedi";
    // An empty page ends the outer run after one request, so a second address or a second
    // "animation on" could only come from the inner Start.
    browser_.serve = [](const std::string&) { return std::string(); };
    SearchRun run = MakeRun(browser_);
    view_.onPump = [&] { run.Start(); };
    run.Start();
    EXPECT_EQ(browser_.addresses.size(), 1u);
    EXPECT_EQ(std::count(view_.events.begin(), view_.events.end(), "animation on"), 1);
}

// A parser error ends the run: the idle state comes back, the status text
// keeps what it showed, and the error reaches the caller.
TEST_F(SearchRunTest, ErrorPutsBackTheIdleStateAndPropagates) {
    view_.box = "kedi";
    browser_.serve = [](const std::string&) {
        // The parser cannot take "12.345" in this place and throws. That happens before any count
        // is shown, which is why the status still holds the start text.
        return test::PageText(test::YoutubeResult("AbCdEfGhIjK", "12.345", "Kedi"));
    };
    SearchRun run = MakeRun(browser_);
    EXPECT_THROW(run.Start(), PelorinError);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(view_.events, (std::vector<std::string>{"animation on", "stop shown", "stop hidden",
                                                      "animation off"}));
    EXPECT_EQ(context_.StatusText(), StartText());
}

// The states a run reports, in order, as it ends each way.
TEST_F(SearchRunTest, RunReportsItsStatesUpToHowItEnded) {
    struct StateContext : BasicSearchContext {
        using BasicSearchContext::BasicSearchContext;
        void SetRunState(RunState state) override { states.push_back(state); }
        std::vector<RunState> states;
    };
    using S = RunState;
    const std::string good = test::PageText(test::YoutubeResult("AbCdEfGhIjK", "12", "Kedi"));
    const std::string bad = test::PageText(test::YoutubeResult("AbCdEfGhIjK", "1.2", "Kedi"));
    struct Case {
        const char* name;
        std::string page;
        bool stop;
        std::vector<S> states;
    };
    for (const Case& c : std::vector<Case>{
             {"complete", good, false, {S::Started, S::Complete}},
             {"stopped", good, true, {S::Started, S::Stopped}},
             {"failed", bad, false, {S::Started, S::Failed}},
         }) {
        SCOPED_TRACE(c.name);
        StateContext context(IniFile(folder_ / "pelorin.Ini"));
        context.Results().Open();
        test::FakeSearchView view;
        view.box = "kedi";
        test::FakeBrowser browser;
        browser.serve = [&](const std::string&) { return c.page; };
        SearchRun run(context, view, browser, Hosts::AllAt("h:1"));
        view.onPage = [&](int) {
            if (c.stop) run.Stop();
        };
        try {
            run.Start();
        } catch (const PelorinError&) {
        }
        EXPECT_EQ(context.states, c.states);
    }
}

// The window's wording of each state: the shipped texts bring the stop
// text's separator; the two new end words get one of their own.
TEST_F(SearchRunTest, RunStatusTextWordsEveryState) {
    IniFile ini(folder_ / "words.Ini");
    ini.WriteIni("LTR", "Stop", " - Arama Tamamland\xFD");
    ini.WriteIni("LENG", "Find", "Found: ");
    ini.WriteIni("LENG", "Stopped", "Search stopped");
    const struct {
        const char* lang;
        RunState state;
        std::string text;
    } cases[] = {
        {"TR", RunState::Started, StartText()},
        {"TR", RunState::Running, "Bulunan: 7"},
        {"TR", RunState::Complete, "Bulunan: 7 - Arama Tamamland\xFD"},
        {"TR", RunState::Stopped, "Bulunan: 7 - Arama durduruldu"},
        {"TR", RunState::Failed, "Bulunan: 7 - Arama hata ile bitti"},
        {"ENG", RunState::Stopped, "Found: 7 - Search stopped"},
        {"ENG", RunState::Failed, "Found: 7 - Arama hata ile bitti"},  // no English text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunStatusText(ini, c.lang, c.state, 7), c.text) << c.lang << " " << c.text;
    }
    EXPECT_EQ(ini.Lookup("LENG", "Failed"), "") << "nothing is written back";
}

// Over the real loader: the server goes away after page 1, so page 2 is a
// refused connection. That is the run's error, naming the host; the rows of
// page 1 stay, and it is not parsed twice.
TEST_F(SearchRunTest, RefusedConnectionEndsTheRunWithoutRepeatingRows) {
    auto server = std::make_optional<test::HttpServer>();
    server->Http().set_keep_alive_max_count(1);  // no idle connection to hold up its end
    server->Http().Get("/videosearch", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(test::GoogleResults(1, 2), "text/html");
    });
    server->Start();
    const std::string host = server->HostPort();
    context_.SetSearchSource("Google");
    view_.box = "kedi";
    view_.onPage = [&](int k) {
        if (k == 1) server.reset();
    };
    PageLoader loader;
    try {
        SearchRun(context_, view_, loader, Hosts::AllAt(host)).Start();
        ADD_FAILURE() << "no error";
    } catch (const PelorinError& error) {
        EXPECT_EQ(std::string(error.what()),
                  LangDefault("siteunreachable") + host + " (" + LangDefault("netrefused") + ")");
    }
    EXPECT_EQ(view_.pages, (std::vector<std::pair<int, bool>>{{1, true}}));
    ASSERT_EQ(context_.Results().RowCount(), 2);
    EXPECT_EQ(context_.Results().Row(0).VIDEO, "1");
    EXPECT_EQ(context_.Results().Row(1).VIDEO, "2");
}

// Over the real loader: a title is read as UTF-8 only where its page named
// no charset. A page that names one is code page bytes once captured (UTF-8
// converted, or the site's own code page), and there a capital followed by a
// typographic apostrophe ("\xDE\x92", "Ş’") stays two letters.
TEST_F(SearchRunTest, TitlesAreReadAsUtf8OnlyWherePagesNameNoCharset) {
    const std::string besiktas = T("BEŞİKTAŞ’IN maçı");  // code page bytes
    const struct {
        const char* type;
        std::string title;  // as the page holds it
        std::string read;   // as the row keeps it
    } cases[] = {
        {"text/html; charset=windows-1254", besiktas, besiktas},
        {"text/html; charset=utf-8", codec::Utf8FromCp1254(besiktas), besiktas},
        {"text/html", "Tezg\xC3\xA2ha \xC3\xA7\xC4\xB1kan", T("Tezgâha çıkan")},
        {"text/html", besiktas, T("BEŞİKTA?IN maçı")},  // named none: read as UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        test::HttpServer server;
        server.Http().Get("/videosearch", [&](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("start") == "0"
                                ? test::GoogleResult("1", " " + c.title)
                                : std::string(),
                            c.type);
        });
        server.Start();
        context_.SetSearchSource("Google");
        view_.box = "kedi";
        PageLoader loader;
        SearchRun(context_, view_, loader, Hosts::AllAt(server.HostPort())).Start();
        ASSERT_EQ(context_.Results().RowCount(), 1);
        EXPECT_EQ(context_.Results().Row(0).BASLIK, c.read);
        context_.Results().Close();
        context_.Results().Open();
    }
}

// A stop while a page loads parses the page as far as it arrived: cut at any
// byte, the run ends normally with the stop text, keeps the results that
// arrived whole and drops the one the page ends in.
TEST_F(SearchRunTest, StopMidPageKeepsTheWholeResultsAtEveryCut) {
    struct Case {
        const char* source;
        std::string head;                  // what stands before the results
        std::vector<std::string> results;  // three results, each as its text
        // The parser does not need the very end of a result. A first Google result of 100 bytes,
        // for example, may lack its final CR LF and counts as whole from length 98.
        std::size_t mayLack;               // end bytes a result may lack and still be whole
    };
    const Case cases[] = {
        {"Youtube",
         "",
         {test::PageText(test::YoutubeResult("AbCdEfGhIj1", "3")),
          test::PageText(test::YoutubeResult("AbCdEfGhIj2", "2")),
          test::PageText(test::YoutubeResult("AbCdEfGhIj3", "1"))},
         std::string_view("BR>\r\n").size()},
        {"Google",
         "",
         {test::GoogleResult("1"), test::GoogleResult("2"), test::GoogleResult("3")},
         std::string_view("\r\n").size()},
        {"Milliyet",
         test::MilliyetPage("3", ""),
         {test::MilliyetResult("1"), test::MilliyetResult("2"), test::MilliyetResult("3")},
         std::string_view("\r\n").size()},
    };
    for (const Case& c : cases) {
        std::string page = c.head;
        std::vector<std::size_t> wholeAt;  // length from which result i is whole
        for (const std::string& r : c.results) {
            page += r;
            // The page length so far includes the head and all earlier results, so this is a
            // position in the whole page and can be compared with the cut directly.
            wholeAt.push_back(page.size() - c.mayLack);
        }
        context_.SetSearchSource(c.source);
        view_.box = "kedi";
        // Runs from the empty page up to and including the full one.
        for (std::size_t length = 0; length <= page.size(); ++length) {
            SCOPED_TRACE(std::string(c.source) + " cut at " + std::to_string(length));
            // A new browser for each cut starts with no recorded addresses, which the guard in
            // onPump and the count of 1 below depend on.
            test::FakeBrowser browser;
            browser.neverEnds = 1;
            browser.serve = [&](const std::string&) { return page.substr(0, length); };
            SearchRun run = MakeRun(browser);
            view_.onPump = [&] {
                // Waits until the page has been asked for, so that the stop falls during its
                // loading and not before it.
                if (!browser.addresses.empty()) run.Stop();
            };
            ASSERT_NO_THROW(run.Start());
            // Counts the results whose needed bytes all lie within the cut. The comparison with
            // the row count works because each run empties the table of the cut before.
            const auto whole = std::count_if(wholeAt.begin(), wholeAt.end(),
                                             [&](std::size_t at) { return at <= length; });
            EXPECT_EQ(context_.Results().RowCount(), whole);
            EXPECT_EQ(browser.addresses.size(), 1u);
            EXPECT_TRUE(context_.StatusText().ends_with(StopText())) << context_.StatusText();
            EXPECT_FALSE(run.Running());
        }
    }
}

// A page that arrived whole keeps its error, stop or not.
TEST_F(SearchRunTest, StopAfterAWholePageKeepsItsError) {
    // Unlike in the test above, neverEnds is not set, so the page completes. The parser's error
    // must then reach the caller although Stop was called both during the load and after the page.
    view_.box = "kedi";
    browser_.serve = [](const std::string&) {
        return test::PageText(test::YoutubeResult("AbCdEfGhIjK", "12.345", "Kedi"));
    };
    SearchRun run = MakeRun(browser_);
    view_.onPage = [&](int) { run.Stop(); };
    view_.onPump = [&] {
        if (!browser_.addresses.empty()) run.Stop();
    };
    EXPECT_THROW(run.Start(), PelorinError);
}

// A '#' in the box reaches the server in every source's address, so page 2
// is asked for with the whole query and its own page number, not as the
// same address cut at the '#'.
TEST_F(SearchRunTest, HashInTheBoxKeepsTheRestOfEveryAddress) {
    struct Case {
        const char* source;
        const char* path;
        const char* textParam;
        const char* pageParam;
        std::string page;
    };
    const Case cases[] = {
        {"Youtube", "/results", "search_query", "page",
         test::PageText(test::YoutubeResult("AbCdEfGhIjK", "12"))},
        {"Google", "/videosearch", "q", "start", test::GoogleResults(1, 1)},
        {"Milliyet", "/videolar.asp", "aranacak", "page",
         test::MilliyetPage("9", test::MilliyetResults(1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Declared before the server, so it is destroyed after it and the handler never writes to
        // a list that is gone.
        std::vector<std::pair<std::string, std::string>> asked;  // text, page
        test::HttpServer server;
        server.Http().Get(c.path, [&](const httplib::Request& req, httplib::Response& res) {
            // The server sees decoded parameters. Had a bare '#' been sent, all that follows it
            // would be missing here: the rest of the query, and for Youtube the page number that
            // comes after it.
            asked.emplace_back(req.get_param_value(c.textParam), req.get_param_value(c.pageParam));
            res.set_content(c.page, "text/html");
        });
        server.Start();
        const std::string host = server.HostPort();
        context_.SetSearchSource(c.source);
        view_.box = "kedi #1 #2";
        PageLoader loader;
        SearchRun run(context_, view_, loader, Hosts::AllAt(host));
        view_.onPage = [&](int k) {
            // Each page served holds results and the server never runs out, so the test itself
            // ends the run after page 2.
            if (k == 2) run.Stop();
        };
        run.Start();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].first, "kedi #1 #2");
        EXPECT_EQ(asked[1].first, "kedi #1 #2");
        // Only difference is checked, since the sources count in their own way: Google sends a
        // start offset, the others a page number.
        EXPECT_NE(asked[0].second, asked[1].second);
        EXPECT_FALSE(asked[1].second.empty());
    }
}

TEST(EncodeDelimiters, EncodesOnlyTheQuerysDelimiters) {
    EXPECT_EQ(EncodeDelimiters(T("a b&c+d%e#f=g çâ\"")), T("a b%26c%2Bd%25e%23f%3Dg çâ\""));
    EXPECT_EQ(EncodeDelimiters(""), "");
}

// The text reaches every result-page site as typed: the query's delimiters
// are not read as parameters, blanks or escapes, and a letter beyond the
// Turkish ones arrives as the site reads letters (UTF-8 for Youtube and
// Google, the code page for Milliyet).
TEST_F(SearchRunTest, DelimitersAndLettersReachEverySiteAsTyped) {
    struct Case {
        const char* source;
        const char* path;
        const char* textParam;
        std::size_t params;  // the address's parameters, the text one of them
        bool utf8;
    };
    const Case cases[] = {
        {"Youtube", "/results", "search_query", 5, true},
        {"Google", "/videosearch", "q", 3, true},
        {"Milliyet", "/videolar.asp", "aranacak", 3, false},
    };
    const char* texts[] = {"a b&c", "c++", "100%", "x=y #z", "tâm île é"};
    for (const Case& c : cases) {
        for (const char* typed : texts) {
            SCOPED_TRACE(std::string(c.source) + ": " + typed);
            std::vector<std::string> asked;
            std::vector<std::size_t> params;
            test::HttpServer server;
            server.Http().Get(c.path, [&](const httplib::Request& req, httplib::Response& res) {
                asked.push_back(req.get_param_value(c.textParam));
                params.push_back(req.params.size());
                res.set_content("<P>none</P>", "text/html");
            });
            server.Start();
            context_.SetSearchSource(c.source);
            view_.box = T(typed);
            PageLoader loader;
            SearchRun run(context_, view_, loader, Hosts::AllAt(server.HostPort()));
            run.Start();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], c.utf8 ? std::string(typed) : T(typed));
            EXPECT_EQ(params[0], c.params);
        }
    }
}

TEST(Hosts, ReadFromTheSettingsFileWithTheDemoServerAsDefault) {
    test::TempFolder folder;
    IniFile ini(folder / "pelorin.Ini");
    ini.WriteIni("HOSTS", "Google", "10.0.0.1:80");
    const Hosts hosts = Hosts::Read(ini);
    EXPECT_EQ(hosts.Site("Google"), "10.0.0.1:80");
    EXPECT_EQ(hosts.maker, "127.0.0.1:8461");
    EXPECT_EQ(hosts.Site("Youtube"), "127.0.0.1:8461");
    EXPECT_EQ(hosts.Site("Milliyet"), "127.0.0.1:8461");
    EXPECT_EQ(ini.ReadOrStoreDefault("HOSTS", "Youtube", "x"),
              "127.0.0.1:8461");  // default written back
}

}  // namespace
}  // namespace pelorin
