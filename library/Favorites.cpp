/*
 * Adds result rows to the favourites store and gives them pictures that arrive late. Add leaves an
 * entry in laterPictures_ when a picture is still to come; PictureArrived takes the entry out and
 * stores the picture. Row keys link the two, since an index may not hold once the table changes.
 */
#include "library/Favorites.h"

#include <utility>

namespace pelorin {

Favorites::Favorites(const ResultTable& results,
                     std::function<bool(std::uint64_t row)> pictureWanted, FavoritesOptions options)
    : results_(results), pictureWanted_(std::move(pictureWanted)), store_(std::move(options)) {}

// `row` may be a row of the table, which can change while `added` runs: what
// is needed of it afterwards is taken first.
std::int64_t Favorites::Add(const ResultRow& row, const std::function<void()>& added,
                            const std::function<void()>& already) {
    if (const int existing = store_.IndexOf(row); existing >= 0) {
        const std::int64_t favourite = store_.Row(existing).key;
        already();
        return favourite;
    }
    const std::uint64_t key = row.key;
    const bool hadPicture = !row.IMG.empty();
    const std::int64_t favourite = store_.Add(row);
    added();
    if (hadPicture) return favourite;
    // The picture may have come during added(), when no entry was there for PictureArrived to
    // find, so the table is looked at again.
    const int index = results_.IndexOf(key);
    if (index >= 0 && !results_.Row(index).IMG.empty()) {
        store_.SetPicture(favourite, results_.Row(index).IMG);
    } else if (pictureWanted_(key)) {
        laterPictures_[key] = favourite;
    }
    return favourite;
}

void Favorites::PictureArrived(std::uint64_t row) {
    const auto later = laterPictures_.find(row);
    if (later == laterPictures_.end()) return;
    const std::int64_t favourite = later->second;
    // Taken out before the write, so each entry is used once, even if SetPicture throws.
    laterPictures_.erase(later);
    const int index = results_.IndexOf(row);
    if (index < 0) return;
    store_.SetPicture(favourite, results_.Row(index).IMG);
}

}  // namespace pelorin
