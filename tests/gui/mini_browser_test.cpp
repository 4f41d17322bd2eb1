// Playback, the mini browser window and the default-browser launcher.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>

#include "library/player/Player.h"
#include "library/qt/TfBrowser.h"
#include "settings/qt/ClickLabel.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using codec::T;
using test::SharedProfile;
using test::TempFolder;

// The address is percent-encoded, so that it can be compared as text with the one the web view
// reports, even if the path holds spaces or non-ASCII letters.
std::string FileUrl(const fs::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded().toStdString();
}

TEST(MiniBrowserPosition, RightEdgeTenPixelsFromTheScreenEdge) {
    struct Case {
        int mainTop, screenWidth, outerWidth;
        QPoint expected;
    };
    // The left edge is the screen width less the outer width less 10, and the top is the main
    // window's top plus 50. For the first case that is 1024 - 460 - 10 = 554 and 100 + 50 = 150.
    // The last case starts above the screen, at -20, and gives 30: the offset is added to negative
    // tops as well.
    for (const Case& c : {Case{100, 1024, 460, {554, 150}}, Case{0, 800, 454, {336, 50}},
                          Case{-20, 1920, 462, {1448, 30}}}) {
        EXPECT_EQ(MiniBrowserPosition(c.mainTop, c.screenWidth, c.outerWidth), c.expected)
            << c.mainTop << " " << c.screenWidth << " " << c.outerWidth;
    }
}

class MiniBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without an error_code argument copy_file throws when the page can't be copied, so the
        // test fails here and not later in a wait for an address.
        fs::copy_file(PELORIN_SOURCE_DIR "/app/data/Bos.htm", exe / "Bos.htm");
    }

    // The callback keeps a pointer to the fixture, so the window must not outlive it. The tests
    // hold the window in a local variable, which is gone before the fixture is.
    std::unique_ptr<TfBrowser> NewBrowser() {
        return std::make_unique<TfBrowser>(
            SharedProfile(),
            std::make_shared<const NavigationRules>(NavigationRules{{exe / "Bos.htm"}, {}}),
            exe.Path(), QStringLiteral("Tarayıcıda aç"),
            [this](const std::string& url) { browsed.push_back(url); });
    }

    TempFolder exe;
    // Addresses handed to the launcher callback, in order; no real browser is started.
    std::vector<std::string> browsed;
};

TEST_F(MiniBrowserTest, ToolWindowWithItsControls) {
    auto window = NewBrowser();
    EXPECT_EQ(window->objectName(), u"fBrowser");
    EXPECT_EQ(window->windowTitle(), u"Tarvesk Mini Browser");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(window->size(), QSize(454, 478));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(233, 239, 206));
    auto* label = window->findChild<ClickLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Tarayıcıda aç");
    ASSERT_EQ(window->findChild<WebView*>("Web1"), window->Web1());
    // The geometry is checked only once the window is exposed, because a layout may not have
    // placed the children before that.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // QRect::bottom() is top + height - 1, so 477 is the last pixel row of a window 478 high.
    EXPECT_EQ(label->geometry().bottom(), 477);
    EXPECT_EQ(window->Web1()->geometry(), QRect(0, 0, 454, 465));
}

TEST_F(MiniBrowserTest, ClosingLoadsBosHtmAndOnlyHides) {
    test::DemoServer server;
    auto window = NewBrowser();
    window->show();
    window->Web1()->Navigate(server.Url("/Pelorin/Help.asp"));
    // The server's page has to arrive first: only then does the later wait for Bos.htm show that
    // closing the window loaded it.
    ASSERT_TRUE(test::WaitForAddress(window->Web1(), server.Url("/Pelorin/Help.asp")));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(test::WaitForAddress(window->Web1(), FileUrl(exe / "Bos.htm")));

    // The hidden window still works: the label hands on the address now shown, which is Bos.htm
    // and no longer the help page.
    window->Label1Click();
    EXPECT_EQ(browsed, std::vector<std::string>{FileUrl(exe / "Bos.htm")});
}

// The player as the program has it: the main window shows its pages.
class PlayerTest : public test::MainWindowTest {
  protected:
    void SetUp() override {
        // The settings must be in place before Open(), and the two pointers below can be taken
        // only after it, when the window exists.
        WriteSettings(test::ShippedSettings(server.HostPort()));
        Open();
        web2 = window->Web2();
        mini = &window->fBrowser();
    }

    test::DemoServer server;
    // Both pointers are borrowed from the window and are not deleted here.
    WebView* web2 = nullptr;
    TfBrowser* mini = nullptr;
};

TEST_F(PlayerTest, InnerPlayerShowsTab2AndLeavesTheWindowHidden) {
    Player player(*window);
    const std::string base = server.Url("/Pelorin/player.asp");
    player.Play(true, base, {"abc", "Youtube", "title"}, window->Session().Settings());
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(2));
    EXPECT_TRUE(test::WaitForAddress(web2, base + "?ID=abc&SOURCE=Youtube&CAPTION=title"));
    EXPECT_FALSE(mini->isVisible());

    window->Label4Click();
    EXPECT_EQ(launcher.Urls(),
              std::vector<std::string>{base + "?ID=abc&SOURCE=Youtube&CAPTION=title"});
}

// With [PLAYER] Mode "page", a video of the live YouTube source plays from
// its embed address, in the inner tab as in the mini browser.
TEST_F(PlayerTest, LiveVideosPlayFromTheirEmbedAddress) {
    Player player(*window);
    const std::string embed = server.Url("/embed/");  // the settings' Embed
    const IniFile& settings = window->Session().Settings();
    // The mode is written after the player is built, so the test passes only if it is looked up at
    // play time.
    settings.WriteIni("PLAYER", "Mode", "page");
    player.Play(true, server.Url("/Pelorin/player.asp"), {"abc", "YoutubeLive", "t"}, settings);
    EXPECT_TRUE(test::WaitForAddress(web2, embed + "abc?autoplay=1"));
    // The space in the id must become %20, since the id is part of the path here and not a query
    // value.
    player.Play(false, server.Url("/Pelorin/player.asp"), {"x y", "YoutubeLive", "t"}, settings);
    EXPECT_TRUE(test::WaitForAddress(mini->Web1(), embed + "x%20y?autoplay=1"));
}

// The title reaches the player page whole: the demo page decodes the values
// and shows them.
TEST_F(PlayerTest, PlayerPageReceivesTheValuesWhole) {
    Player player(*window);
    // Unescaped, & would end the value, # would start a fragment, + could be read as a space, and
    // the tail would pass for a second SOURCE.
    const std::string title = T("Tom & Jerry #1: çığ ŞÖÜ 100% +x &SOURCE=y");
    player.Play(true, server.Url("/Pelorin/player.asp"), {T("ıd&1"), "Youtube", title},
                window->Session().Settings());
    // The elements can be read only when the page is complete, so a timeout ends the test here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web2->ReadyState() == 4; }, 15000));
    const auto text = [&](const char* id) {
        return test::RunScript(web2,
                               QStringLiteral("document.getElementById('%1').textContent").arg(id));
    };
    EXPECT_EQ(text("caption"), QStringLiteral("Tom & Jerry #1: çığ ŞÖÜ 100% +x &SOURCE=y"));
    EXPECT_EQ(text("source"), u"Youtube");
    EXPECT_EQ(text("video"), u"ıd&1");
}

TEST_F(PlayerTest, MiniBrowserIsPlacedAtEveryPlay) {
    Player player(*window);
    const std::string base = server.Url("/Pelorin/player.asp");
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // The second round starts from (5, 5), so a window placed only at its first showing would
    // fail.
    for (int play = 0; play < 2; ++play) {
        player.Play(false, base, {"abc", "Youtube", "t"}, window->Session().Settings());
        EXPECT_TRUE(mini->isVisible());
        EXPECT_EQ(mini->frameGeometry().topLeft(),
                  MiniBrowserPosition(window->frameGeometry().top(), screenWidth,
                                      mini->frameGeometry().width()));
        mini->move(5, 5);  // the user moves it; the next play puts it back
    }
    EXPECT_TRUE(test::WaitForAddress(mini->Web1(), base + "?ID=abc&SOURCE=Youtube&CAPTION=t"));
    // Playing in the mini browser leaves the main window on its first tab.
    EXPECT_EQ(window->Page1()->currentIndex(), 0);
}

}  // namespace
}  // namespace pelorin
