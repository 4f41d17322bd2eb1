/*
 * Drives PageLoader against servers on this machine and checks what its caller sees: the ready
 * state, the document and the final address. HttpServer answers through httplib handlers, which
 * are registered before Start; RawServer hands a test the bare socket, for answers that break off,
 * stall or are not HTTP. Most tests go through the Load helpers, which navigate, wait with a
 * FakePump and then read the document in three ways that must agree.
 */
#include "settings/net/PageLoader.h"

#include <gtest/gtest.h>

#include "settings/text/Codec.h"
#include "tests/core/Fakes.h"
#include "tests/core/LocalServer.h"

namespace pelorin {
namespace {

using codec::T;
using test::HttpServer;
using test::RawServer;
using namespace std::chrono_literals;

// Works on a loader the caller keeps, so that several loads can follow one another on it. State 4
// is expected of a failed load too; its document is then the error page.
std::string Load(PageLoader& loader, const std::string& url) {
    test::FakePump pump;
    loader.Navigate(url);
    WaitForPage(loader, pump);
    EXPECT_EQ(loader.ReadyState(), 4);
    // Both ways of taking the document give the same text; the reused
    // buffer's old text does not show through.
    std::string reused(20000, 'x');
    EXPECT_TRUE(loader.DocumentInto(reused));
    // A missing document becomes this text and fails the comparison below, where value() would
    // throw.
    const std::string document = loader.Document().value_or("<no document>");
    EXPECT_EQ(reused, document);
    // Handed over, last: the loader may keep nothing of it.
    std::string taken(30000, 'y');
    EXPECT_TRUE(loader.TakeDocument(taken));
    EXPECT_EQ(taken, document);
    return document;
}

// One load on a fresh loader, for tests that need nothing from the loader afterwards. The fault
// tests pass tight limits here.
std::string Load(const std::string& url, PageLoaderLimits limits = {}) {
    PageLoader loader(limits);
    return Load(loader, url);
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(EscapeRequestAddress, EscapesOnlyWhatCannotStandInARequestLine) {
    // The text is in code page 1254, where ç is the single byte E7, hence %E7 and not the UTF-8
    // pair. The '%' of %41 is left alone, so an escape already in the address is not escaped
    // again.
    EXPECT_EQ(EscapeRequestAddress(T("/a b?q=çay&x=%41\"<>")), "/a%20b?q=%E7ay&x=%41%22%3C%3E");
    EXPECT_EQ(EscapeRequestAddress("\t\x7F\x80\xFF"), "%09%7F%80%FF");
    // Even %zz, which is no valid escape, goes through unchanged.
    EXPECT_EQ(EscapeRequestAddress("/x?a=1&b=%zz+{}|"), "/x?a=1&b=%zz+{}|");
    // A '#' would start a fragment, and the rest of the address is never sent.
    EXPECT_EQ(EscapeRequestAddress("/x?q=a#b&page=2"), "/x?q=a%23b&page=2");
    // A raw '#' and one already written as %23 come out alike.
    EXPECT_EQ(EscapeRequestAddress("#%23#"), "%23%23%23");
}

TEST(PageLoader, SendsTheEscapedAddress) {
    RawServer server([](RawServer&, int fd, const std::string&) {
        RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    EXPECT_EQ(Load(server.Url(T("/videolar.asp?aranacak=kedi çay %41"))), "ok");
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /videolar.asp?aranacak=kedi%20%E7ay%20%41 HTTP/1.1");
}

TEST(PageLoader, SendsItsOwnUserAgent) {
    HttpServer server;
    std::string agent;
    server.Http().Get("/", [&](const httplib::Request& req, httplib::Response& res) {
        // Stored before the answer is set; the test reads it only after Load has returned with
        // that answer.
        agent = req.get_header_value("User-Agent");
        res.set_content("ok", "text/html");
    });
    server.Start();
    EXPECT_EQ(Load(server.Url("/")), "ok");
    EXPECT_EQ(agent, kPageLoaderAgent);
}

TEST(PageLoader, ReadyStateGoesFromZeroToOneToFour) {
    HttpServer server;
    server.Http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Holds the answer back, so that the page cannot already be complete when the state is
        // checked for 1.
        std::this_thread::sleep_for(50ms);
        res.set_content("done", "text/html");
    });
    server.Start();
    PageLoader loader;
    EXPECT_EQ(loader.ReadyState(), 0);
    EXPECT_FALSE(loader.Document().has_value());
    // Before the first load each way of reading reports that there is nothing and leaves the
    // caller's string as it was.
    std::string out = "kept";
    EXPECT_FALSE(loader.DocumentInto(out));
    EXPECT_FALSE(loader.TakeDocument(out));
    EXPECT_EQ(out, "kept");
    loader.Navigate(server.Url("/slow"));
    EXPECT_EQ(loader.ReadyState(), 1);
    test::FakePump pump;
    WaitForPage(loader, pump);
    EXPECT_EQ(loader.ReadyState(), 4);
    EXPECT_EQ(loader.Document(), "done");
    EXPECT_EQ(loader.LocationURL(), server.Url("/slow"));
}

TEST(PageLoader, PagesHandedOverOneAfterAnotherArriveWhole) {
    // As the search run takes them: one buffer of its own, which goes back
    // to the loader with every page taken, longer or shorter than the next.
    HttpServer server;
    // The length asked for also picks the letter: n = 3 gives "ddd".
    server.Http().Get("/page", [](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.get_param_value("n"));
        res.set_content(std::string(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26)),
                        "text/html");
    });
    server.Start();
    PageLoader loader;
    test::FakePump pump;
    std::string page;
    // The lengths fall, rise, drop to nothing and rise again, so bytes left from a longer page
    // would show. The empty page still counts as a document: TakeDocument must return true for it.
    for (const int n : {7000, 3, 20000, 0, 500}) {
        loader.Navigate(server.Url("/page?n=" + std::to_string(n)));
        WaitForPage(loader, pump);
        ASSERT_TRUE(loader.TakeDocument(page));
        EXPECT_EQ(page, std::string(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26)))
            << n;
    }
}

TEST(PageLoader, ConvertsOnlyDeclaredUtf8) {
    const std::string utf8 =
        "<P>\xC3\xA7"
        "ay</P>";  // çay in UTF-8
    // In the second row the tag stays in the document and still says UTF-8, though the text after
    // it is now in code page 1254. In the third the same bytes, undeclared, pass through
    // untouched.
    struct Case {
        const char* type;
        std::string body;
        std::string document;
        bool declared;  // a charset named: the document is code page bytes for certain
    } cases[] = {
        {"text/html; charset=utf-8", utf8, T("<P>çay</P>"), true},
        {"text/html", "<meta charset=\"UTF-8\">" + utf8, T("<meta charset=\"UTF-8\"><P>çay</P>"),
         true},
        {"text/html", utf8, utf8, false},
        {"text/html; charset=windows-1254", T("<P>çay</P>"), T("<P>çay</P>"), true},
    };
    HttpServer server;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because the handler runs after the loop has moved on.
        // `cases` can be captured by reference, being declared before the server and so outliving
        // it.
        server.Http().Get("/" + std::to_string(i),
                          [&, i](const httplib::Request&, httplib::Response& res) {
                              res.set_content(cases[i].body, cases[i].type);
                          });
    }
    server.Start();
    PageLoader loader;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Load(loader, server.Url("/" + std::to_string(i))), cases[i].document)
            << cases[i].type;
        EXPECT_EQ(loader.DeclaresCharset(), cases[i].declared) << cases[i].type;
    }
    // A failed load's error page is the program's own text.
    EXPECT_TRUE(
        Contains(Load(loader, "http://" + test::RefusedHostPort() + "/"), "Page not loaded"));
    EXPECT_TRUE(loader.DeclaresCharset());
}

TEST(PageLoader, FollowsTenRedirectsButNotEleven) {
    HttpServer server;
    // Each address redirects to the next lower number until 0 answers, so /r/10 takes exactly ten
    // redirects and /r/11 one more.
    server.Http().Get(R"(/r/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int n = std::stoi(req.matches[1]);
        if (n == 0) return res.set_content("arrived", "text/html");
        res.set_redirect("/r/" + std::to_string(n - 1));
    });
    server.Start();
    PageLoader loader;
    EXPECT_EQ(Load(loader, server.Url("/r/10")), "arrived");
    // The location is where the redirects ended, not the address asked for.
    EXPECT_EQ(loader.LocationURL(), server.Url("/r/0"));

    const std::string page = Load(loader, server.Url("/r/11"));
    EXPECT_TRUE(Contains(page, "More than 10 redirects")) << page;
}

TEST(PageLoader, HttpErrorStatusDeliversTheServersBody) {
    HttpServer server;
    server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        // A 404 is an answer, not a failed load: the body arrives as the document and no error
        // page replaces it.
        res.status = 404;
        res.set_content("<P>nothing here</P>", "text/html");
    });
    server.Start();
    EXPECT_EQ(Load(server.Url("/missing")), "<P>nothing here</P>");
}

TEST(PageLoader, RefusedConnectionEndsWithAnErrorPageNamingAddressAndReason) {
    const std::string url = "http://" + test::RefusedHostPort() + "/a?x=<b>&y=1";
    PageLoader loader;
    const std::string page = Load(loader, url);
    EXPECT_TRUE(Contains(page, "Connection refused")) << page;
    EXPECT_TRUE(Contains(page, "/a?x=&lt;b&gt;&amp;y=1")) << page;
    EXPECT_FALSE(Contains(page, "<b>"));
    // Only the page shows the address escaped; the location keeps it as it was given.
    EXPECT_EQ(loader.LocationURL(), url);
}

// Each fault ends the load at ReadyState 4 with an error page saying why.
TEST(PageLoader, FaultyServersEndWithAnErrorPage) {
    struct Case {
        const char* name;
        RawServer::Handler handler;
        const char* reason;
    } cases[] = {
        {"closed mid-body",
         [](RawServer&, int fd, const std::string&) {
             // The header promises 100 bytes, but only the 15 of "<HTML>only part" follow.
             RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<HTML>only part");
         },
         "closed before the end of the page"},
        {"reset",
         [](RawServer&, int fd, const std::string&) {
             RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<HTML>");
             // Gives the client time to read the header and the first bytes, since a reset can
             // discard data not yet read and the load would then fail at an earlier stage.
             std::this_thread::sleep_for(20ms);
             RawServer::Reset(fd);
         },
         "Receiving the page failed"},
        {"garbage",
         [](RawServer&, int fd, const std::string&) {
             RawServer::Send(fd, "\x01\x02garbage garbage\r\n\r\n");
         },
         "not valid HTTP"},
        {"nothing", [](RawServer&, int, const std::string&) {}, "without answering"},
        {"headers then silence",
         [](RawServer& s, int fd, const std::string&) {
             RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
             // The connection stays open without another byte, so the time limit has to end the
             // load.
             s.HoldOpen(fd);
         },
         "time limit of 300 ms"},
        {"too large, declared",
         [](RawServer&, int fd, const std::string&) {
             // The declared length alone exceeds the limit of 1000.
             RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n");
             RawServer::Send(fd, std::string(5000, 'x'));
         },
         "size limit of 1000 bytes"},
        {"too large, undeclared",
         [](RawServer&, int fd, const std::string&) {
             // Without a Content-Length the excess shows only as the bytes come in.
             RawServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
             RawServer::Send(fd, std::string(5000, 'x'));
         },
         "size limit of 1000 bytes"},
        {"bad chunked encoding",
         [](RawServer&, int fd, const std::string&) {
             // A chunk starts with its size in hexadecimal, which "zz" is not.
             RawServer::Send(fd,
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n");
         },
         "Receiving the page failed"},
    };
    for (auto& c : cases) {
        RawServer server(c.handler);
        // The limits are small enough for the silent server to end the test soon and for 5000
        // bytes to be too many; the bodies in the other cases stay well below 1000.
        const std::string page = Load(server.Url("/page"), {300ms, 1000});
        EXPECT_TRUE(Contains(page, "Page not loaded")) << c.name << ": " << page;
        EXPECT_TRUE(Contains(page, c.reason)) << c.name << ": " << page;
    }
}

TEST(PageLoader, NavigateAbandonsTheLoadInProgress) {
    RawServer server([](RawServer& s, int fd, const std::string& request) {
        if (request.starts_with("GET /first")) return s.HoldOpen(fd);  // never ends
        RawServer::Send(fd,
                        "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecond");
    });
    PageLoader loader;
    // The second load starts only once the server has seen this request, so it interrupts a
    // transfer under way and not one that has yet to begin.
    loader.Navigate(server.Url("/first"));
    while (server.RequestLines().empty()) {  // polling moves the transfer on
        EXPECT_EQ(loader.ReadyState(), 1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(Load(loader, server.Url("/second")), "second");
    EXPECT_EQ(loader.LocationURL(), server.Url("/second"));
}

// A stopped wait captures the page as far as it has come; the destructor
// then drops the transfer that never ends.
TEST(PageLoader, DocumentDuringALoadIsThePartSoFar) {
    RawServer server([](RawServer& s, int fd, const std::string&) {
        // Five of the promised 1000 bytes: "<P>" and the two of ç. The document must already be
        // converted at this point, to four bytes.
        RawServer::Send(fd,
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Content-Length: 1000\r\n\r\n<P>\xC3\xA7");
        s.HoldOpen(fd);
    });
    std::atomic<bool> stop{false};
    PageLoader loader;
    test::FakePump pump;
    // Runs during the wait and ends it as soon as the part has arrived, so the test depends on the
    // content and not on a delay.
    pump.onPump = [&] {
        if (loader.Document() == T("<P>ç")) stop = true;
    };
    loader.Navigate(server.Url("/partial"));
    WaitForPage(loader, pump, &stop);
    // Stopping the wait does not end the load, so the state is still 1.
    EXPECT_EQ(loader.ReadyState(), 1);
    EXPECT_EQ(loader.Document(), T("<P>ç"));
    std::string part;
    EXPECT_TRUE(loader.DocumentInto(part));
    EXPECT_EQ(part, T("<P>ç"));
}

}  // namespace
}  // namespace pelorin
