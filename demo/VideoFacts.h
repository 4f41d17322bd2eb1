#pragma once
// What the demo's APIs tell of a catalogue video beyond the catalogue's own
// columns: its channel, and when it was published. Both are derived from
// its place in the catalogue; the dates count back from the server's start,
// spread over the last three years so that every date filter keeps some
// videos and leaves others out (no date lies within minutes of a filter's
// boundary).
#include <cstdint>
#include <string>
#include <vector>

#include "demo/Catalog.h"

namespace pelorin::demo {

struct DemoChannel {
    const char* name;       // UTF-8
    const char* youtubeId;  // snippet.channelId
    const char* ownerId;    // Dailymotion's owner.id
    const char* handle;     // a PeerTube channel's name; its host is the server's
};

const DemoChannel& ChannelOf(const Video& video);

// Unix seconds: `start` less the video's age.
std::int64_t PublishedAt(const Video& video, std::int64_t start);
// Unix seconds as "YYYY-MM-DDTHH:MM:SSZ" (UTC).
std::string IsoTime(std::int64_t seconds);
// "YYYY-MM-DDTHH:MM:SS" (a trailing "Z" and fraction allowed) as Unix
// seconds; -1 when it is not that.
std::int64_t ParseIsoTime(std::string_view text);

// What a filtered search of the demo's APIs keeps, and in which order.
struct DemoFilter {
    enum class Order { Catalogue, Views, Newest } order = Order::Catalogue;
    std::int64_t after = -1;  // published at or after, Unix seconds; -1: any time
    int minSeconds = -1;      // run time at least; -1: no bound
    int maxSeconds = -1;      // run time at most; -1: no bound
};
std::vector<const Video*> Filtered(std::vector<const Video*> found, const DemoFilter& filter,
                                   std::int64_t start);

// A stable UUID of the video, for the PeerTube API.
std::string DemoUuid(const Video& video);

}  // namespace pelorin::demo
