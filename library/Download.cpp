/*
 * Downloads a YouTube row in two navigations of web3_: the player address first, whose final
 * address yields the token, then the file address built from that token.
 */
#include "library/Download.h"

#include "library/FavoritesStore.h"
#include "settings/Language.h"

namespace pelorin {

std::string DownloadToken(std::string_view locationUrl) {
    // 1-based position p of "&t=" (0 when missing); the token starts at p + 3.
    const auto found = locationUrl.find("&t=");
    const std::size_t p = found == std::string_view::npos ? 0 : found + 1;
    // With "&t=" at index 20, p is 21 and start is 23, just past it; with none, start is 2, the
    // third character.
    const std::size_t start = p + 3 - 1;
    return start < locationUrl.size() ? std::string(locationUrl.substr(start)) : std::string();
}

void Download::Start(const DownloadRow& row, std::string_view langCode,
                     std::string_view youtubeHost) {
    view_.ShowMessage(ReadLangText(settings_, langCode, "downmes"));
    if (row.source != "Youtube") {
        view_.ShowMessage(ReadLangText(settings_, langCode, "onlyyoutube"));
        return;
    }
    const std::string video = row.video;
    const std::string host = "http://" + std::string(youtubeHost);
    web3_.Navigate(host + "/v/" + video);
    // WaitForPage can throw, so the count is lowered again on both ways out.
    ++waiting_;
    try {
        WaitForPage(web3_, pump_);
    } catch (...) {
        --waiting_;
        throw;
    }
    --waiting_;
    // LocationURL is read only after the wait, when it holds the address where the load ended.
    const std::string fileUrl =
        host + "/get_video?video_id=" + video + "&t=" + DownloadToken(web3_.LocationURL());
    view_.FileRequested(video, fileUrl);
    web3_.Navigate(fileUrl);
}

void Download::StartFavorite(const FavoritesStore& store, std::string_view langCode,
                             std::string_view youtubeHost) {
    if (!store.HasCurrent()) return;
    const Favorite& f = store.CurrentRow();
    Start({f.video, f.source}, langCode, youtubeHost);
}

}  // namespace pelorin
