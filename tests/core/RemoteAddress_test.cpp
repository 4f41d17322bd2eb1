// A remote text becomes an address only when it plainly is a web address.
#include "settings/net/RemoteAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace pelorin {
namespace {

TEST(RemoteAddressTest, OnlyAbsoluteWebAddressesOnTheFirstLine) {
    // An address of exactly the limit, and one byte more.
    const std::string longPath(kRemoteAddressLimit - 17, 'a');
    const struct {
        std::string text, address;
    } cases[] = {
        {"http://maker.example/Pelorin/Player.asp", "http://maker.example/Pelorin/Player.asp"},
        {"HTTPS://maker.example:8443/p?x=1", "HTTPS://maker.example:8443/p?x=1"},
        {"  http://h/p \t\r\njavascript:alert(1)", "http://h/p"},
        {"http://h/first\nhttp://h/second", "http://h/first"},
        {"http://h/a b", "http://h/a b"},
        {"", ""},
        {"\r\nhttp://h/p", ""},  // the first line is empty
        {"javascript:alert(document.cookie)", ""},
        {"JavaScript:http://h/", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<script>alert(1)</script>", ""},
        {"about:blank", ""},
        {"ftp://h/p", ""},
        {"//h/p", ""},
        {"/Pelorin/Player.asp", ""},
        {"h/p", ""},
        {"http://", ""},
        {"http:///etc/passwd", ""},
        {"http:// h/", ""},
        {"http://h/\x01p", ""},
        {"http://h/\x7Fp", ""},
        {"Status:404", ""},  // what a failed fetch once gave
        {"http://h.example/" + longPath, "http://h.example/" + longPath},
        {"http://h.example/" + longPath + "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RemoteAddress(c.text), c.address);
    }
}

}  // namespace
}  // namespace pelorin
