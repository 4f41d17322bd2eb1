/*
 * Fetches pages from a local HTTP server with GetURL and compares the returned text: a body, or
 * "Status:" and a number. SetUp registers the routes before it starts the server, and the tests
 * then ask for them by full address or by host and port. The status route copies request headers
 * into the fixture's strings, so a test can look at them once GetURL has returned.
 */
#include "settings/net/GetUrl.h"

#include <gtest/gtest.h>

#include "tests/core/LocalServer.h"

namespace pelorin {
namespace {

using test::HttpServer;

// A body of `size` bytes where byte i is 'a' + i % 26, with NULs at `nuls`.
std::string Body(std::size_t size, std::initializer_list<std::size_t> nuls = {}) {
    std::string body(size, ' ');
    // 4095 divided by 26 leaves 13, so text that slips by one chunk has other letters in its
    // places and the comparison fails.
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    for (auto n : nuls) body[n] = '\0';
    return body;
}

class GetUrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& http = server_.Http();
        http.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A client that followed this header would return "followed" instead of the 302's own
            // body.
            if (res.status == 302) res.set_header("Location", "/elsewhere");
            res.set_content("body of " + std::string(req.matches[1]), "text/plain");
            agent_ = req.get_header_value("User-Agent");
            cacheControl_ = req.get_header_value("Cache-Control");
            pragma_ = req.get_header_value("Pragma");
        });
        http.Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("followed", "text/plain");
        });
        http.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Body(10000), "text/plain");
        });
        // NULs at 100 and 4100: chunk 1 keeps 0..99, chunk 2 (4095..8189)
        // keeps 4095..4099, chunk 3 (8190..9999) is whole.
        http.Get("/nul", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Body(10000, {100, 4100}), "text/plain");
        });
        http.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Body(3 * 1024 * 1024), "text/plain");
        });
        server_.Start();
    }

    HttpServer server_;
    // Written by the status route alone; each such request overwrites what the one before left.
    std::string agent_, cacheControl_, pragma_;
};

TEST_F(GetUrlTest, StatusRule) {
    EXPECT_EQ(GetURL(server_.Url("/status/200")), "body of 200");
    // These three checks belong to the request just above and must come before the next status
    // request.
    EXPECT_EQ(agent_, "InetURL:/1.0");
    EXPECT_EQ(cacheControl_, "no-cache");
    EXPECT_EQ(pragma_, "no-cache");
    EXPECT_EQ(GetURL(server_.Url("/status/302")), "body of 302");  // its own body, not followed
    EXPECT_EQ(GetURL(server_.Url("/status/404")), "Status:404");
    EXPECT_EQ(GetURL(server_.Url("/status/500")), "Status:500");
    EXPECT_EQ(GetURL(server_.Url("/status/201")), "Status:201");
    EXPECT_EQ(GetURL(server_.Url("/empty")), "");
    // Nothing answers at this address, so no number follows the colon.
    EXPECT_EQ(GetURL("http://" + test::RefusedHostPort() + "/x"), "Status:");
}

TEST_F(GetUrlTest, LongBodiesComeWholeAndANulDropsTheRestOfItsChunk) {
    EXPECT_EQ(GetURL(server_.Url("/big")), Body(10000));
    const std::string full = Body(10000);
    // 100 + 5 + 1810 bytes: a NUL costs the rest of its own chunk, and the next chunk is read as
    // usual.
    EXPECT_EQ(GetURL(server_.Url("/nul")),
              full.substr(0, 100) + full.substr(4095, 5) + full.substr(8190));
}

// A body past the limit is cut there; the default limit is 1 MiB.
TEST_F(GetUrlTest, BodiesAreReadUpToTheLimit) {
    EXPECT_EQ(GetURL(server_.Url("/huge")), Body(1024 * 1024));
    GetUrlLimits small;
    // 5000 lies inside the second chunk (4095..8189), so the cut must work in the middle of a
    // chunk.
    small.bodyLimit = 5000;
    EXPECT_EQ(GetURL(server_.Url("/big"), small), Body(5000));
    // A limit equal to the body's length loses nothing.
    small.bodyLimit = 10000;
    EXPECT_EQ(GetURL(server_.Url("/big"), small), Body(10000));
}

TEST_F(GetUrlTest, SchemeTest) {
    EXPECT_EQ(GetURL(server_.HostPort() + "/status/200"), "body of 200");              // prefixed
    EXPECT_EQ(GetURL("HTTP://" + server_.HostPort() + "/status/200"), "body of 200");  // unchanged
    EXPECT_EQ(GetURL("hTtP://" + server_.HostPort() + "/status/200"), "body of 200");
}

}  // namespace
}  // namespace pelorin
