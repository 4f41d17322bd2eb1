#pragma once
// The favourites of a run of the program: the store of the favourites file,
// and the favourites added from a result whose picture was still to come,
// which take that picture when it arrives.
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "library/FavoritesStore.h"
#include "search/ResultTable.h"

namespace pelorin {

class Favorites {
  public:
    // `results` holds the rows that become favourites; `pictureWanted` says
    // whether the row with a key is still to get its picture. The table must
    // outlive this.
    Favorites(const ResultTable& results, std::function<bool(std::uint64_t row)> pictureWanted,
              FavoritesOptions options = {});

    FavoritesStore& Store() { return store_; }
    const FavoritesStore& Store() const { return store_; }

    // The result row as a new favourite, committed, then `added` (the
    // window's message, during which the row's picture may come). A favourite
    // whose result had no picture takes the one that came meanwhile, or the
    // one still to come when it arrives. Returns the favourite's KEY. Throws
    // PelorinError when the store is closed or a write fails.
    // A video that is a favourite already (same source and video) is not
    // added again: `already` runs instead, and the KEY is the existing one's.
    std::int64_t Add(
        const ResultRow& row, const std::function<void()>& added,
        const std::function<void()>& already = [] {});

    // The stored result row with key `row` has its picture now. Throws
    // PelorinError when the write fails.
    void PictureArrived(std::uint64_t row);

  private:
    const ResultTable& results_;
    std::function<bool(std::uint64_t)> pictureWanted_;
    FavoritesStore store_;
    // Favourites added before their result's picture came: result row key
    // to favourite KEY.
    std::unordered_map<std::uint64_t, std::int64_t> laterPictures_;
};

}  // namespace pelorin
