// The hosts an API source may send its key to in clear text.
#include "search/ApiHost.h"

#include <gtest/gtest.h>

#include <string>

namespace pelorin {
namespace {

TEST(ApiHost, LoopbackHostsAreTheirExactForms) {
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"[::1]", true},
        {"127.0.0.1", true},
        {"127.255.255.254", true},
        {"127.10.0.200", true},
        {"127.0.0.1.example.com", false},
        {"127.0.0.1.", false},
        {"127.0.0.01", false},
        {"127.0.0.256", false},
        {"127.0.0", false},
        {"127.1", false},
        {"127.0.0.1.1", false},
        {"127..0.1", false},
        {"127.0.0.+1", false},
        {"127.0.0.1 ", false},
        {"0x7f.0.0.1", false},
        {"2130706433", false},
        {"localhost.", false},
        {"localhost.example", false},
        {"[::2]", false},
        {"[0:0:0:0:0:0:0:1]", false},
        {"10.0.0.1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(IsLoopbackHost(c.host), c.loopback);
        // The verdict must be the same inside a full address; the empty host leaves just a scheme
        // and a port, which is refused.
        EXPECT_EQ(UsableApiHost(std::string("http://") + c.host + ":8461"), c.loopback);
    }
}

}  // namespace
}  // namespace pelorin
