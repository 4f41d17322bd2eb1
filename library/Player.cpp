#include "library/Player.h"

#include "library/FavoritesStore.h"
#include "library/PlayerAddress.h"
#include "search/ResultTable.h"

namespace pelorin {

void Player::Play(bool inner, const std::string& playerPageUrl, const std::string& id,
                  const std::string& source, const std::string& title) {
    const std::string address = PlayerAddress(playerPageUrl, id, source, title);
    if (inner) {
        view_.ShowInPlayerTab(address);
    } else {
        view_.ShowInMiniBrowser(address);
    }
}

void Player::cxlistCellDblClick(bool inner, const std::string& playerPageUrl,
                                const ResultTable& tv) {
    Play(inner, playerPageUrl, tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE),
         tv.AsString(ResultField::BASLIK));
}

void Player::cxFavCellDblClick(bool inner, const std::string& playerPageUrl,
                               const FavoritesStore& store) {
    if (!store.HasCurrent()) return Play(inner, playerPageUrl, {}, {}, {});
    const Favorite& row = store.CurrentRow();
    Play(inner, playerPageUrl, row.video, row.source, row.caption);
}

}  // namespace pelorin
