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

// Each case builds its own folder, database and result table, so a picture stored by one case
// cannot satisfy the next.
TEST(Favorites, TheResultsPictureReachesItsFavourite) {
    const std::string jpeg = "\xFF\xD8jpeg";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        std::string error;
        ASSERT_EQ(CreateFavoritesFile(kSchema, folder.Path() / "Tarvesk.sys", error),
                  FavoritesFileResult::Created)
            << error;
        ResultTable results;
        results.Open();
        results.Append();
        results.SetString(ResultField::VIDEO, "v1");
        results.SetString(ResultField::SOURCE, "Youtube");
        results.Post();
        // The key is copied before anything else happens, because the current row is gone once a
        // new search opens the table again.
        const std::uint64_t key = results.CurrentRow().key;
        if (c.picture == Picture::WithTheRow) results.SetPicture(key, jpeg);
        // The capture wants the picture until it has stored it.
        const auto wanted = [&](std::uint64_t row) {
            // IndexOf is tested before Row, as the row may already have left the table and a
            // negative index must not be looked up.
            return row == key && results.IndexOf(key) >= 0 &&
                   results.Row(results.IndexOf(key)).IMG.empty();
        };
        // The table gets the picture before the key is handed on, so PictureArrived is told of a
        // row that already holds it.
        const auto arrive = [&] {
            results.SetPicture(key, jpeg);
            return key;
        };
        Favorites favorites(results, wanted);
        favorites.Store().Open(folder.Path() / "Tarvesk.sys");

        // The callback runs inside Add, so this case delivers the picture before Add has returned.
        favorites.Add(results.CurrentRow(), [&] {
            if (c.picture == Picture::DuringTheMessage) favorites.PictureArrived(arrive());
        });
        // Opening the table again removes the row, so the key arriving afterwards matches nothing
        // and the favourite's img stays empty.
        if (c.picture == Picture::LaterAfterANewSearch) results.Open();
        if (c.picture == Picture::Later || c.picture == Picture::LaterAfterANewSearch) {
            favorites.PictureArrived(arrive());
        }
        EXPECT_EQ(favorites.Store().Row(0).img, c.stored ? jpeg : "");
    }
}

}  // namespace
}  // namespace pelorin
