// The YouTube Data API v3, as far as the live source uses it, over the demo
// catalogue: /youtube/v3/search and /youtube/v3/videos in the documented
// shape, and /embed/ID, the page that plays a video. Key "demo" is
// accepted; key "quota" answers that the daily quota is used up; any other
// key, or none, is refused as not valid.
#include <algorithm>
#include <ctime>
#include <string>

#include "demo/JsonAnswer.h"
#include "demo/MakerPages.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/Text.h"
#include "demo/VideoFacts.h"

namespace pelorin::demo {
namespace {

using Json = nlohmann::json;

// The documented error shape.
void Refuse(httplib::Response& res, int code, const std::string& reason,
            const std::string& message) {
    res.status = code;
    const Json error = {
        {"error",
         {{"code", code},
          {"message", message},
          {"errors",
           Json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}};
    SetJson(res, error);
}

// True when the request's key may use the API; else the refusal is written.
bool KeyAccepted(const httplib::Request& req, httplib::Response& res) {
    // A missing key reads as empty and so ends in keyInvalid. On false the response is complete,
    // and the caller must return without writing to it.
    const std::string key = req.get_param_value("key");
    if (key == "demo") return true;
    if (key == "quota") {
        Refuse(res, 403, "quotaExceeded",
               "The request cannot be completed because you have exceeded your quota.");
    } else {
        Refuse(res, 400, "keyInvalid", "API key not valid. Please pass a valid API key.");
    }
    return false;
}

// "m:ss" as an ISO 8601 duration.
std::string IsoDuration(const std::string& duration) {
    // A run time with no colon has no minutes and seconds to convert and is given as a zero
    // duration.
    if (duration.find(':') == std::string::npos) return "P0D";
    const int total = DurationSeconds(duration);
    const int minutes = total / 60, seconds = total % 60;
    std::string iso = "PT";
    // Parts that are zero are left out: 4530 seconds give PT1H15M30S and 3600 give PT1H. When
    // nothing else was written the seconds stay, so 0 gives PT0S, since PT alone is no valid
    // duration.
    if (minutes >= 60) iso += std::to_string(minutes / 60) + "H";
    if (minutes % 60) iso += std::to_string(minutes % 60) + "M";
    if (seconds || iso == "PT") iso += std::to_string(seconds) + "S";
    return iso;
}

// The addresses are answered by the /vi/ route, whose Thumbnail handler picks the picture's size
// from the same names. The widths and heights here must be changed together with those there.
Json Thumbnails(const httplib::Request& req, const Video& video) {
    const std::string base = "http://" + HostOf(req) + "/vi/" + video.id + "/";
    return {{"default", {{"url", base + "default.jpg"}, {"width", 120}, {"height", 90}}},
            {"medium", {{"url", base + "mqdefault.jpg"}, {"width", 320}, {"height", 180}}},
            {"high", {{"url", base + "hqdefault.jpg"}, {"width", 320}, {"height", 240}}}};
}

// Search and Videos both build on this with the same start, so a video shows one date in the two
// answers.
Json Snippet(const httplib::Request& req, const Video& video, std::int64_t start) {
    return {{"publishedAt", IsoTime(PublishedAt(video, start))},
            {"channelId", ChannelOf(video).youtubeId},
            {"channelTitle", ChannelOf(video).name},
            {"title", video.title},
            {"description", video.description},
            {"thumbnails", Thumbnails(req, video)}};
}

// The pages of a search: the token names the first result of the next page.
void Search(const Catalog& catalog, std::int64_t start, const httplib::Request& req,
            httplib::Response& res) {
    if (!KeyAccepted(req, res)) return;
    // An absent or unreadable count falls back to 5 and others are forced into 0 to 50, so no
    // count is refused.
    const int perPage =
        std::clamp(WholeNumber(req.get_param_value("maxResults")).value_or(5), 0, 50);
    const std::string token = req.get_param_value("pageToken");
    int first = 0;
    if (!token.empty()) {
        // The token carries an offset: "demo-10" starts at the eleventh result. An offset past the
        // end is no error; the loop below then adds nothing and no further token is given.
        first = token.starts_with("demo-") ? WholeNumber(token.substr(5)).value_or(-1) : -1;
        if (first < 0) return Refuse(res, 400, "invalidPageToken", "The page token is not valid.");
    }
    DemoFilter filter;
    const std::string order = req.get_param_value("order");
    if (order == "viewCount") {
        filter.order = DemoFilter::Order::Views;
    } else if (order == "date") {
        filter.order = DemoFilter::Order::Newest;
    } else if (!order.empty() && order != "relevance") {
        return Refuse(res, 400, "invalidParameter", "order: relevance, viewCount or date.");
    }
    if (req.has_param("publishedAfter")) {
        // A -1 must not reach the filter, where it would mean no date limit. Times before 1970 are
        // negative too and get the same refusal, as does an empty value.
        filter.after = ParseIsoTime(req.get_param_value("publishedAfter"));
        if (filter.after < 0) {
            return Refuse(res, 400, "invalidPublishedAfter", "publishedAfter: an RFC 3339 time.");
        }
    }
    const std::string duration = req.get_param_value("videoDuration");
    // The classes meet without gap or overlap in whole seconds: 3:59 is short, 4:00 and 20:00 are
    // medium, 20:01 is long.
    if (duration == "short") {
        filter.maxSeconds = 239;
    } else if (duration == "medium") {
        filter.minSeconds = 240;
        filter.maxSeconds = 1200;
    } else if (duration == "long") {
        filter.minSeconds = 1201;
    } else if (!duration.empty() && duration != "any") {
        return Refuse(res, 400, "invalidVideoDuration", "videoDuration: any, short, medium, long.");
    }
    // Filtering comes before paging, so totals and offsets count kept videos only. Each page runs
    // the search anew; offsets still fit because the catalogue is const and start is fixed at
    // registration.
    const std::vector<const Video*> found =
        Filtered(catalog.Search(req.get_param_value("q")), filter, start);
    const int total = static_cast<int>(found.size());
    Json items = Json::array();
    for (int i = first; i < std::min(total, first + perPage); ++i) {
        const Video& video = *found[static_cast<std::size_t>(i)];
        items.push_back({{"kind", "youtube#searchResult"},
                         {"etag", "demo-" + video.id},
                         {"id", {{"kind", "youtube#video"}, {"videoId", video.id}}},
                         {"snippet", Snippet(req, video, start)}});
    }
    Json answer = {{"kind", "youtube#searchListResponse"},
                   {"etag", "demo"},
                   {"regionCode", "TR"},
                   {"pageInfo", {{"totalResults", total}, {"resultsPerPage", perPage}}},
                   {"items", items}};
    // With 12 results and 5 per page the tokens are demo-5 and demo-10; from offset 10, 15 is not
    // below 12, so no token is given and the paging ends.
    if (first + perPage < total)
        answer["nextPageToken"] = "demo-" + std::to_string(first + perPage);
    SetJson(res, answer);
}

// The videos named, in the order named; unknown identifiers give no item.
void Videos(const Catalog& catalog, std::int64_t start, const httplib::Request& req,
            httplib::Response& res) {
    if (!KeyAccepted(req, res)) return;
    Json items = Json::array();
    const std::string ids = req.get_param_value("id");
    // For "a,b" at goes 0, 2, 4: the last ID ends at the text's size, and stepping past it ends
    // the loop. at moves on before the lookup's result is tested, so an unknown ID cannot hold the
    // loop up. An ID named twice gives two items.
    for (std::size_t at = 0; at <= ids.size();) {
        const std::size_t comma = std::min(ids.find(',', at), ids.size());
        const Video* video = catalog.FindById(std::string_view(ids).substr(at, comma - at));
        at = comma + 1;
        if (!video) continue;
        Json snippet = Snippet(req, *video, start);
        if (!video->tags.empty()) snippet["tags"] = video->tags;
        items.push_back({{"kind", "youtube#video"},
                         {"etag", "demo-" + video->id},
                         {"id", video->id},
                         {"snippet", snippet},
                         {"contentDetails", {{"duration", IsoDuration(video->duration)}}},
                         {"statistics", {{"viewCount", std::to_string(video->views)}}}});
    }
    const Json answer = {
        {"kind", "youtube#videoListResponse"},
        {"etag", "demo"},
        {"pageInfo", {{"totalResults", items.size()}, {"resultsPerPage", items.size()}}},
        {"items", items}};
    SetJson(res, answer);
}

}  // namespace

void RegisterYoutubeApi(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    // Taken once, so that dates do not drift between requests. The handlers keep only a pointer to
    // the catalogue, which must outlive their use.
    const std::int64_t start = std::time(nullptr);
    server.Get("/youtube/v3/search",
               [c, start](const auto& req, auto& res) { Search(*c, start, req, res); });
    server.Get("/youtube/v3/videos",
               [c, start](const auto& req, auto& res) { Videos(*c, start, req, res); });
    server.Get(R"(/embed/([A-Za-z0-9_-]{1,64}))", [c](const auto& req, auto& res) {
        const std::string id = req.matches[1];
        LogReferrer(req);
        // No key is asked for and an unknown ID is not refused here: the lookup's result goes to
        // PlayerPage as it is.
        res.set_content(PlayerPage(id, "YoutubeLive", "", c->FindById(id)),
                        "text/html; charset=utf-8");
    });
}

}  // namespace pelorin::demo
