#pragma once
// The documents that list a followed channel's latest videos, read into the
// library's feed videos (texts UTF-8): YouTube's public Atom feed (read with
// expat), and the Dailymotion and PeerTube channel lists (JSON). Every byte
// is outside input: a document that is not what it should be reads as
// nothing, missing fields read as empty, and what is kept is bounded.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/db/LibraryStores.h"

namespace pelorin {

struct FeedPage {
    std::string channelTitle;       // the channel's name as the document gives it; may be empty
    std::vector<FeedVideo> videos;  // in the document's order, each id once
};

struct FeedLimits {
    static constexpr std::size_t kVideos = 200;         // kept of one document
    static constexpr std::size_t kTitleChars = 300;     // code points of a title kept
    static constexpr std::size_t kBodyBytes = 8 << 20;  // of an answer read
};

// An Atom document of YouTube's channel feed: `entry` elements with
// yt:videoId, title, link rel="alternate", published, media:group's
// thumbnail@url, description and community/statistics@views; the channel's
// name in the feed's author/name. `watch` (the watch page before the id)
// stands in for a missing link. Nothing when the text is not well-formed
// XML, declares a document type, or its root is no Atom feed.
std::optional<FeedPage> ReadYoutubeFeed(std::string_view xml, std::string_view watch);

// Dailymotion's /user/ID/videos answer ({"list":[...]}); `watch` makes each
// video's watch address.
std::optional<FeedPage> ReadDailymotionVideos(std::string_view json, std::string_view watch);

// PeerTube's /api/v1/video-channels/NAME/videos answer ({"data":[...]});
// `origin` ("https://host") completes relative picture paths and watch
// addresses.
std::optional<FeedPage> ReadPeerTubeVideos(std::string_view json, std::string_view origin);

}  // namespace pelorin
