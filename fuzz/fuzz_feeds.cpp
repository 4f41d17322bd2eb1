// The followed channels' documents on arbitrary bytes: YouTube's Atom feed
// (through expat), the Dailymotion and PeerTube channel lists, and the
// channel files (OPML, YouTube's CSV). Nothing may crash; a feed keeps at most
// 200 videos, each with an id of its own; titles and descriptions keep to
// their lengths; views are never negative; a channel file names no channel
// without an id, nor one twice.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "library/feeds/ChannelFiles.h"
#include "library/feeds/FeedDocuments.h"
#include "search/ApiLimits.h"

namespace {

using namespace pelorin;
using fuzz::CodePoints;
using fuzz::Require;

void Check(const std::optional<FeedPage>& page) {
    if (!page) return;
    Require(page->videos.size() <= FeedLimits::kVideos);
    Require(CodePoints(page->channelTitle) <= FeedLimits::kTitleChars);
    std::set<std::string> ids;
    for (const FeedVideo& v : page->videos) {
        Require(!v.video.empty());
        Require(ids.insert(v.video).second);
        Require(CodePoints(v.title) <= FeedLimits::kTitleChars);
        Require(CodePoints(v.description) <= ApiLimits::kDescriptionChars);
        Require(v.views >= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(ReadYoutubeFeed(input, "https://w/?v="));
    Check(ReadDailymotionVideos(input, "https://dm/video/"));
    Check(ReadPeerTubeVideos(input, "https://pt.example"));
    const ChannelFile file = ReadChannelText(input);
    Require(file.error.empty() || file.channels.empty());
    std::set<std::pair<std::string, std::string>> seen;
    for (const ChannelRef& c : file.channels) {
        Require(!c.source.empty() && !c.channel.empty());
        Require(seen.insert({c.source, c.channel}).second);
    }
    return 0;
}
