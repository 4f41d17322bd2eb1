/*
 * Checks how the owner of a loopback listener or connection is found, and that requests are held
 * back from a server run by another user. The first two tests hand made-up socket tables to the
 * lookup functions, so they need neither a network nor a second account. The later ones start
 * DemoServer instances, one as another user and one as this user, and go from the address check
 * through a live connection to whole transfers. What needs the second account is skipped where
 * there is none. The other server's log is the evidence that no GET arrived.
 */
#include "settings/net/LoopbackGuard.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

#include "library/desktop/DemoServerChild.h"
#include "settings/net/GetUrl.h"
#include "settings/net/PageLoader.h"
#include "tests/core/DemoServer.h"

namespace pelorin {
namespace {

using test::DemoServer;
using test::ServerUser;

// Needs a full dotted quad, since inet_pton takes no short form such as 127.1. The port is stored
// in network order, while the table rows give it as a plain hex number.
sockaddr_in V4(const char* ip, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

sockaddr_in6 V6(const char* ip, int port) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET6, ip, &a.sin6_addr);
    return a;
}

// Stands before the rows of a table, so the lookup has to step over a line that describes no
// socket.
const std::string kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
    "retrnsmt   uid  timeout inode\n";

// One row as the system prints it (this machine is little-endian).
std::string Row(const std::string& local, const std::string& remote, const char* state, int uid) {
    return "   0: " + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000 " + std::to_string(uid) +
           "        0 12345 1 0000000000000000 100 0 0 10 0\n";
}

// Passed to the lookups as the current user, so the table tests do not depend on the account that
// runs them.
constexpr uid_t kMe = 1000;
constexpr int kOther = 65534;

// 8461 is 210D in hex.
TEST(LoopbackGuardTest, TheOwnerOfWhatListensThereDecides) {
    struct Case {
        const char* name;
        std::string tcp, tcp6;
        sockaddr_storage target;
        ListenerOwner owner;
    };
    // sockaddr_storage has room for both address families, so one field of Case can hold either.
    // Copying only sizeof a leaves the rest zero.
    const auto at = [](const auto& a) {
        sockaddr_storage s{};
        std::memcpy(&s, &a, sizeof a);
        return s;
    };
    // State 0A is a listening socket. It has no peer yet, hence the remote address and port of
    // zero.
    const std::string otherOn8461 = Row("0100007F:210D", "00000000:0000", "0A", kOther);
    const std::string mineOn8461 = Row("0100007F:210D", "00000000:0000", "0A", kMe);
    const std::string any6 = "00000000000000000000000000000000:210D";
    // An IPv6 address is printed as four 32-bit words, each swapped on its own. The final 1 of ::1
    // therefore shows as 01000000 in the last word, not as the last digit.
    const std::string loop6 = "00000000000000000000000001000000:210D";
    // A row counts when it is listening, its port is the target's and its address is the target's
    // or the wildcard. Port 8462 would be 210E, so the 210D row does not match it. If listeners of
    // both users fit, the answer is OtherUser, whichever table each one is in.
    const Case cases[] = {
        {"another user's listener", otherOn8461, "", at(V4("127.0.0.1", 8461)),
         ListenerOwner::OtherUser},
        {"mine", mineOn8461, "", at(V4("127.0.0.1", 8461)), ListenerOwner::ThisUser},
        {"another port", otherOn8461, "", at(V4("127.0.0.1", 8462)), ListenerOwner::Nobody},
        {"another loopback address", otherOn8461, "", at(V4("127.0.0.2", 8461)),
         ListenerOwner::Nobody},
        {"not listening: a connection's end", Row("0100007F:210D", "0100007F:9C40", "01", kOther),
         "", at(V4("127.0.0.1", 8461)), ListenerOwner::Nobody},
        {"0.0.0.0 takes every loopback address",
         Row("00000000:210D", "00000000:0000", "0A", kOther), "", at(V4("127.3.4.5", 8461)),
         ListenerOwner::OtherUser},
        {":: takes IPv4 as well", "", Row(any6, any6.substr(0, 32) + ":0000", "0A", kOther),
         at(V4("127.0.0.1", 8461)), ListenerOwner::OtherUser},
        {"::1", "", Row(loop6, any6.substr(0, 32) + ":0000", "0A", kOther), at(V6("::1", 8461)),
         ListenerOwner::OtherUser},
        {"mine and another's on one port", mineOn8461,
         Row(any6, any6.substr(0, 32) + ":0000", "0A", kOther), at(V4("127.0.0.1", 8461)),
         ListenerOwner::OtherUser},
        {"IPv4 in IPv6", otherOn8461, "", at(V6("::ffff:127.0.0.1", 8461)),
         ListenerOwner::OtherUser},
        {"not loopback", otherOn8461, "", at(V4("10.0.0.1", 8461)), ListenerOwner::NotLoopback},
        {"a broken row is no listener", "   0: 0100007F:XYZ 00000000:0000 0A 0:0 0:0 0 65534\n", "",
         at(V4("127.0.0.1", 8461)), ListenerOwner::Nobody},
    };
    for (const Case& c : cases) {
        const SocketTables tables{kHeading + c.tcp, kHeading + c.tcp6};
        EXPECT_EQ(LoopbackListenerOwner(reinterpret_cast<const sockaddr*>(&c.target), tables, kMe),
                  c.owner)
            << c.name;
    }
}

// Once connected: the server's end of this very connection (127.0.0.1:8461
// to our 127.0.0.1:40000), whoever listens now.
TEST(LoopbackGuardTest, TheConnectionsServerEndIsOwnedAsItsListenerWas) {
    // Each connection has two rows that mirror each other, here 210D to 9C40 (40000) and back.
    // State 01 is an established connection.
    const std::string serverEnd = Row("0100007F:210D", "0100007F:9C40", "01", kOther);
    const std::string ourEnd = Row("0100007F:9C40", "0100007F:210D", "01", kMe);
    const std::string mine = Row("0100007F:210D", "0100007F:9C40", "01", kMe);
    // The table also holds our own end under kMe. A lookup that took the ends the wrong way round
    // would answer ThisUser here.
    EXPECT_EQ(LoopbackConnectionOwner("127.0.0.1", 8461, "127.0.0.1", 40000,
                                      {kHeading + serverEnd + ourEnd, kHeading}, kMe),
              ListenerOwner::OtherUser);
    EXPECT_EQ(LoopbackConnectionOwner("127.0.0.1", 8461, "127.0.0.1", 40000,
                                      {kHeading + mine + ourEnd, kHeading}, kMe),
              ListenerOwner::ThisUser);
    // Only the client port differs, 40001 against 9C40, so the server's address and port alone
    // must not be enough for a match.
    EXPECT_EQ(LoopbackConnectionOwner("127.0.0.1", 8461, "127.0.0.1", 40001,
                                      {kHeading + serverEnd, kHeading}, kMe),
              ListenerOwner::Nobody)
        << "another connection";
    // The address settles this one: the tables are empty, yet the answer is NotLoopback and not
    // Nobody.
    EXPECT_EQ(LoopbackConnectionOwner("10.1.1.1", 8461, "10.1.1.2", 40000, {}, kMe),
              ListenerOwner::NotLoopback);
}

TEST(LoopbackGuardTest, AddressesOfTheBrowserAndTheTool) {
    // No listener of another user: only the form is looked at.
    struct Case {
        const char* url;
        bool loopback;
    } forms[] = {
        {"http://127.0.0.1:1/x", true},   {"http://localhost:1/", true},
        {"http://a.localhost:1", true},   {"http://[::1]:1/", true},
        {"http://127.1:1/", true},        {"https://u:p@127.0.0.9:1/x", true},
        {"http://example.com:1/", false}, {"ftp://127.0.0.1:1/", false},
    };
    for (const Case& c : forms) EXPECT_FALSE(AddressHeldByOtherUser(c.url)) << c.url;

    // GTEST_SKIP returns from the test, so the checks above have already run even where no second
    // user is available.
    if (const std::string why = test::NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, ServerUser::Nobody);
    const std::string port = std::to_string(other.Port());
    std::string where;
    for (const std::string host : {"127.0.0.1", "localhost", "LOCALHOST.", "127.1", "2130706433"}) {
        EXPECT_TRUE(AddressHeldByOtherUser("http://" + host + ":" + port + "/watch?v=1", &where))
            << host;
        // The place is reported as the URL wrote it, not in its resolved form, and without path or
        // query.
        EXPECT_EQ(where, host + ":" + port);
    }
    // Same host, next port: a match on the host alone would fail here.
    EXPECT_FALSE(AddressHeldByOtherUser("http://127.0.0.1:" + std::to_string(other.Port() + 1)));
    DemoServer mine;
    EXPECT_FALSE(AddressHeldByOtherUser(mine.Url("/watch")));
}

// The check made once connected, on a live connection: the owner of the
// server's end, as the kernel tells it.
TEST(LoopbackGuardTest, ALiveConnectionIsOwnedAsItsListener) {
    if (const std::string why = test::NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, ServerUser::Nobody);
    DemoServer mine;
    for (const auto& [server, owner] :
         {std::pair<DemoServer*, ListenerOwner>{&other, ListenerOwner::OtherUser},
          {&mine, ListenerOwner::ThisUser}}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to = V4("127.0.0.1", server->Port());
        // An ASSERT, because the owner of a connection can only be looked up once the connection
        // exists.
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        // The kernel picks the client port during connect. It is read back because the lookup
        // needs both ends to tell this connection from others to the same server.
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length);
        // Twice through one checker: the second on its kept socket.
        LoopbackChecker checker;
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(checker.ConnectedPeerOwner("127.0.0.1", server->Port(), "127.0.0.1",
                                                 ntohs(from.sin_port)),
                      owner);
            EXPECT_EQ(checker.ListenerOwnerOf(reinterpret_cast<sockaddr*>(&to)), owner);
        }
        ::close(fd);
    }
    // The connections above carried no data, so finding the owner must not have sent a request
    // either.
    EXPECT_EQ(test::Occurrences(other.Log(), "GET "), 0);
}

// Every transfer of the program: not a byte reaches another user's server,
// the identity question included; this user's own server is asked as ever.
TEST(LoopbackGuardTest, NoRequestReachesAnotherUsersListener) {
    if (const std::string why = test::NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, ServerUser::Nobody);
    // As the error page writes it.
    const std::string refused =
        "program listens on this address; not connected: 127.0.0.1:" + std::to_string(other.Port());

    EXPECT_EQ(AskDemoAddress(other.HostPort()), DemoAnswer::OtherUser);
    EXPECT_EQ(GetURL(other.Url("/Pelorin/Version.txt")), "Status:");
    // The same refusal has to hold for an address without a scheme and with a host name in place
    // of the number.
    EXPECT_EQ(GetURL("localhost:" + std::to_string(other.Port()) + "/Pelorin/Version.txt"),
              "Status:");

    // Navigate returns before the page is there, so the loop waits for ready state 4 before
    // anything is read from the loader.
    PageLoader loader;
    loader.Navigate(other.Url("/results?search_query=kedi&page=1"));
    while (loader.ReadyState() != 4) loader.WaitForChange(std::chrono::milliseconds(50));
    // The refusal shows up twice: as the peer's numeric address here, and as a sentence in the
    // document that takes the page's place.
    EXPECT_EQ(loader.RefusedPeer(), "127.0.0.1:" + std::to_string(other.Port()));
    EXPECT_NE(loader.Document()->find(refused), std::string::npos) << *loader.Document();

    // Counted after the identity question, both GetURL calls and the page load, so one zero covers
    // them all.
    EXPECT_EQ(test::Occurrences(other.Log(), "GET "), 0) << other.Log();

    DemoServer mine;
    EXPECT_EQ(AskDemoAddress(mine.HostPort()), DemoAnswer::Demo);
    // The same loader is used again on purpose: the refused peer of the previous navigation must
    // be gone after a successful one.
    loader.Navigate(mine.Url("/results?search_query=kedi&page=1"));
    while (loader.ReadyState() != 4) loader.WaitForChange(std::chrono::milliseconds(50));
    EXPECT_EQ(loader.RefusedPeer(), "");
    EXPECT_EQ(test::Occurrences(mine.Log(), "GET /results"), 1);
}

}  // namespace
}  // namespace pelorin
