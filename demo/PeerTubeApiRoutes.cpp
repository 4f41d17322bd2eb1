// PeerTube's search API, as far as the PeerTube source uses it, over the
// demo catalogue: /api/v1/search/videos searched, filtered, ordered and
// paged in the shape an instance answers; the thumbnails its relative
// thumbnailPath names; and /videos/embed/ID and /w/ID, the pages that play
// a video (the second also where a download tool reads the file).
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/JsonAnswer.h"
#include "demo/MakerPages.h"
#include "demo/Picture.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/Text.h"
#include "demo/VideoFacts.h"

namespace pelorin::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxCount = 100;

// An instance's error shape.
void Refuse(httplib::Response& res, const std::string& detail) {
    res.status = 400;
    SetJson(res, Json{{"type", "about:blank"},
                      {"title", "Bad Request"},
                      {"detail", detail},
                      {"status", 400}});
}

// A whole number from 0 (-1 when absent); nullopt when not one.
std::optional<int> Number(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) return -1;
    const std::optional<int> value = WholeNumber(req.get_param_value(name));
    if (!value || *value < 0) return std::nullopt;
    return value;
}

void Search(const Catalog& catalog, std::int64_t start, const httplib::Request& req,
            httplib::Response& res) {
    const auto from = Number(req, "start");
    const auto count = Number(req, "count");
    const auto minSeconds = Number(req, "durationMin");
    const auto maxSeconds = Number(req, "durationMax");
    if (!from || !count || *count > kMaxCount || !minSeconds || !maxSeconds) {
        return Refuse(res,
                      "start, count, durationMin and durationMax are whole numbers; count "
                      "at most " +
                          std::to_string(kMaxCount));
    }
    DemoFilter filter{.minSeconds = *minSeconds, .maxSeconds = *maxSeconds};
    const std::string sort = req.get_param_value("sort");
    if (sort == "-views") {
        filter.order = DemoFilter::Order::Views;
    } else if (sort == "-publishedAt") {
        filter.order = DemoFilter::Order::Newest;
    } else if (!sort.empty() && sort != "-match") {
        return Refuse(res, "sort: -match, -views or -publishedAt");
    }
    if (req.has_param("startDate")) {
        filter.after = ParseIsoTime(req.get_param_value("startDate"));
        if (filter.after < 0) return Refuse(res, "startDate: an ISO 8601 date");
    }
    const std::vector<const Video*> found =
        Filtered(catalog.Search(req.get_param_value("search")), filter, start);
    const int first = std::max(*from, 0);
    const int perPage = *count < 0 ? 15 : *count;
    const std::string host = HostOf(req);
    Json data = Json::array();
    for (std::size_t i = static_cast<std::size_t>(first);
         i < found.size() && i < static_cast<std::size_t>(first + perPage); ++i) {
        const Video& video = *found[i];
        const DemoChannel& channel = ChannelOf(video);
        data.push_back(
            {{"id", video.index + 1},
             {"uuid", DemoUuid(video)},
             {"shortUUID", video.id},
             {"url", "http://" + host + "/w/" + video.id},
             {"name", video.title},
             {"description", video.description},
             {"duration", DurationSeconds(video.duration)},
             {"views", video.views},
             {"tags", video.tags},
             {"thumbnailPath", "/lazy-static/thumbnails/" + video.id + ".jpg"},
             {"previewPath", "/lazy-static/previews/" + video.id + ".jpg"},
             {"publishedAt", IsoTime(PublishedAt(video, start))},
             {"channel",
              {{"name", channel.handle}, {"displayName", channel.name}, {"host", host}}}});
    }
    SetJson(res, Json{{"total", found.size()}, {"data", std::move(data)}});
}

}  // namespace

void RegisterPeerTubeApi(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    const std::int64_t start = std::time(nullptr);
    server.Get("/api/v1/search/videos",
               [c, start](const auto& req, auto& res) { Search(*c, start, req, res); });
    server.Get(R"(/lazy-static/thumbnails/([A-Za-z0-9_-]{1,64})\.jpg)", [](const auto& req,
                                                                           auto& res) {
        res.set_content(ThumbnailJpeg(req.matches[1].str(), "peertube", 200, 110), "image/jpeg");
    });
    server.Get(R"(/lazy-static/previews/([A-Za-z0-9_-]{1,64})\.jpg)", [](const auto& req,
                                                                         auto& res) {
        res.set_content(ThumbnailJpeg(req.matches[1].str(), "peertube", 560, 315), "image/jpeg");
    });
    server.Get(R"(/videos/embed/([A-Za-z0-9_-]{1,64}))", [c](const auto& req, auto& res) {
        const std::string id = req.matches[1];
        res.set_content(PlayerPage(id, "PeerTube", "", c->FindById(id)),
                        "text/html; charset=utf-8");
    });
}

}  // namespace pelorin::demo
