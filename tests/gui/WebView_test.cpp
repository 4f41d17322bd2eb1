// The browser control as the core sees it: ready state, document capture
// and the address shown.
#include "settings/qt/WebView.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "settings/qt/QtText.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& http = server.Http();
        // Upper-case, unquoted markup with a code page 1254 byte: what a
        // re-serialised DOM would never give back.
        http.Get("/old", [](const auto&, auto& res) {
            res.set_content(
                "<HTML><BODY><P ALIGN=center>\xE7"
                "ay</P></BODY></HTML>\r\n",
                "text/html");
        });
        http.Get("/utf8", [](const auto&, auto& res) {
            res.set_content(
                "<html><body>\xC3\xA7"
                "ay \xE2\x82\xAC</body></html>",
                "text/html; charset=utf-8");
        });
        http.Get("/moved", [](const auto&, auto& res) { res.set_redirect("/old"); });
        http.Get("/file.flv", [](const auto&, auto& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"a.flv\"");
            res.set_content("FLV\x01", "video/x-flv");
        });
        // A page whose picture is held back until the test lets it go: its
        // load is still running when the next one is asked for.
        http.Get("/held", [](const auto&, auto& res) {
            res.set_content("<html><body><img src=\"/held.png\"></body></html>", "text/html");
        });
        http.Get("/held.png", [this](const auto&, auto& res) {
            held = true;
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(20), [this] { return release; });
            res.set_content("", "image/png");
        });
        http.set_keep_alive_timeout(1);  // the engine keeps its connections open
        server.Start();
        view = std::make_unique<WebView>(SharedProfile());
    }

    void Load(const std::string& url) {
        view->Navigate(url);
        QtMessagePump pump;
        WaitForPage(*view, pump);
    }

    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    std::atomic<bool> held{false};
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    HttpServer server;
    std::unique_ptr<WebView> view;
};

TEST_F(WebViewTest, ReadyStateRunsFromZeroThroughOneToFour) {
    EXPECT_EQ(view->ReadyState(), 0);
    EXPECT_EQ(view->Document(), std::nullopt);
    std::vector<int> seen;
    QObject::connect(view.get(), &WebView::readyStateChanged,
                     [&](int state) { seen.push_back(state); });
    view->Navigate(server.Url("/old"));
    EXPECT_EQ(view->ReadyState(), 1);
    QtMessagePump pump;
    WaitForPage(*view, pump);
    EXPECT_EQ(view->ReadyState(), 4);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 4);
}

TEST_F(WebViewTest, DocumentIsTheSourceAsSent) {
    const std::pair<const char*, std::string> cases[] = {
        {"/old",
         "<HTML><BODY><P ALIGN=center>\xE7"
         "ay</P></BODY></HTML>\r\n"},
        {"/utf8",
         "<html><body>\xE7"
         "ay \x80</body></html>"},  // converted to code page 1254
        {"/moved",
         "<HTML><BODY><P ALIGN=center>\xE7"
         "ay</P></BODY></HTML>\r\n"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        Load(server.Url(path));
        EXPECT_EQ(view->Document(), expected);
    }
    EXPECT_EQ(view->LocationURL(), server.Url("/old")) << "the address after the redirect";
}

TEST_F(WebViewTest, LoadsThatGiveNoPageStillEnd) {
    // A download answer, a refused connection, and addresses the engine
    // cannot load: each ends at 4 with no document.
    const std::string addresses[] = {server.Url("/file.flv"),
                                     "http://" + RefusedHostPort() + "/",
                                     "Status:",
                                     "Status:?YER=PLAYER",
                                     "?YER=PLAYER",
                                     ""};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        Load(server.Url("/old"));
        Load(address);
        EXPECT_EQ(view->ReadyState(), 4);
        EXPECT_EQ(view->Document(), std::nullopt);
    }
}

// The engine reports no new start for a load asked for while another is
// still running; the view still ends at 4 on the new address, and the end of
// the load it replaced does not count as the new one's.
TEST_F(WebViewTest, ANavigationDuringALoadEndsOnTheNewAddress) {
    for (const char* next : {"/old", "/moved", "/held"}) {
        SCOPED_TRACE(next);
        held = false;
        Load(server.Url("/old"));
        view->Navigate(server.Url("/held"));
        ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
        view->Navigate(server.Url(next));
        const std::string expected = server.Url(next == std::string("/moved") ? "/old" : next);
        if (next != std::string("/held")) {
            EXPECT_TRUE(WaitForAddress(view.get(), expected))
                << view->LocationURL() << " " << view->ReadyState();
            EXPECT_TRUE(view->Document().has_value());
        } else {
            EXPECT_EQ(view->ReadyState(), 1) << "the same address, still held";
        }
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        EXPECT_TRUE(WaitForAddress(view.get(), expected));
        std::lock_guard lock(mutex);
        release = false;
    }
}

}  // namespace
}  // namespace pelorin::test
