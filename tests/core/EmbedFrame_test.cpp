// Which addresses are framed, in which origin, and the framing page.
#include "library/player/EmbedFrame.h"

#include <gtest/gtest.h>

#include "settings/IniFile.h"
#include "settings/text/Codec.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using test::TempFolder;

// The second row shows that surrounding spaces are dropped and that no closing slash is added. A
// bare scheme without a host and a host with a space inside both fall back to the default.
TEST(EmbedFrameTest, TheOriginIsAnHttpsAddressElseTheDefault) {
    TempFolder folder;
    const IniFile ini(folder / "p.Ini");
    const std::string kDefault = "https://pelorin.localhost/";
    struct Case {
        const char* value;
        std::string origin;
    } cases[] = {
        {"https://site.example/", "https://site.example/"},
        {" https://site.example ", "https://site.example"},
        {"http://site.example/", kDefault},
        {"https://", kDefault},
        {"file:///x", kDefault},
        {"https://a b/", kDefault},
        {"", kDefault},
    };
    for (const Case& c : cases) {
        ini.WriteIni("PLAYER", "EmbedOrigin", c.value);
        EXPECT_EQ(ReadEmbedOrigin(ini), c.origin) << c.value;
    }
}

TEST(EmbedFrameTest, OnlyASourcesEmbedAddressIsFramed) {
    TempFolder folder;
    const IniFile ini(folder / "p.Ini");
    ini.WriteIni("YOUTUBEAPI", "Embed", "http://h/embed/");
    ini.WriteIni("DAILYMOTION", "Embed", "http://h/embed/video/");
    struct Case {
        const char* address;
        bool framed;
    } cases[] = {
        {"http://h/embed/abc?autoplay=1", true},
        {"http://h/embed/video/x1?autoplay=1", true},
        {"http://h/embed/", false},
        {"http://h/Pelorin/player.asp?ID=abc", false},
        {"http://other/embed/abc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EmbedFrameOrigin(ini, c.address).has_value(), c.framed) << c.address;
    }
}

TEST(EmbedFrameTest, ThePageFramesTheAddressEscapedAndSendsTheOriginAlone) {
    const std::string page =
        EmbedFramePage(codec::T("http://h/embed/a\"><script>ğ?autoplay=1&x=1"));
    // The address goes in through codec::T, yet ğ is expected as this source spells it, so the
    // page has to convert the text as well as escape it. A raw quote would end the src attribute
    // early.
    EXPECT_NE(
        page.find("<iframe src=\"http://h/embed/a&quot;&gt;&lt;script&gt;ğ?autoplay=1&amp;x=1\""),
        std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"referrer\" content=\"origin\">"), std::string::npos);
    EXPECT_NE(page.find("allowfullscreen"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
