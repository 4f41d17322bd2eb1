// The update check after start-up.
#include <QLabel>

#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

using UpdateTest = MainWindowTest;

// A maker's server whose version text is `version` (404 when empty).
void ServeMaker(HttpServer& server, const std::string& version) {
    auto& http = server.Http();
    http.Get("/Pelorin/Goster.txt", [](const auto&, auto& res) {
        res.set_content("http://127.0.0.1/player", "text/plain");
    });
    http.Get("/Pelorin/Reklam.txt",
             [](const auto&, auto& res) { res.set_content("", "text/plain"); });
    // The text is captured by copy, because the handler answers requests long after ServeMaker has
    // returned.
    http.Get("/Pelorin/Version.txt", [version](const auto&, auto& res) {
        if (version.empty()) {
            // The 404 still carries a body, so code that ignored the status would read HTML as the
            // version.
            res.status = 404;
            res.set_content("<html><body>Not found</body></html>", "text/html");
        } else {
            res.set_content(version, "text/plain");
        }
    });
    http.set_keep_alive_timeout(1);  // the engine keeps its connections open
    server.Start();
}

TEST_F(UpdateTest, SameVersionAsTheDemoServerShowsNoLink) {
    DemoServer server;
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    EXPECT_FALSE(window->Update());
    EXPECT_FALSE(Find<QLabel>("lblUpdate")->isVisible());
    // The logged request shows that the version was really asked for, so the hidden link is not
    // just a check that never ran.
    EXPECT_NE(server.Log().find("GET /Pelorin/Version.txt"), std::string::npos);
}

TEST_F(UpdateTest, AnotherVersionShowsTheLinkAfterStartUp) {
    HttpServer server;
    ServeMaker(server, "2.1\r\nRelease notes follow\r\n");
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    // The check runs by itself once the window is up.
    EXPECT_TRUE(WaitUntil([&] { return Find<QLabel>("lblUpdate")->isVisible(); }, 15000));
    EXPECT_TRUE(window->Update());
}

// A text that is no version number higher than the program's own shows no
// link: a missing one, an empty first line, any other text, an older one.
TEST_F(UpdateTest, MissingOrEmptyVersionTextIsNoUpdate) {
    for (const std::string version : {"", "\r\n2.1", "Hello from the captive portal", "1.9"}) {
        SCOPED_TRACE(version);
        HttpServer server;
        ServeMaker(server, version);
        WriteSettings(ShippedSettings(server.HostPort()));
        Open();
        EXPECT_FALSE(window->Update());
        EXPECT_FALSE(Find<QLabel>("lblUpdate")->isVisible());
        window = nullptr;
        program.reset();
    }
}

}  // namespace
}  // namespace pelorin::test
