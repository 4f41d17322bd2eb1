#include "library/Player.h"

#include "library/FavoritesStore.h"
#include "library/PlayerAddress.h"
#include "search/ResultTable.h"
#include "search/YoutubeApi.h"

namespace pelorin {

PlayedVideo PlayedVideo::FromResult(const ResultTable& tv) {
    return {tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE),
            tv.AsString(ResultField::BASLIK)};
}

PlayedVideo PlayedVideo::FromFavourite(const FavoritesStore& store) {
    if (!store.HasCurrent()) return {};
    const Favorite& row = store.CurrentRow();
    return {row.video, row.source, row.caption};
}

void Player::Play(bool inner, const std::string& playerPageUrl, const PlayedVideo& video,
                  const std::string& embed) {
    const std::string address =
        video.source == kLiveSource
            ? LivePlayerAddress(embed.empty() ? YoutubeApiSettings().embed : embed, video.id)
            : PlayerAddress(playerPageUrl, video.id, video.source, video.title);
    if (inner) {
        view_.ShowInPlayerTab(address);
    } else {
        view_.ShowInMiniBrowser(address);
    }
}

}  // namespace pelorin
