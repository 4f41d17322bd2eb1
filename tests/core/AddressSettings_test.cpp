/*
 * Checks the address settings from three sides: which values AddressProblem accepts for each kind,
 * whether the fallbacks in AddressEntries are themselves usable, and what switching an ini file
 * between the demo server and the real services leaves in it. The last test runs on a file in a
 * temporary folder, and its steps build on each other, so their order matters.
 */
#include "search/AddressSettings.h"

#include <gtest/gtest.h>

#include "search/YoutubeApi.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

// An empty answer from AddressProblem means the value is usable. The port cases sit just outside
// the valid range of 1 to 65535.
TEST(AddressSettings, RefusesWhatTheRulesRefuse) {
    const struct {
        AddressKind kind;
        std::string value;
        bool usable;
    } cases[] = {
        {AddressKind::ApiHost, "https://www.googleapis.com", true},
        {AddressKind::ApiHost, "http://127.0.0.1:8461", true},
        {AddressKind::ApiHost, "http://www.googleapis.com", false},  // the key would travel openly
        {AddressKind::ApiHost, "https://host/path", false},
        {AddressKind::ApiHost, "www.googleapis.com", false},
        {AddressKind::Embed, "https://www.youtube-nocookie.com/embed/", true},
        {AddressKind::Embed, "http://127.0.0.1:8461/embed/", true},
        {AddressKind::Embed, "javascript:alert(1)", false},
        {AddressKind::Embed, "file:///etc/passwd", false},
        {AddressKind::HostPort, "127.0.0.1:8461", true},
        {AddressKind::HostPort, "video.example.com", true},
        {AddressKind::HostPort, "[::1]:80", true},
        {AddressKind::HostPort, "http://127.0.0.1", false},
        {AddressKind::HostPort, "host:0", false},
        {AddressKind::HostPort, "host:65536", false},
        {AddressKind::HostPort, "host:80/path", false},
        {AddressKind::HostPort, "ho st", false},
        {AddressKind::HostPort, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressProblem(c.kind, c.value).empty(), c.usable) << c.value;
    }
}

TEST(AddressSettings, TheLiveSourcesFallBackToTheirRealServices) {
    // The settings page's "Default" and the client's own default agree.
    const YoutubeApiSettings api;
    for (const AddressEntry& entry : AddressEntries()) {
        EXPECT_TRUE(AddressProblem(entry.kind, entry.fallback).empty()) << entry.key;
        if (entry.section != "YOUTUBEAPI") continue;
        if (entry.key == "Watch") continue;  // read by the sources' table, tested there
        // Any YOUTUBEAPI entry other than Host and Watch is compared with the embed address, so a
        // new key in that section needs its own case here.
        EXPECT_EQ(entry.fallback, entry.key == "Host" ? api.host : api.embed);
    }
}

TEST(AddressSettings, DemoAndRealServicesSwitchTheAddresses) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // Set beforehand to show that the demo switch overwrites an existing host, and that switching
    // back does not restore it.
    ini.WriteIni("HOSTS", "Maker", "maker.example.com");

    PointAtDemoServer(ini, "127.0.0.1:9000");
    for (const AddressEntry& entry : AddressEntries()) {
        const std::string value = ini.Lookup(entry.section, entry.key);
        EXPECT_TRUE(AddressProblem(entry.kind, value).empty()) << value;
        // A search within the value, not equality, because the kinds wrap the address differently:
        // an embed address adds a scheme and a path.
        EXPECT_NE(value.find("127.0.0.1:9000"), std::string::npos) << entry.key;
    }
    EXPECT_EQ(ini.Lookup("YOUTUBEAPI", "Embed"), "http://127.0.0.1:9000/embed/");
    EXPECT_EQ(ini.Lookup("DAILYMOTION", "Embed"), "http://127.0.0.1:9000/embed/video/");
    EXPECT_EQ(ini.Lookup("YOUTUBEAPI", "Key"), "demo");  // the demo server's key when none was set

    PointAtRealServices(ini);
    EXPECT_EQ(ini.Lookup("YOUTUBEAPI", "Host"), "https://www.googleapis.com");
    EXPECT_EQ(ini.Lookup("DAILYMOTION", "Host"), "https://api.dailymotion.com");
    EXPECT_EQ(ini.Lookup("YOUTUBEAPI", "Key"), "");             // no real service takes it
    EXPECT_EQ(ini.Lookup("HOSTS", "Maker"), "127.0.0.1:9000");  // the demo's only

    // The key is now one the demo switch did not supply. It must survive the round trip, whereas
    // "demo" was removed above, so the switch back may clear only the demo's own key.
    ini.WriteIni("YOUTUBEAPI", "Key", "my-own-key");
    PointAtDemoServer(ini, "127.0.0.1:9000");
    PointAtRealServices(ini);
    EXPECT_EQ(ini.Lookup("YOUTUBEAPI", "Key"), "my-own-key");  // a user's key is never lost
}

}  // namespace
}  // namespace pelorin
