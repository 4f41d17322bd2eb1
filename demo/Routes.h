#pragma once
// Binds the demo's pages to their paths: the three video sites, the YouTube
// and Dailymotion APIs and the program maker's site, all on one server.
#include <httplib.h>

#include "demo/Catalog.h"

namespace pelorin::demo {

// The catalogue must outlive the server.
void RegisterVideoSites(httplib::Server& server, const Catalog& catalog);
void RegisterMakerSite(httplib::Server& server, const Catalog& catalog);
// The YouTube Data API v3 over the catalogue (search, videos) and /embed/ID.
void RegisterYoutubeApi(httplib::Server& server, const Catalog& catalog);
// Dailymotion's video API over the catalogue (/videos) and /embed/video/ID.
void RegisterDailymotionApi(httplib::Server& server, const Catalog& catalog);
// PeerTube's search API over the catalogue, its thumbnails and
// /videos/embed/ID.
void RegisterPeerTubeApi(httplib::Server& server, const Catalog& catalog);
// The Internet Archive's advanced search over the catalogue, its pictures
// and /embed/pelorin-film-ID; before RegisterYoutubeApi, whose /embed/ID
// would take those too.
void RegisterArchiveApi(httplib::Server& server, const Catalog& catalog);
// Each video's watch page (/watch?v=ID, /video/ID, /w/ID,
// /details/pelorin-film-ID) and file (/file/ID.flv).
void RegisterWatchPages(httplib::Server& server, const Catalog& catalog);
// Each video's stream pages (/stream/watch?v=ID, /stream/video/ID): HLS in
// three heights with the sound apart, and subtitles in two languages.
void RegisterStreamPages(httplib::Server& server, const Catalog& catalog);

// Writes "METHOD target" of every request to stderr as it arrives, control
// bytes escaped, and refuses (413) a request body over maxBody bytes or of a
// length not given in advance: every page is a GET.
void LogRequests(httplib::Server& server, std::size_t maxBody);
// Writes "referer PATH: VALUE" (or "(none)") to the same log: the embed
// players log the page that framed them, as the real sites judge it.
void LogReferrer(const httplib::Request& req);

}  // namespace pelorin::demo
