// The demo server, run as a process: its result pages go through the real
// search run, loader and parsers; the rest is checked over plain HTTP.
#include "tests/core/DemoServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "demo/Catalog.h"
#include "demo/Download.h"
#include "demo/SendFile.h"
#include "search/SearchRun.h"
#include "search/YoutubeApi.h"
#include "settings/net/PageLoader.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/Fakes.h"
#include "tests/core/LocalServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;

// Each test gets a fresh fixture, hence its own server process, port and log: what one test
// requests never shows in the log another test reads.
class DemoServerTest : public ::testing::Test {
  protected:
    struct Run {
        std::vector<ResultRow> rows;
        int pages = 0;
    };

    // A whole search run of the program against the server.
    Run Search(const std::string& source, const std::string& cp1254Text) {
        BasicSearchContext context(IniFile(folder_ / "pelorin.Ini"));
        context.SetSearchSource(source);
        test::FakeSearchView view;
        view.box = cp1254Text;
        PageLoader loader;
        const std::string host = server_.HostPort();
        // Every site's host is set to the one test server. The pages and rows are read right after
        // Start, so the whole run has to be over when it returns.
        SearchRun(context, view, loader, Hosts::AllAt(host)).Start();
        Run run{{}, static_cast<int>(view.pages.size())};
        // Rows are copied out because the context that owns the results ends with this function.
        for (int i = 0; i < context.Results().RowCount(); ++i)
            run.rows.push_back(context.Results().Row(i));
        return run;
    }

    // Matches the Milliyet page announces for a raw (already encoded) query.
    int MilliyetTotal(const std::string& rawQuery) {
        const std::string body =
            test::HttpGet(server_.Url("/videolar.asp?page=1&kanal=&aranacak=" + rawQuery)).body;
        const auto at = body.find("Toplam <STRONG>");
        // "Toplam <STRONG>" is 15 characters long, so the number begins at + 15, and atoi stops at
        // the first character that is no digit. A page without a total gives -1, which cannot be
        // mistaken for a total of 0.
        return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 15);
    }

    // Counts the "<BR" marks, one for each result, of a single page. A page holds at most 20
    // results, so callers compare with the smaller of 20 and the number of matches.
    int YoutubeCount(const std::string& rawQuery, int page) {
        return test::Occurrences(
            test::HttpGet(
                server_.Url("/results?search_type=search_videos&search_query=" + rawQuery +
                            "&search_sort=&search_category=0&page=" + std::to_string(page)))
                .body,
            "<BR");
    }

    test::TempFolder folder_;
    test::DemoServer server_;
};

// Each source's pages parse into complete rows, one for each catalogue video
// with the word; paging ends as each parser expects: YouTube and Google on
// an empty page, Milliyet on its total.
TEST_F(DemoServerTest, SearchRunsFillCompleteRowsFromEverySite) {
    const Run youtube = Search("Youtube", "kedi");
    const Run google = Search("Google", "kedi");
    const Run milliyet = Search("Milliyet", "kedi");
    const int n = test::DemoMatches("kedi");
    // A catalogue with fewer matches would leave the paging checks below with too little to page
    // through.
    ASSERT_GE(n, 45);  // several pages of every source
    ASSERT_EQ(static_cast<int>(youtube.rows.size()), n);
    EXPECT_EQ(google.rows.size(), youtube.rows.size());
    EXPECT_EQ(milliyet.rows.size(), youtube.rows.size());
    // YouTube gives 20 rows a page and Google 10, and both need one more, empty page to learn that
    // the list is over; Milliyet stops at its total. For 45 matches that is 64 / 20 = 3 plus 1, 54
    // / 10 = 5 plus 1, and 5 pages.
    EXPECT_EQ(youtube.pages, (n + 19) / 20 + 1);
    EXPECT_EQ(google.pages, (n + 9) / 10 + 1);
    EXPECT_EQ(milliyet.pages, (n + 9) / 10);

    // At least one identifier must contain a dash, or the rows would not show that the parser
    // copes with one.
    bool dashed = false;
    for (const auto& row : youtube.rows) {
        SCOPED_TRACE(row.VIDEO);
        EXPECT_EQ(row.VIDEO.size(), 11u);
        dashed = dashed || row.VIDEO.find('-') != std::string::npos;
        EXPECT_FALSE(row.BASLIK.empty());
        EXPECT_FALSE(row.TANIM.empty());  // the description cut works with and without "-"
        EXPECT_EQ(row.TANIM.find('<'), std::string::npos);
        EXPECT_GT(demo::DurationSeconds(row.SURE), 0) << row.SURE;
        // The tag list is stored with a comma after its last tag too.
        EXPECT_EQ(row.TAGS.back(), ',');
        EXPECT_GT(row.HIT, 0);
        EXPECT_EQ(row.RESIM, "http://" + server_.HostPort() + "/vi/" + row.VIDEO + "/2.jpg");
    }
    EXPECT_TRUE(dashed);
    bool negative = false;
    for (const auto& row : google.rows) {
        EXPECT_FALSE(row.BASLIK.empty());
        EXPECT_FALSE(row.TANIM.empty());
        // The comparison gives the start position: 1 for an identifier with a leading minus, 0
        // otherwise. For "-123" the digits are checked from the 1 on, and a second minus would
        // fail.
        EXPECT_EQ(row.VIDEO.find_first_not_of("0123456789", row.VIDEO[0] == '-'),
                  std::string::npos);
        negative = negative || row.VIDEO[0] == '-';
    }
    // Without a negative identifier among the rows, the sign handling would go untested.
    EXPECT_TRUE(negative);
    for (const auto& row : milliyet.rows) {
        EXPECT_FALSE(row.BASLIK.empty());
        EXPECT_FALSE(row.TANIM.empty());
        EXPECT_EQ(row.VIDEO.find_first_not_of("0123456789"), std::string::npos);
    }
}

// The program sends Turkish letters as UTF-8 to YouTube and Google and as
// code page 1254 bytes to Milliyet; each site decodes its own way.
TEST_F(DemoServerTest, TurkishQueriesReachEverySite) {
    // The program's own text is in code page 1254, where Ö is the single byte D6. DemoMatches
    // wants UTF-8, so the text is converted back for the count.
    const std::string text = T("KÖPEK");
    const Run youtube = Search("Youtube", text);
    // Must stop here when nothing is found, as three empty results would agree with each other
    // below.
    ASSERT_FALSE(youtube.rows.empty());
    EXPECT_EQ(static_cast<int>(youtube.rows.size()),
              test::DemoMatches(codec::Utf8FromCp1254(text)));
    EXPECT_EQ(Search("Google", text).rows.size(), youtube.rows.size());
    EXPECT_EQ(Search("Milliyet", text).rows.size(), youtube.rows.size());
    const std::string log = server_.Log();
    // Ö is C3 96 in UTF-8 and D6 in code page 1254. The "&" and the line end that close the two
    // patterns make sure that nothing follows the word.
    EXPECT_NE(log.find("GET /results?search_type=search_videos&search_query=K%C3%96PEK&"),
              std::string::npos);
    EXPECT_NE(log.find("GET /videolar.asp?page=1&kanal=&aranacak=K%D6PEK\n"), std::string::npos);
    // An upper-case query has to find titles with a lower-case ö, and the letter must come back as
    // one code page byte, so the answer's decoding is checked as well.
    bool letter = false;
    for (const auto& row : youtube.rows)
        letter = letter || row.BASLIK.find(T("ö")) != std::string::npos;
    EXPECT_TRUE(letter);
}

TEST_F(DemoServerTest, WordsMatchIgnoringCaseByTurkishRules) {
    const int kedi = MilliyetTotal("kedi");
    EXPECT_EQ(kedi, test::DemoMatches("kedi"));
    EXPECT_EQ(MilliyetTotal("KED%DD"), kedi);  // İ -> i
    EXPECT_EQ(MilliyetTotal("KEDI"), 0);       // I -> ı
    EXPECT_EQ(MilliyetTotal("%DDSTANBUL"), MilliyetTotal("istanbul"));
    // Every word has to match, so a second word narrows the result: more than none, but fewer than
    // for "kedi" alone.
    const int both = MilliyetTotal("kedi%20komik");
    EXPECT_EQ(both, test::DemoMatches("kedi komik"));
    EXPECT_GT(both, 0);
    EXPECT_LT(both, kedi);
    EXPECT_EQ(MilliyetTotal("kedi+komik"), 0);  // Milliyet keeps "+"
    EXPECT_EQ(MilliyetTotal("zzqq"), 0);
    // The count comes from one page of at most 20 results, hence the smaller number.
    EXPECT_EQ(YoutubeCount("kedi+komik", 1), std::min(both, 20));  // YouTube reads "+" as a blank
    // C4 B0 is the UTF-8 form of the same İ that Milliyet gets as DD.
    EXPECT_EQ(YoutubeCount("KED%C4%B0", 1), std::min(kedi, 20));
}

TEST_F(DemoServerTest, PagesDeclareTheirCharsetsAsTheSitesDid) {
    const test::HttpReply youtube =
        test::HttpGet(server_.Url("/results?search_type=search_videos&search_query=kedi&page=1"));
    EXPECT_EQ(youtube.contentType, "text/html; charset=utf-8");
    EXPECT_NE(youtube.body.find("\xC4\xB1"), std::string::npos);  // ı in UTF-8

    const test::HttpReply google = test::HttpGet(server_.Url("/videosearch?q=kedi&so=0&start=0"));
    EXPECT_EQ(google.contentType, "text/html");
    // Google's page names no charset in its header or its text although it is UTF-8, so the
    // program has to know the encoding by itself.
    EXPECT_EQ(google.body.find("charset"), std::string::npos);
    EXPECT_NE(google.body.find("\xC4\xB1"), std::string::npos);

    const test::HttpReply milliyet =
        test::HttpGet(server_.Url("/videolar.asp?page=1&kanal=&aranacak=kedi"));
    EXPECT_EQ(milliyet.contentType, "text/html; charset=windows-1254");
    EXPECT_NE(milliyet.body.find('\xFD'), std::string::npos);  // ı in code page 1254
    // The same letter must not appear in its UTF-8 form as well; a page that mixed both encodings
    // would pass the check above.
    EXPECT_EQ(milliyet.body.find("\xC4\xB1"), std::string::npos);

    // A page far past the end still announces the total but links to no video. The blank after the
    // number ends it, so a longer number with the same first digits does not match.
    const test::HttpReply past =
        test::HttpGet(server_.Url("/videolar.asp?page=99&kanal=&aranacak=kedi"));
    EXPECT_NE(past.body.find("Toplam <STRONG>" + std::to_string(MilliyetTotal("kedi")) + " "),
              std::string::npos);
    EXPECT_EQ(past.body.find("izle.asp"), std::string::npos);
}

// Walks the FLV tags: each tag's trailing size must match it, to the last byte.
bool WellFormedFlv(const std::string& flv) {
    // The file begins with a 9-byte header and a 4-byte size field for the tag before the first,
    // 13 bytes together. Checking the length first keeps the positions below inside the file.
    if (flv.compare(0, 4, "FLV\x01") != 0 || flv.size() < 13) return false;
    // Reads n bytes, the highest first. It checks no bounds, so callers make sure that at + n is
    // within the file.
    auto be = [&flv](std::size_t at, int n) {
        std::size_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(flv[at + i]);
        return v;
    };
    std::size_t at = 13, tags = 0;
    // A tag is an 11-byte header, its data and a 4-byte size that counts header and data. With 5
    // bytes of data the trailing size is 16 and the next tag starts 20 bytes further on.
    while (at + 11 <= flv.size()) {
        const std::size_t size = be(at + 1, 3);
        // The bounds check has to stand first: the trailing size is read only when it lies inside
        // the file.
        if (at + 11 + size + 4 > flv.size() || be(at + 11 + size, 4) != 11 + size) return false;
        at += 11 + size + 4;
        ++tags;
    }
    // The loop also stops when fewer than 11 bytes are left, so only reaching the exact end proves
    // there is no remainder. At least three tags are required.
    return at == flv.size() && tags > 2;
}

TEST_F(DemoServerTest, DownloadNeedsTheTokenFromThePlayerRedirect) {
    const std::string id = "Ab-cD_12345";
    const test::HttpReply player = test::HttpGet(server_.Url("/v/" + id));
    EXPECT_EQ(player.status, 302);
    const auto t = player.location.find("&t=");
    ASSERT_NE(t, std::string::npos);
    // The token is the last parameter of the redirect, so all that follows the three characters
    // "&t=" belongs to it.
    const std::string token = player.location.substr(t + 3);
    // The location can be requested as it is, because libcurl reports redirect targets as full
    // addresses.
    EXPECT_EQ(test::HttpGet(player.location).status, 200);

    const test::HttpReply video =
        test::HttpGet(server_.Url("/get_video?video_id=" + id + "&t=" + token));
    EXPECT_EQ(video.status, 200);
    EXPECT_EQ(video.contentType, "video/x-flv");
    EXPECT_EQ(video.disposition, "attachment; filename=\"" + id + ".flv\"");
    EXPECT_TRUE(WellFormedFlv(video.body));
    // Asking again with the same token works and gives the same bytes, so a token is not used up
    // and the video does not change between requests.
    EXPECT_EQ(test::HttpGet(server_.Url("/get_video?video_id=" + id + "&t=" + token)).body,
              video.body);

    const std::string other = "Zz9876543_x";
    const std::string otherLocation = test::HttpGet(server_.Url("/v/" + other)).location;
    const std::string otherToken = otherLocation.substr(otherLocation.find("&t=") + 3);
    EXPECT_NE(test::HttpGet(server_.Url("/get_video?video_id=" + other + "&t=" + otherToken)).body,
              video.body);
    // A made-up token, an empty one, and one that is valid for the other video: the last shows
    // that a token is bound to its identifier.
    for (const std::string& bad : {std::string("0000000000000000"), std::string(), otherToken}) {
        EXPECT_EQ(test::HttpGet(server_.Url("/get_video?video_id=" + id + "&t=" + bad)).status, 403)
            << bad;
    }
}

TEST_F(DemoServerTest, PicturesAreJpegsThatDifferPerVideo) {
    const test::HttpReply a = test::HttpGet(server_.Url("/vi/AbCdEfGhIjK/2.jpg"));
    const test::HttpReply b = test::HttpGet(server_.Url("/vi/Xy98765432Q/2.jpg"));
    for (const test::HttpReply* r : {&a, &b}) {
        EXPECT_EQ(r->contentType, "image/jpeg");
        // Must stop on a short body, since the position of the last two bytes is computed from its
        // size.
        ASSERT_GT(r->body.size(), 200u);
        // FF D8 opens a JPEG and FF D9 closes it, so a picture that was cut short fails here.
        EXPECT_EQ(r->body.substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(r->body.substr(r->body.size() - 2), "\xFF\xD9");
    }
    EXPECT_NE(a.body, b.body);
    // The picture depends on the identifier alone: a second request for the same one gives
    // identical bytes.
    EXPECT_EQ(test::HttpGet(server_.Url("/vi/AbCdEfGhIjK/2.jpg")).body, a.body);
}

TEST_F(DemoServerTest, MakerSiteServesTheProgramsPaths) {
    const std::string host = "http://" + server_.HostPort();
    // These two texts are addresses built on the host that was asked, so the program stays on this
    // server when it follows them.
    EXPECT_EQ(test::HttpGet(host + "/Pelorin/Goster.txt").body, host + "/Pelorin/player.asp");
    EXPECT_EQ(test::HttpGet(host + "/Pelorin/Reklam.txt").body, host + "/Pelorin/Reklam.asp");
    EXPECT_EQ(test::HttpGet(host + "/Pelorin/Version.txt").body, "2.0");
    for (const char* path :
         {"/", "/Pelorin/Reklam.asp", "/Pelorin/Help.asp", "/Pelorin/player.asp?YER=PLAYER"}) {
        const test::HttpReply page = test::HttpGet(host + path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8") << path;
    }
    EXPECT_NE(test::HttpGet(host + "/Pelorin/Help.asp").body.find("Favoriler"), std::string::npos);
    const test::HttpReply setup = test::HttpGet(host + "/Pelorin/pelorinsetup.exe");
    EXPECT_EQ(setup.contentType, "application/octet-stream");
    EXPECT_FALSE(setup.body.empty());
    EXPECT_EQ(test::HttpGet(host + "/nope").status, 404);
}

// The player decodes its parameters as UTF-8 and shows them escaped; an
// unencoded "&" in the last parameter stays part of the title.
TEST_F(DemoServerTest, PlayerAndPicturePagesShowTheirParametersEscaped) {
    const std::string player =
        test::HttpGet(
            server_.Url(
                "/Pelorin/"
                "player.asp?ID=a%26b&SOURCE=Youtube&CAPTION=%C3%87ay%20%26%20%23simit%20%3Cb%3E"))
            .body;
    // The caption decodes to "Çay & #simit <b>", and of it only "&", "<" and ">" are escaped. The
    // literal is split after \x87 because the "a" that follows is a hex digit and would be read as
    // part of the escape.
    EXPECT_NE(player.find("\xC3\x87"
                          "ay &amp; #simit &lt;b&gt;</h1>"),
              std::string::npos);
    // The "&" came encoded as %26, so it belongs to the identifier and does not begin a new
    // parameter.
    EXPECT_NE(player.find(">a&amp;b</b>"), std::string::npos);
    EXPECT_NE(player.find("<canvas"), std::string::npos);
    EXPECT_NE(
        test::HttpGet(server_.Url("/Pelorin/player.asp?ID=x&SOURCE=Google&CAPTION=Tom%20&%20Jerry"))
            .body.find("Tom &amp; Jerry</h1>"),
        std::string::npos);

    const std::string picture =
        test::HttpGet(server_.Url("/resim.asp?RESIM=http://h/vi/a/2.jpg%22%3E%3Cx")).body;
    // The parameter decodes to an address followed by a quote and angle brackets. Escaped, they
    // stay inside the src attribute; as they are, they would close it and open a tag of their own.
    EXPECT_NE(
        picture.find(
            "<img src=\"http://h/vi/a/2.jpg&quot;&gt;&lt;x\" style=\"width:120px;height:90px"),
        std::string::npos);
}

TEST_F(DemoServerTest, LogsEachRequestLineBeforeAnswering) {
    test::HttpGet(server_.Url("/Pelorin/Version.txt?x=%20y"));
    // No waiting is needed: the line is in the log before the answer arrives. The target keeps its
    // %20, so it is logged undecoded.
    EXPECT_NE(server_.Log().find("GET /Pelorin/Version.txt?x=%20y\n"), std::string::npos);
}

// A request target is logged as it came, except that control bytes (an ESC
// sequence, a line break a client slipped in) appear as \xHH.
TEST_F(DemoServerTest, LogsControlBytesEscaped) {
    // The doubled backslashes in the second column stand for the visible text \x1B, four
    // characters in the log in place of one control byte.
    const struct {
        std::string target, logged;
    } cases[] = {
        {"/a\x1B[31mred\x1B[0m", "GET /a\\x1B[31mred\\x1B[0m\n"},
        {"/b\x01\x1F\x7F", "GET /b\\x01\\x1F\\x7F\n"},
        {"/c\tx\ry", "GET /c\\x09x\\x0Dy\n"},
        {"/d\xC3\xA7~", "GET /d\xC3\xA7~\n"},  // bytes from 0x80 up stay
    };
    for (const auto& c : cases) {
        // With HTTP/1.0 the server closes the connection after its answer, which is what ends
        // RawExchange before its time limit.
        test::RawExchange(server_.Port(), "GET " + c.target + " HTTP/1.0\r\nHost: h\r\n\r\n");
    }
    const std::string log = server_.Log();
    for (const auto& c : cases) EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged;
    // The line feed is left out of this set because it ends every log line. The other control
    // bytes that were sent must not occur anywhere in the log.
    EXPECT_EQ(log.find_first_of(std::string("\x01\x09\x0D\x1B\x1F\x7F", 6)), std::string::npos)
        << log;
}

// Every page is a GET; a request body over 64 KiB is refused however it is
// sent, while a small one is read and ignored.
TEST_F(DemoServerTest, RefusesRequestBodiesOverTheLimit) {
    // 70 KiB is 71680 bytes, a little over the limit of 65536.
    const std::string big(70 * 1024, 'x');
    // Asking for the connection to be closed lets RawExchange return with the answer, since
    // HTTP/1.1 would otherwise keep it open.
    const std::string head = " /Pelorin/Version.txt HTTP/1.1\r\nHost: h\r\nConnection: close\r\n";
    const std::string length = "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n";
    char chunkSize[16];
    // Chunk sizes are written in hexadecimal: 71680 becomes "11800".
    std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", big.size());
    // A chunked request does not tell its size in advance, so the limit has to be noticed while
    // the body comes in. The GET rows show that the method makes no difference.
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"POST with a length", "POST" + head + length + big, "HTTP/1.1 413 "},
        {"GET with a length", "GET" + head + length + big, "HTTP/1.1 413 "},
        {"chunked",
         "POST" + head + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + big + "\r\n0\r\n\r\n",
         "HTTP/1.1 413 "},
        {"GET with a small body", "GET" + head + "Content-Length: 5\r\n\r\nhello", "HTTP/1.1 200 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = test::RawExchange(server_.Port(), c.request);
        // Only the start of the status line is compared, as the rest of the answer is of no
        // interest here.
        EXPECT_EQ(reply.substr(0, std::string_view(c.status).size()), c.status)
            << reply.substr(0, 80);
    }
}

// /url?q= (the Google result links) sends the browser to a path on this site
// or to an http or https address; any other scheme gets a 400 and no Location.
TEST_F(DemoServerTest, UrlRedirectsOnlyToWebAddresses) {
    const std::string site = "http://" + server_.HostPort();
    // A value without a scheme becomes a path on this site, and leading slashes shrink to one: a
    // browser would take "//other.example/x" for another host. The last row holds an encoded line
    // break that, once decoded, would start a header of its own.
    const struct {
        const char* q;
        long status;
        std::string location;
    } cases[] = {
        {"videoplay%3Fdocid%3D-123", 302, site + "/videoplay?docid=-123"},
        {"%2F%2Fother.example%2Fx", 302, site + "/other.example/x"},
        {"http%3A%2F%2Fexample.com%2Fa%3Fb%3Dc", 302, "http://example.com/a?b=c"},
        {"HTTPS://example.com/", 302, "https://example.com/"},  // as libcurl spells it
        {"javascript:alert(1)", 400, ""},
        {"JavaScript%3Aalert(document.cookie)", 400, ""},
        {"%20javascript:alert(1)", 400, ""},
        {"file:///etc/passwd", 400, ""},
        {"ftp://example.com/x", 400, ""},
        {"data:text/html,x", 400, ""},
        {"http:example.com", 400, ""},
        {"http://", 400, ""},
        {"%09%2F%2Fother.example", 400, ""},  // a browser drops the tab: "//other.example"
        {"videoplay%0D%0ALocation:%20http://x", 400, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        const test::HttpReply reply = test::HttpGet(server_.Url(std::string("/url?q=") + c.q));
        EXPECT_EQ(reply.status, c.status);
        // HttpGet leaves the location empty when there is no redirect, so the rows with a 400 also
        // prove that no Location was sent.
        EXPECT_EQ(reply.location, c.location);
    }
}

// scripts/run starts the program only against its own demo server: the check
// tells the demo server, a free port and a stranger (an HTTP server with other
// pages, a program that never answers) apart.
TEST_F(DemoServerTest, PortCheckTellsTheDemoServerFromOtherPrograms) {
    // A server that was given no token answers with its bare name.
    EXPECT_EQ(test::HttpGet(server_.Url("/pelorin-demo")).body, "pelorin-demo-server");

    test::HttpServer web;
    // Answers the same path with other text, so the script must look at the body and not just at
    // whether the page exists.
    web.Http().Get("/pelorin-demo",
                   [](const auto&, auto& res) { res.set_content("something else", "text/plain"); });
    web.Start();
    // Accepts the connection and then says nothing, so the script has to give up waiting by
    // itself.
    test::RawServer silent(
        [](test::RawServer& self, int fd, const std::string&) { self.HoldOpen(fd); });
    const auto portOf = [](const std::string& hostPort) {
        return hostPort.substr(hostPort.rfind(':') + 1);
    };
    // Exit code 0 means the demo server, 1 that the port is free, and 2 that another program holds
    // it.
    const struct {
        const char* name;
        std::string port;
        int exitCode;
    } cases[] = {
        {"the demo server", std::to_string(server_.Port()), 0},
        {"nothing", portOf(test::RefusedHostPort()), 1},
        {"another web server", portOf(web.HostPort()), 2},
        {"a silent program", portOf(silent.HostPort()), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = folder_ / "check.err";
        const std::string command =
            PELORIN_SOURCE_DIR "/scripts/demo-server-check.sh " + c.port + " 2>" + out.string();
        const int status = std::system(command.c_str());
        // std::system returns a wait status; the exit code can be taken from it only if the shell
        // ended normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string message = test::ReadFileBytes(out);
        // Only a port held by a stranger is worth a message. In the other two cases the script
        // must stay quiet.
        if (c.exitCode == 2) {
            EXPECT_NE(message.find("Port " + c.port + " on 127.0.0.1 is held by another program"),
                      std::string::npos)
                << message;
        } else {
            EXPECT_EQ(message, "");
        }
    }
}

TEST(DemoServerProgram, DumpsSamplePagesOfEachSite) {
    test::TempFolder folder;
    const std::string command = std::string(PELORIN_BIN_DIR "/pelorin-demo-server --dump-pages ") +
                                (folder / "seeds").string();
    // The test does not create the "seeds" folder, so the server has to. It must also end by
    // itself after writing, because std::system waits for it.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"youtube-1.html", "google-1.html", "milliyet-1.html"}) {
        EXPECT_GT(std::filesystem::file_size(folder / "seeds" / name), 1000u) << name;
    }
}

TEST(DemoServerProgram, RefusesAMalformedCatalogue) {
    test::TempFolder folder;
    // The heading names six columns but the row below has only two.
    test::WriteFileBytes(folder / "bad.tsv",
                         "id\ttitle\tduration\tviews\ttags\tdescription\nshort\tx\n");
    const std::string command = std::string(PELORIN_BIN_DIR "/pelorin-demo-server --catalog ") +
                                (folder / "bad.tsv").string() + " 2>/dev/null";
    // The refusal has to come at the start: a server that accepted the file would keep running,
    // and this call would not return.
    EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// The demo server's YouTube Data API, read with the live source's own
// readers: search pages follow their tokens to the catalogue's matches, the
// videos answer gives each named video in the order named, and the keys
// other than "demo" get the documented errors.
TEST(DemoYoutubeApi, SearchPagesVideosAndKeys) {
    test::DemoServer server;
    YoutubeApiSettings api;
    api.host = "http://" + server.HostPort();
    api.key = "demo";
    std::vector<std::string> ids;
    std::string token;
    int pages = 0;
    // An empty token asks for the first page, and each answer's token leads to the next until one
    // comes back empty. The limit of 10 pages ends the loop if the tokens never run out.
    do {
        const test::HttpReply reply = test::HttpGet(SearchAddress(api, "kedi", token));
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.contentType, "application/json; charset=UTF-8");
        const auto page = ReadSearchAnswer(reply.body);
        ASSERT_TRUE(page);
        EXPECT_LE(page->ids.size(), 50u);
        ids.insert(ids.end(), page->ids.begin(), page->ids.end());
        token = page->nextPageToken;
        ++pages;
    } while (!token.empty() && pages < 10);
    EXPECT_EQ(static_cast<int>(ids.size()), test::DemoMatches("kedi"));
    // Up to 50 videos fit a page: 45 matches take 94 / 50 = 1 page, 51 take 2.
    EXPECT_EQ(pages, (test::DemoMatches("kedi") + 49) / 50);

    // The first two results in reverse, with an unknown identifier between them. The answer has to
    // follow this order and leave the unknown one out without failing.
    const std::vector<std::string> named = {ids[1], "unknownid00", ids[0]};
    const test::HttpReply reply = test::HttpGet(VideosAddress(api, named));
    ASSERT_EQ(reply.status, 200);
    const auto videos = ReadVideosAnswer(reply.body);
    ASSERT_TRUE(videos);
    ASSERT_EQ(videos->size(), 2u);
    EXPECT_EQ((*videos)[0].id, ids[1]);
    EXPECT_EQ((*videos)[1].id, ids[0]);
    for (const LiveVideo& video : *videos) {
        EXPECT_FALSE(video.title.empty());
        EXPECT_GT(video.views, 0);
        EXPECT_FALSE(DurationText(video.duration).empty()) << video.duration;
        EXPECT_EQ(video.thumbnail, api.host + "/vi/" + video.id + "/default.jpg");
        // These are the first three bytes of a JPEG, so the address in the answer leads to a real
        // picture.
        EXPECT_TRUE(test::HttpGetBytes(video.thumbnail).starts_with("\xFF\xD8\xFF"));
    }
    EXPECT_NE(test::HttpGet(api.host + "/embed/" + ids[0]).body.find("<html"), std::string::npos);

    // The key "quota" makes the server answer as if the day's allowance were used up; an empty key
    // counts as an invalid one. The loop overwrites the key, so the requests that need "demo" come
    // before it.
    for (const auto& [key, kind] : {std::pair{"quota", ApiError::Kind::QuotaExceeded},
                                    std::pair{"wrong", ApiError::Kind::KeyInvalid},
                                    std::pair{"", ApiError::Kind::KeyInvalid}}) {
        SCOPED_TRACE(key);
        api.key = key;
        const test::HttpReply refused = test::HttpGet(SearchAddress(api, "kedi", ""));
        // The status is only required to differ from 200; the exact kind is read from status and
        // body together, as the live source does.
        EXPECT_NE(refused.status, 200);
        EXPECT_EQ(ReadErrorAnswer(refused.status, refused.body).kind, kind);
    }
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

using Json = nlohmann::json;

// Width and height from a JPEG's frame header; {0, 0} when there is none.
std::pair<int, int> JpegSize(const std::string& jpeg) {
    const auto byte = [&jpeg](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    // Starts after the two-byte start mark. The highest byte read for a frame header is at + 8,
    // which the bound keeps inside the data; anything but FF where a segment should begin ends the
    // search.
    for (std::size_t at = 2; at + 9 < jpeg.size() && byte(at) == 0xFF;) {
        // C0 to C2 are the baseline, extended and progressive frame headers. They store the height
        // at + 5 before the width at + 7, so the pair is returned in the other order.
        if (byte(at + 1) >= 0xC0 && byte(at + 1) <= 0xC2)
            return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        // The length counts its own two bytes but not the marker: with a length of 16 the next
        // segment begins 18 bytes further on.
        at += 2 + (byte(at + 2) << 8 | byte(at + 3));
    }
    return {0, 0};
}

std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    // Sorted, so that the comparison depends neither on the order in the answer nor on that of the
    // request.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// /videos over the catalogue: each item holds exactly the fields asked for,
// with the catalogue's values in the service's types, and the picture each
// names is 120 high and wide enough to be cut to 4:3.
TEST(DemoDailymotionApi, ItemsHoldExactlyTheFieldsAsked) {
    test::DemoServer server;
    const demo::Catalog catalog = demo::Catalog::Embedded();
    const std::string all = "id,title,description,duration,views_total,thumbnail_120_url,tags";
    // The order of the names does not matter, an empty or repeated name adds nothing, and without
    // a "fields" parameter an item holds its identifier and title.
    const struct {
        std::string fields;
        std::vector<std::string> keys;  // sorted
    } cases[] = {
        {"&fields=" + all,
         {"description", "duration", "id", "tags", "thumbnail_120_url", "title", "views_total"}},
        {"&fields=tags,id", {"id", "tags"}},
        {"&fields=views_total,,views_total", {"views_total"}},
        {"", {"id", "title"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const test::HttpReply reply = test::HttpGet(server.Url("/videos?search=kedi" + c.fields));
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.contentType, "application/json; charset=UTF-8");
        const Json answer = Json::parse(reply.body);
        // No limit is sent here, so the page has the default of 10 items.
        ASSERT_EQ(answer["list"].size(), 10u);
        for (const Json& item : answer["list"]) EXPECT_EQ(Keys(item), c.keys) << item;
    }

    // A limit of 100 brings all matches in one answer. The size check below therefore also needs
    // the catalogue to have no more than 100 of them.
    const Json answer =
        Json::parse(test::HttpGet(server.Url("/videos?search=kedi&limit=100&fields=" + all)).body);
    ASSERT_EQ(static_cast<int>(answer["list"].size()), test::DemoMatches("kedi"));
    for (const Json& item : answer["list"]) {
        const demo::Video* video = catalog.FindById(item["id"].get<std::string>());
        ASSERT_NE(video, nullptr) << item;
        EXPECT_EQ(item["title"], video->title);
        EXPECT_EQ(item["description"], video->description);
        const auto colon = video->duration.find(':');
        EXPECT_TRUE(item["duration"].is_number_integer());
        // The catalogue writes minutes and seconds, the answer seconds: std::stoi stops at the
        // colon, so "3:25" becomes 3 * 60 + 25 = 205.
        EXPECT_EQ(item["duration"],
                  std::stoi(video->duration) * 60 + std::stoi(video->duration.substr(colon + 1)));
        // The type is checked apart from the value, because a client would read a number in quotes
        // differently.
        EXPECT_TRUE(item["views_total"].is_number_integer());
        EXPECT_EQ(item["views_total"], video->views);
        EXPECT_EQ(item["tags"], video->tags);
        EXPECT_EQ(item["thumbnail_120_url"], server.Url("/dm/thumb/" + video->id + ".jpg"));
    }
    const test::HttpReply picture =
        test::HttpGet(answer["list"][0]["thumbnail_120_url"].get<std::string>());
    EXPECT_EQ(picture.contentType, "image/jpeg");
    const auto [width, height] = JpegSize(picture.body);
    EXPECT_EQ(height, 120);
    // Compares the proportions without dividing: at a height of 120 the width has to be more than
    // 160.
    EXPECT_GT(width * 3, height * 4);
}

// Pages of `limit` items until has_more is false, "total" the catalogue's
// matches; past the last page the list is empty.
TEST(DemoDailymotionApi, PagesEndWhereHasMoreSays) {
    test::DemoServer server;
    // The same search twice: "query" as it is written in an address, and "words" in plain text for
    // counting the matches in the catalogue.
    const struct {
        std::string query, words;
        int limit;  // 0: not sent, the service's 10
    } cases[] = {{"kedi", "kedi", 20},
                 {"kedi", "kedi", 0},
                 {"kedi%20komik", "kedi komik", 100},
                 {"zzqq", "zzqq", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query + " " + std::to_string(c.limit));
        const int n = test::DemoMatches(c.words);
        const int limit = c.limit ? c.limit : 10;
        // Rounds up, but to at least 1, since a search without matches still has one empty page.
        // For 45 matches and a limit of 20 that is 64 / 20 = 3.
        const int pages = std::max(1, (n + limit - 1) / limit);
        std::vector<std::string> ids;
        // Goes one page past the last to see that it is empty and still reports the same total.
        for (int page = 1; page <= pages + 1; ++page) {
            std::string url =
                "/videos?search=" + c.query + "&fields=id&page=" + std::to_string(page);
            if (c.limit) url += "&limit=" + std::to_string(c.limit);
            const test::HttpReply reply = test::HttpGet(server.Url(url));
            ASSERT_EQ(reply.status, 200) << reply.body;
            const Json answer = Json::parse(reply.body);
            EXPECT_EQ(answer["page"], page);
            EXPECT_EQ(answer["limit"], limit);
            EXPECT_EQ(answer["explicit"], false);
            EXPECT_EQ(answer["total"], n);
            EXPECT_EQ(answer["has_more"], page < pages);
            // With 45 matches and a limit of 20 the pages hold 20, 20 and 5 items. On page 4 the
            // difference is 45 - 60 = -15, which is clamped to 0.
            EXPECT_EQ(answer["list"].size(),
                      static_cast<std::size_t>(std::clamp(n - (page - 1) * limit, 0, limit)));
            for (const Json& item : answer["list"]) ids.push_back(item["id"]);
        }
        EXPECT_EQ(static_cast<int>(ids.size()), n);
        // std::unique only finds equal neighbours, so the identifiers are sorted first. A video
        // given on two pages would then show up.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    }
}

TEST(DemoDailymotionApi, RefusesUnknownFieldsAndBadPaging) {
    test::DemoServer server;
    // Field names are case-sensitive, limits run from 1 to 100, and a page number too large for an
    // int is refused instead of wrapping round. An empty "named" matches any message, so that row
    // mainly checks that the answer parses as JSON.
    const struct {
        const char* query;
        const char* named;  // in the message
    } cases[] = {
        {"fields=id,bogus,title", "bogus"},
        {"fields=Title", "Title"},
        {"fields=id%FF", ""},  // not UTF-8, still a readable answer
        {"limit=0", "limit"},
        {"limit=101", "limit"},
        {"limit=-5", "limit"},
        {"limit=ten", "limit"},
        {"limit=", "limit"},
        {"page=0", "page"},
        {"page=1x", "page"},
        {"page=99999999999", "page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const test::HttpReply reply =
            test::HttpGet(server.Url(std::string("/videos?search=kedi&") + c.query));
        EXPECT_EQ(reply.status, 400);
        const Json answer = Json::parse(reply.body);
        EXPECT_EQ(answer["error"]["code"], 400);
        EXPECT_EQ(answer["error"]["type"], "invalid_parameter");
        EXPECT_NE(answer["error"]["message"].get<std::string>().find(c.named), std::string::npos);
    }
}

// --api-delay holds every API answer back at least so long; a bad value
// is a usage error.
TEST(DemoServerOptions, ApiAnswersComeAsLateAsAsked) {
    test::DemoServer server({"--api-delay", "300"});
    for (const char* path : {"/videos?search=kedi", "/youtube/v3/search?q=kedi&key=demo"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(test::HttpGet(server.Url(path)).status, 200);
        // Only the lower bound is checked, because a busy machine may always answer later.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    }
    for (const char* delay : {"-1", "x", "60001"}) {
        // The server ends without its "listening on" line, which the constructor of DemoServer
        // turns into this exception.
        EXPECT_THROW(test::DemoServer({"--api-delay", delay}), std::runtime_error) << delay;
    }
}

// The player for /embed/video/ID shows the identifier as decoded, escaped.
TEST(DemoDailymotionApi, EmbedPageShowsTheVideoNamed) {
    test::DemoServer server;
    // A query after the identifier is not part of it, while an encoded slash is and does not split
    // the path. An unknown identifier still gets a player page.
    const struct {
        const char* id;
        std::string shown;
        bool known;
    } cases[] = {
        {"uR2gFqJ0Dpd", "uR2gFqJ0Dpd", true},
        {"uR2gFqJ0Dpd?autoplay=1", "uR2gFqJ0Dpd", true},
        {"%3Cb%3E%26%22x", "&lt;b&gt;&amp;&quot;x", false},
        {"a%2Fb", "a/b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const test::HttpReply page = test::HttpGet(server.Url(std::string("/embed/video/") + c.id));
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("<b id=\"source\">Dailymotion</b>"), std::string::npos);
        EXPECT_NE(page.body.find("<b id=\"video\">" + c.shown + "</b>"), std::string::npos);
        // The view count's word appears exactly when the catalogue has the video, so both its
        // presence and its absence are checked.
        EXPECT_EQ(page.body.find("izlenme") != std::string::npos, c.known);
        EXPECT_NE(page.body.find("<canvas"), std::string::npos);
    }
}

// The video pages name the video's file in a video element, with "slow"
// passed on within bounds; the file is the FLV that /get_video gives.
TEST(DemoWatchPages, NameTheVideosFile) {
    test::DemoServer server;
    const std::string file = server.Url("/file/");
    // An empty title means that it is not compared. A delay above 1000 is cut to 1000, while a
    // negative one or one that is no number is dropped, so its text never reaches the address in
    // the page.
    const struct {
        const char* path;
        long status;
        std::string title, source;
    } cases[] = {
        {"/watch?v=uR2gFqJ0Dpd", 200, "Kedi oyuncağı yapımı (ip &amp; karton)",
         file + "uR2gFqJ0Dpd.flv"},
        {"/video/xZVMfuZeMbx", 200, "Kedimin sabah rutini: &quot;mama saati!&quot;",
         file + "xZVMfuZeMbx.flv"},
        {"/watch?v=uR2gFqJ0Dpd&slow=200", 200, "", file + "uR2gFqJ0Dpd.flv?slow=200"},
        {"/video/xZVMfuZeMbx?slow=5000", 200, "", file + "xZVMfuZeMbx.flv?slow=1000"},
        {"/watch?v=uR2gFqJ0Dpd&slow=-3", 200, "", file + "uR2gFqJ0Dpd.flv"},
        {"/watch?v=uR2gFqJ0Dpd&slow=%22%3E", 200, "", file + "uR2gFqJ0Dpd.flv"},
        {"/watch?v=unknown0000", 404, "", ""},
        {"/video/unknown0000", 404, "", ""},
        {"/watch", 404, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const test::HttpReply page = test::HttpGet(server.Url(c.path));
        EXPECT_EQ(page.status, c.status);
        // The 404 rows have neither title nor source to look for.
        if (c.status != 200) continue;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
        if (!c.title.empty()) {
            EXPECT_NE(page.body.find("<title>" + c.title + "</title>"), std::string::npos);
        }
        EXPECT_NE(page.body.find("<source src=\"" + c.source + "\" type=\"video/x-flv\">"),
                  std::string::npos)
            << page.body;
    }

    for (const std::string id : {"uR2gFqJ0Dpd", "xZVMfuZeMbx"}) {
        const test::HttpReply flv = test::HttpGet(file + id + ".flv");
        EXPECT_EQ(flv.status, 200);
        EXPECT_EQ(flv.contentType, "video/x-flv");
        // The token is computed here with the server's own function, which saves the detour
        // through the player's redirect.
        EXPECT_EQ(flv.body, test::HttpGetBytes(server.Url("/get_video?video_id=" + id +
                                                          "&t=" + demo::DownloadToken(id))));
        EXPECT_TRUE(WellFormedFlv(flv.body));
    }
    EXPECT_EQ(test::HttpGet(file + "unknown0000.flv").status, 404);
}

// One range is answered with its bytes (clamped to the file), one that starts
// past the end with 416, several with the whole file.
TEST(DemoWatchPages, FileAnswersByteRanges) {
    test::DemoServer server;
    const std::string url = server.Url("/file/uR2gFqJ0Dpd.flv");
    const std::string flv = test::HttpGetBytes(url);
    const std::size_t size = flv.size();
    ASSERT_GT(size, 1000u);
    const std::string of = "/" + std::to_string(size);
    const std::string last = std::to_string(size - 1);
    // Both ends of a range are inclusive, so 0-99 is 100 bytes, and "-50" means the last 50: in a
    // file of 2000 bytes that is 1950-1999. A 416 gives only the file's size in its header, and
    // asking for the last 0 bytes counts as past the end.
    const struct {
        std::string range;
        long status;
        std::string contentRange;
        std::size_t first, length;
    } cases[] = {
        {"bytes=0-99", 206, "bytes 0-99" + of, 0, 100},
        {"bytes=100-", 206, "bytes 100-" + last + of, 100, size - 100},
        {"bytes=-50", 206, "bytes " + std::to_string(size - 50) + "-" + last + of, size - 50, 50},
        {"bytes=10-99999999", 206, "bytes 10-" + last + of, 10, size - 10},
        {"bytes=-99999999", 206, "bytes 0-" + last + of, 0, size},
        {"bytes=" + std::to_string(size) + "-", 416, "bytes */" + std::to_string(size), 0, 0},
        {"bytes=99999999-100000000", 416, "bytes */" + std::to_string(size), 0, 0},
        {"bytes=-0", 416, "bytes */" + std::to_string(size), 0, 0},
        {"bytes=0-1,5-6", 200, "", 0, size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const test::HttpReply reply = test::HttpGet(url, {"Range: " + c.range});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.contentRange, c.contentRange);
        // For the 416 rows the length is 0, so an empty body is expected.
        EXPECT_EQ(reply.body, flv.substr(c.first, c.length));
    }
}

// "slow=MS" sends the same bytes in pieces MS apart, ranges included: at
// least that long between the first piece and the last.
TEST(DemoWatchPages, SlowFileSendsTheSameBytes) {
    test::DemoServer server;
    const std::string url = server.Url("/file/uR2gFqJ0Dpd.flv");
    const std::string flv = test::HttpGetBytes(url);
    // Rounds up to whole pieces. With at least three, the range that skips the first piece still
    // has two to send, and therefore one wait.
    const std::size_t pieces = (flv.size() + demo::kSlowPiece - 1) / demo::kSlowPiece;
    ASSERT_GE(pieces, 3u);
    const struct {
        int ms;
        std::string range;
        std::size_t first;
    } cases[] = {{25, "", 0},
                 {25, "bytes=" + std::to_string(demo::kSlowPiece) + "-", demo::kSlowPiece}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const auto start = std::chrono::steady_clock::now();
        const test::HttpReply reply = test::HttpGet(
            url + "?slow=" + std::to_string(c.ms),
            c.range.empty() ? std::vector<std::string>() : std::vector{"Range: " + c.range});
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(reply.body, flv.substr(c.first));
        // Waits lie between pieces, so there is one fewer than pieces. A file of two and a half
        // pieces is sent in 3 with 2 waits, at least 50 ms at 25 ms each; from the second piece on
        // it is 2 pieces and 25 ms.
        const std::size_t waits =
            (flv.size() - c.first + demo::kSlowPiece - 1) / demo::kSlowPiece - 1;
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.ms) * waits);
    }
}

}  // namespace
}  // namespace pelorin
