#pragma once
// The demo's channel video lists: YouTube's channel feed, Dailymotion's and
// PeerTube's channel videos, over the catalogue's channels.
#include <httplib.h>

#include <string_view>

#include "demo/Catalog.h"

namespace pelorin::demo {

// The catalogue must outlive the server.
void RegisterChannelFeeds(httplib::Server& server, const Catalog& catalog);
// Whether a request's path is one of these lists (answered late with
// --api-delay, as the APIs are).
bool IsChannelFeedPath(std::string_view path);

}  // namespace pelorin::demo
