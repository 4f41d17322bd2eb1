// A favourite added from a result takes the result's picture whenever it
// comes: with the row, while the add's message shows, or later.
#include "library/Favorites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/FavoritesFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

const std::filesystem::path kSchema =
    std::filesystem::path(PELORIN_SOURCE_DIR) / "library/schema/favorites.sql";

enum class Picture { WithTheRow, DuringTheMessage, Later, LaterAfterANewSearch };

struct Case {
    const char* name;
    Picture picture;
    bool stored;  // the favourite ends with the picture
};

constexpr Case kCases[] = {
    {"with the row", Picture::WithTheRow, true},
    {"during the message", Picture::DuringTheMessage, true},
    {"later", Picture::Later, true},
    {"after a new search emptied the table", Picture::LaterAfterANewSearch, false},
};

TEST(Favorites, TheResultsPictureReachesItsFavourite) {
    const std::string jpeg = "\xFF\xD8jpeg";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const auto made = CreateFavoritesFile(kSchema, folder.Path() / "Tarvesk.sys");
        ASSERT_TRUE(made == FavoritesFileResult::Created) << made.Error();
        ResultTable results;
        results.Open();
        results.Append();
        results.SetString(ResultField::VIDEO, "v1");
        results.SetString(ResultField::SOURCE, "Youtube");
        results.Post();
        const std::uint64_t key = results.CurrentRow().key;
        if (c.picture == Picture::WithTheRow) results.SetPicture(key, jpeg);
        // The capture wants the picture until it has stored it.
        const auto wanted = [&](std::uint64_t row) {
            return row == key && results.IndexOf(key) >= 0 &&
                   results.Row(results.IndexOf(key)).IMG.empty();
        };
        const auto arrive = [&] {
            results.SetPicture(key, jpeg);
            return key;
        };
        Favorites favorites(results, wanted);
        favorites.Store().Open(folder.Path() / "Tarvesk.sys");

        favorites.Add(results.CurrentRow(), [&] {
            if (c.picture == Picture::DuringTheMessage) favorites.PictureArrived(arrive());
        });
        if (c.picture == Picture::LaterAfterANewSearch) results.Open();
        if (c.picture == Picture::Later || c.picture == Picture::LaterAfterANewSearch) {
            favorites.PictureArrived(arrive());
        }
        EXPECT_EQ(favorites.Store().Row(0).img, c.stored ? jpeg : "");
    }
}

// A video is a favourite once: the same source and identifier (as the file
// keeps them, cut to their columns) are not added again; another source's
// video of that identifier, or another letter case, is another video.
TEST(Favorites, TheSameVideoIsAddedOnce) {
    test::TempFolder folder;
    const auto made = CreateFavoritesFile(kSchema, folder.Path() / "Tarvesk.sys");
    ASSERT_TRUE(made == FavoritesFileResult::Created) << made.Error();
    ResultTable results;
    Favorites favorites(results, [](std::uint64_t) { return false; });
    favorites.Store().Open(folder.Path() / "Tarvesk.sys");
    const auto row = [](std::string video, std::string source) {
        ResultRow r;
        r.VIDEO = std::move(video);
        r.SOURCE = std::move(source);
        r.BASLIK = "t";
        return r;
    };
    const std::string longId(40, 'v');
    const struct {
        ResultRow row;
        bool added;
    } cases[] = {
        {row("abc", "Youtube"), true},
        {row("abc", "Youtube"), false},
        {row("abc", "YoutubeLive"), true},
        {row("ABC", "Youtube"), true},
        {row(longId, "Youtube"), true},
        {row(longId.substr(0, 30) + "other", "Youtube"), false},  // the same 30 kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.VIDEO + " " + c.row.SOURCE);
        const int before = favorites.Store().RowCount();
        int added = 0, already = 0;
        const std::int64_t key = favorites.Add(
            c.row, [&] { ++added; }, [&] { ++already; });
        EXPECT_EQ(favorites.Store().RowCount(), before + (c.added ? 1 : 0));
        EXPECT_EQ(added, c.added ? 1 : 0);
        EXPECT_EQ(already, c.added ? 0 : 1);
        EXPECT_EQ(key, favorites.Store().Row(favorites.Store().IndexOf(c.row)).key);
    }
}

}  // namespace
}  // namespace pelorin
