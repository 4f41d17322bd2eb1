// An embedded player shown in the program's own framing page: the site's
// embed route sees the framing page's https origin as the referrer, and the
// view tells the player's address as the one it shows.
#include "library/EmbedFrame.h"

#include "library/PlayerAddress.h"
#include "library/qt/PlayerPageView.h"
#include "settings/IniFile.h"
#include "settings/qt/WebView.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

constexpr char kVideo[] = "0B4KaEEhRh2";

class EmbedFrameTest : public ::testing::Test {
  protected:
    EmbedFrameTest() {
        ini.WriteIni("YOUTUBEAPI", "Embed", server.Url("/embed/"));
        ini.WriteIni("DAILYMOTION", "Embed", server.Url("/embed/video/"));
    }

    // Shows `address` and waits for the embed route to log `line`.
    void ShowAndExpect(const std::string& address, const std::string& line) {
        ShowPlayerPage(view, ini, address);
        EXPECT_TRUE(WaitUntil([&] { return server.Log().find(line) != std::string::npos; }))
            << server.Log();
        EXPECT_TRUE(WaitForAddress(&view, address)) << view.LocationURL();
    }

    DemoServer server;
    TempFolder folder;
    IniFile ini{folder / "p.Ini"};
    WebView view{SharedProfile()};
};

TEST_F(EmbedFrameTest, EitherSitesPlayerSeesTheOriginAsReferrer) {
    ShowAndExpect(EmbedPlayerAddress(server.Url("/embed/"), kVideo),
                  std::string("referer /embed/") + kVideo + ": https://pelorin.localhost/\n");
    ini.WriteIni("PLAYER", "EmbedOrigin", "https://player.example/");
    ShowAndExpect(EmbedPlayerAddress(server.Url("/embed/video/"), kVideo),
                  std::string("referer /embed/video/") + kVideo + ": https://player.example/\n");
}

TEST_F(EmbedFrameTest, AnyOtherAddressLoadsAsItIs) {
    const std::string page = server.Url("/Pelorin/Help.asp");
    ShowPlayerPage(view, ini, page);
    EXPECT_TRUE(WaitForAddress(&view, page));
    const std::string shown = view.url().toString().toStdString();
    EXPECT_EQ(shown, page);
}

}  // namespace
}  // namespace pelorin::test
