#include "library/PlayerRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/Player.h"
#include "search/Sources.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

TEST(PlayerRules, SpeedsStepAndRead) {
    const struct {
        double from;
        bool faster;
        double to;
    } steps[] = {
        {1.0, true, 1.25}, {1.0, false, 0.75}, {0.25, false, 0.25}, {4.0, true, 4.0},
        {2.0, true, 3.0},  {1.1, true, 1.25},  {1.1, false, 1.0},   {0.3, false, 0.25},
    };
    for (const auto& s : steps) {
        EXPECT_DOUBLE_EQ(NextSpeed(s.from, s.faster), s.to) << s.from << " " << s.faster;
    }
    EXPECT_EQ(PlayerSpeeds().front(), 0.25);
    EXPECT_EQ(PlayerSpeeds().back(), 4.0);
    const struct {
        double speed;
        const char* turkish;
        const char* english;
    } texts[] = {
        {1.5, "1,5×", "1.5×"},
        {1.0, "1×", "1×"},
        {0.25, "0,25×", "0.25×"},
        {4.0, "4×", "4×"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(SpeedText(t.speed, "TR"), t.turkish);
        EXPECT_EQ(SpeedText(t.speed, "ENG"), t.english);
    }
}

TEST(PlayerRules, DigitsJumpToTenths) {
    EXPECT_EQ(DigitTarget(0, 60000), 0);
    EXPECT_EQ(DigitTarget(5, 60000), 30000);
    EXPECT_EQ(DigitTarget(9, 60000), 54000);
    EXPECT_EQ(DigitTarget(5, 0), 0);  // the length is not known
}

// The sources' table says which rows play natively: those whose watch page
// the download tool reads; result-page sources keep the maker's page.
TEST(PlayerRules, LiveSourcesPlayNatively) {
    int native = 0;
    for (const Source& source : Sources()) {
        if (source.aggregate) continue;
        EXPECT_EQ(PlaysNatively(source), source.kind == SourceKind::Api) << source.name;
        native += PlaysNatively(source) ? 1 : 0;
    }
    EXPECT_GE(native, 2);
}

class RecordingView : public PlaybackView {
  public:
    void ShowInPlayerTab(const std::string& address) override { shown.push_back("tab " + address); }
    void ShowInMiniBrowser(const std::string& address) override {
        shown.push_back("mini " + address);
    }
    void PlayNatively(bool inner, const NativeVideo& video) override {
        shown.push_back(std::string(inner ? "native tab " : "native mini ") + video.watch +
                        " page " + video.page + " title " + video.title);
    }
    std::vector<std::string> shown;
};

// A live row plays natively from its watch page, with the page that played
// it before for "play on the page"; "Mode=page" keeps the page; a result-page
// row keeps the maker's player page.
TEST(PlayerRules, PlayGoesWhereTheModeSays) {
    test::TempFolder folder;
    IniFile settings(folder / "pelorin.Ini");
    settings.WriteIni("YOUTUBEAPI", "Embed", "http://h/embed/");
    settings.WriteIni("YOUTUBEAPI", "Watch", "http://h/watch?v=");
    RecordingView view;
    Player player(view);
    const std::string maker = "http://m/Pelorin/Player.asp";
    player.Play(true, maker, {"a b", "YoutubeLive", "t"}, settings);
    player.Play(false, maker, {"x", "Youtube", "t"}, settings);
    settings.WriteIni("PLAYER", "Mode", "page");
    player.Play(false, maker, {"a", "YoutubeLive", "t"}, settings);
    EXPECT_EQ(view.shown,
              (std::vector<std::string>{
                  "native tab http://h/watch?v=a%20b page http://h/embed/a%20b?autoplay=1 title t",
                  "mini " + maker + "?ID=x&SOURCE=Youtube&CAPTION=t",
                  "mini http://h/embed/a?autoplay=1",
              }));
}

// A PeerTube row found through a search index plays natively from the
// instance's watch page it keeps, and on the page from that instance's
// player; without one, from its Host's. An Archive row from its Host's.
TEST(PlayerRules, AKeylessRowPlaysFromItsOwnWatchPage) {
    test::TempFolder folder;
    IniFile settings(folder / "pelorin.Ini");
    RecordingView view;
    Player player(view);
    const std::string maker = "http://m/Pelorin/Player.asp";
    player.Play(true, maker, {"kk9", "PeerTube", "t", {}, "https://tube.example/w/kk9"}, settings);
    player.Play(true, maker, {"kk9", "PeerTube", "t"}, settings);
    player.Play(true, maker, {"f1", "Archive", "t", {}, "https://archive.org/details/f1"},
                settings);
    EXPECT_EQ(view.shown, (std::vector<std::string>{
                              "native tab https://tube.example/w/kk9 page "
                              "https://tube.example/videos/embed/kk9?autoplay=1 title t",
                              "native tab https://sepiasearch.org/w/kk9 page "
                              "https://sepiasearch.org/videos/embed/kk9?autoplay=1 title t",
                              "native tab https://archive.org/details/f1 page "
                              "https://archive.org/embed/f1?autoplay=1 title t",
                          }));
}

}  // namespace
}  // namespace pelorin
