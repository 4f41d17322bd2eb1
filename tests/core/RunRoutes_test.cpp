#include "settings/transfer/RunRoutes.h"

#include <gtest/gtest.h>

#include "settings/GetUrl.h"
#include "tests/core/DemoServer.h"

namespace pelorin {
namespace {

TEST(RunRoutesTest, OnlyTheRoutedHostPortGoesElsewhere) {
    {
        const ScopedRunRoute route("127.0.0.1:8461", "127.0.0.1:40000");
        struct Case {
            const char* url;
            const char* routed;
        } cases[] = {
            {"http://127.0.0.1:8461/watch?v=1", "http://127.0.0.1:40000/watch?v=1"},
            {"HTTP://127.0.0.1:8461", "HTTP://127.0.0.1:40000"},
            {"http://127.0.0.1:8461?x", "http://127.0.0.1:40000?x"},
            {"http://127.0.0.1:84610/", "http://127.0.0.1:84610/"},
            {"http://127.0.0.1:846/", "http://127.0.0.1:846/"},
            {"https://127.0.0.1:8461/", "https://127.0.0.1:8461/"},  // the server is plain http
            {"http://localhost:8461/", "http://localhost:8461/"},
        };
        for (const Case& c : cases) EXPECT_EQ(RoutedAddress(c.url), c.routed) << c.url;
        EXPECT_EQ(CurlConnectTo(), "127.0.0.1:8461:127.0.0.1:40000");
        EXPECT_EQ(RoutedHostPort("127.0.0.1:8461"), "127.0.0.1:40000");
    }
    EXPECT_EQ(CurlConnectTo(), "");
    EXPECT_EQ(RoutedHostPort("127.0.0.1:8461"), std::nullopt);
}

// A transfer asks the routed address and reaches the server it is routed
// to, which sees the address asked in the Host header.
TEST(RunRoutesTest, TransfersConnectWhereTheRouteSends) {
    test::DemoServer server;
    const std::string asked = "127.0.0.1:1";  // nothing listens there
    const ScopedRunRoute route(asked, server.HostPort());
    EXPECT_EQ(GetURL("http://" + asked + "/pelorin-demo"), "pelorin-demo-server");
    EXPECT_EQ(test::Occurrences(server.Log(), "GET /pelorin-demo"), 1);
}

}  // namespace
}  // namespace pelorin
