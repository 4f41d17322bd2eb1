#include "library/Player.h"

#include "library/FavoritesStore.h"
#include "library/PlayerAddress.h"
#include "search/ResultTable.h"

namespace pelorin {

PlayedVideo PlayedVideo::FromResult(const ResultTable& tv) {
    return {tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE),
            tv.AsString(ResultField::BASLIK), tv.AsString(ResultField::IZLE)};
}

PlayedVideo PlayedVideo::FromFavourite(const FavoritesStore& store) {
    if (!store.HasCurrent()) return {};
    const Favorite& row = store.CurrentRow();
    return {row.video, row.source, row.caption, row.watch};
}

void Player::Play(bool inner, const std::string& playerPageUrl, const PlayedVideo& video,
                  const IniFile& settings) {
    const std::string address = VideoPlayerAddress(settings, playerPageUrl, video.id, video.source,
                                                   video.title, video.watch);
    if (inner) {
        view_.ShowInPlayerTab(address);
    } else {
        view_.ShowInMiniBrowser(address);
    }
}

}  // namespace pelorin
