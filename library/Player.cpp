/*
 * Takes the video to play from the current search result or favourite and sends it to the native
 * player, the player tab or the mini browser. Both sources are reduced to the same PlayedVideo, so
 * Play need not know where it came from.
 */
#include "library/Player.h"

#include "library/DownloadTool.h"
#include "library/FavoritesStore.h"
#include "library/PlayerAddress.h"
#include "library/PlayerRules.h"
#include "search/ResultTable.h"
#include "search/Sources.h"
#include "settings/IniFile.h"

namespace pelorin {

PlayedVideo PlayedVideo::FromResult(const ResultTable& tv) {
    if (!tv.HasCurrent()) return {};
    const ResultRow& row = tv.CurrentRow();
    return {row.VIDEO, row.SOURCE, row.BASLIK, row.IMG, row.IZLE};
}

PlayedVideo PlayedVideo::FromFavourite(const FavoritesStore& store) {
    if (!store.HasCurrent()) return {};
    const Favorite& row = store.CurrentRow();
    return {row.video, row.source, row.caption, row.img, row.watch};
}

void Player::Play(bool inner, const std::string& playerPageUrl, const PlayedVideo& video,
                  const IniFile& settings) {
    // Worked out before the choice because every route needs it; the native player receives it as
    // its last field.
    const std::string address = VideoPlayerAddress(settings, playerPageUrl, video.id, video.source,
                                                   video.title, video.watch);
    const Source* source = FindSource(video.source);
    // The null check must precede PlaysNatively, which dereferences the source. Any Mode other
    // than "page" leaves native playback on, while an unknown source or an empty id goes to the
    // page.
    if (source && PlaysNatively(*source) && !video.id.empty() &&
        settings.ReadOrStoreDefault("PLAYER", "Mode", "native") != "page") {
        view_.PlayNatively(
            inner,
            {video.id, video.source, video.title, video.picture,
             ToolWatchAddress(source->player->watch(settings), video.id, video.watch), address});
        return;
    }
    if (inner) {
        view_.ShowInPlayerTab(address);
    } else {
        view_.ShowInMiniBrowser(address);
    }
}

}  // namespace pelorin
