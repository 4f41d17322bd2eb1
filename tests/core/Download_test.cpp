/*
 * Checks the older download route, in which a browser loads a video's player address and the
 * address it lands on supplies the token for the file address. Start shows a message, navigates,
 * handles window messages until the load ends, then navigates to the file and reports it to the
 * view. The fixture puts recording fakes in place of the browser and the window, so the tests
 * compare messages and addresses in order. StartFavorite takes the same path with the current row
 * of a favourites store.
 */
#include "library/Download.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "library/FavoritesFile.h"
#include "library/FavoritesStore.h"
#include "settings/Codec.h"
#include "settings/Language.h"
#include "tests/core/Fakes.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Each request is kept as the video id, a space and the address, so one string comparison covers
// both arguments.
struct FakeView : DownloadView {
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void FileRequested(const std::string& video, const std::string& url) override {
        requested.push_back(video + " " + url);
    }
    std::vector<std::string> messages;
    std::vector<std::string> requested;
};

// Web3's loads end only when the window's messages are handled, at the
// address the test chose: a download that skips the wait sees nothing.
class DownloadTest : public ::testing::Test {
  protected:
    DownloadTest() { web3_.endsOnPump = true; }

    test::TempFolder folder_;
    IniFile ini_{folder_ / "pelorin.Ini"};
    test::FakeBrowser web3_;
    FakeView view_;
    // The fake browser is passed twice because it is also the message pump. This member stays
    // last, since members are built in declaration order and it takes references to those above.
    Download download_{web3_, web3_, view_, ini_};
};

TEST(DownloadToken, RunsFromTheFirstAmpTEqualsToTheEnd) {
    // The search is for "&t=" exactly, so "?t=no" is passed over, and a second "&t=" belongs to
    // the token. Without a match the token starts at index 2, which for "ab" is the end of the
    // string and gives an empty token.
    const struct {
        const char* location;
        const char* token;
    } cases[] = {
        {"http://yt/watch?v=ID&t=ABC", "ABC"},
        {"http://yt/watch?v=ID&t=ABC&fmt=18", "ABC&fmt=18"},
        {"http://yt/w?t=no&x=1&t=T1&t=T2", "T1&t=T2"},
        {"http://yt/watch?v=ID", "tp://yt/watch?v=ID"},  // no "&t=": from the third character
        {"ab", ""},
        {"&t=", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadToken(c.location), c.token) << c.location;
}

TEST_F(DownloadTest, YoutubeRowLoadsThePlayerAddressWaitsThenTheFileAddress) {
    // The landing address differs from the one asked for, so the token can only come from where
    // the load ended. The id holds '&' and a space to show that it goes into both addresses
    // unescaped.
    web3_.landing = "http://yt.test:81/watch?v=a&b c&t=TOK-1&fmt=18";
    download_.Start({"a&b c", "Youtube"}, "TR", "yt.test:81");
    EXPECT_EQ(view_.messages, std::vector<std::string>{LangDefault("downmes")});
    // At least one turn of the message loop proves that the load was waited for.
    EXPECT_GT(web3_.pumped, 0);
    const std::string file = "http://yt.test:81/get_video?video_id=a&b c&t=TOK-1&fmt=18";
    EXPECT_EQ(web3_.addresses, (std::vector<std::string>{"http://yt.test:81/v/a&b c", file}));
    EXPECT_EQ(view_.requested, std::vector<std::string>{"a&b c " + file});
    EXPECT_FALSE(download_.Waiting());
}

TEST_F(DownloadTest, OtherSourcesShowBothMessagesAndLoadNothing) {
    // The source must equal "Youtube" to the letter: other case or a trailing space counts as
    // another source.
    for (const char* source : {"Google", "Milliyet", "youtube", "YOUTUBE", "Youtube ", ""}) {
        SCOPED_TRACE(source);
        view_.messages.clear();
        download_.Start({"id", source}, "TR", "yt");
        EXPECT_EQ(view_.messages,
                  (std::vector<std::string>{LangDefault("downmes"), LangDefault("onlyyoutube")}));
    }
    EXPECT_TRUE(web3_.addresses.empty());
}

TEST_F(DownloadTest, MessagesAreReadInTheCurrentLanguageWhenShown) {
    // The download object was built before these values are written, so seeing them proves that
    // the texts are read at Start and not kept from construction.
    ini_.WriteIni("LENG", "downmes", "Starting soon");
    ini_.WriteIni("LENG", "onlyyoutube", "YouTube only");
    download_.Start({"id", "Google"}, "ENG", "yt");
    EXPECT_EQ(view_.messages, (std::vector<std::string>{"Starting soon", "YouTube only"}));
}

TEST_F(DownloadTest, FavouriteButtonDoesNothingWithoutACurrentFavourite) {
    FavoritesStore store;
    download_.StartFavorite(store, "TR", "yt");  // closed
    const fs::path file = folder_ / "Tarvesk.sys";
    std::string error;
    ASSERT_EQ(CreateFavoritesFile(fs::path(PELORIN_SOURCE_DIR) / "library/schema/favorites.sql",
                                  file, error),
              FavoritesFileResult::Created);
    store.Open(file);
    download_.StartFavorite(store, "TR", "yt");  // empty
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_TRUE(web3_.addresses.empty());

    // Add makes the new row current, so the same call now has something to download. This also
    // shows that the silence above came from the missing row.
    ResultRow row;
    row.VIDEO = "fav1";
    row.SOURCE = "Youtube";
    store.Add(row);
    web3_.landing = "http://yt/watch?v=fav1&t=Z";
    download_.StartFavorite(store, "TR", "yt");
    EXPECT_EQ(web3_.addresses, (std::vector<std::string>{"http://yt/v/fav1",
                                                         "http://yt/get_video?video_id=fav1&t=Z"}));
}

}  // namespace
}  // namespace pelorin
