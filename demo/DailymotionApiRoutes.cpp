// Dailymotion's video data API, as far as the live source uses it, over the
// demo catalogue: /videos searched and paged, each item holding exactly the
// fields asked for; the 120-pixel-high pictures it names; and
// /embed/video/ID, the page that plays a video.
#include <algorithm>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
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

using Json = nlohmann::ordered_json;  // keys in the order written, as the service sends them

// kMaxLimit is used both for the check and for the text of the refusal, so the two cannot drift
// apart.
constexpr int kDefaultLimit = 10, kMaxLimit = 100;
constexpr int kPictureWidth = 213, kPictureHeight = 120;

// The service's error shape.
void Refuse(httplib::Response& res, const std::string& message) {
    res.status = 400;
    SetJson(res,
            Json{{"error", {{"code", 400}, {"message", message}, {"type", "invalid_parameter"}}}});
}

using FieldValue = Json (*)(const Video&, const std::string& host, std::int64_t start);

// One name a caller may ask for and the function that works out its value. A plain function
// pointer is enough because the lambdas in kFields capture nothing; host and start reach them as
// arguments, and those that need neither ignore them.
struct Field {
    std::string_view name;
    FieldValue value;
};

// The one list of known fields: AskedFields looks names up here and Videos calls the functions
// found, so a new field needs only a new row.
constexpr Field kFields[] = {
    {"id", [](const Video& v, const std::string&, std::int64_t) { return Json(v.id); }},
    {"title", [](const Video& v, const std::string&, std::int64_t) { return Json(v.title); }},
    {"description",
     [](const Video& v, const std::string&, std::int64_t) { return Json(v.description); }},
    {"duration", [](const Video& v, const std::string&,
                    std::int64_t) { return Json(DurationSeconds(v.duration)); }},
    {"views_total", [](const Video& v, const std::string&, std::int64_t) { return Json(v.views); }},
    {"thumbnail_120_url",
     [](const Video& v, const std::string& host, std::int64_t) {
         // This path and the 240 one below must match the picture routes in
         // RegisterDailymotionApi, or the answers would name pictures that are not served.
         return Json("http://" + host + "/dm/thumb/" + v.id + ".jpg");
     }},
    {"thumbnail_240_url",
     [](const Video& v, const std::string& host, std::int64_t) {
         return Json("http://" + host + "/dm/thumb240/" + v.id + ".jpg");
     }},
    {"tags", [](const Video& v, const std::string&, std::int64_t) { return Json(v.tags); }},
    {"owner.id",
     [](const Video& v, const std::string&, std::int64_t) { return Json(ChannelOf(v).ownerId); }},
    {"owner.screenname",
     [](const Video& v, const std::string&, std::int64_t) { return Json(ChannelOf(v).name); }},
    {"created_time", [](const Video& v, const std::string&,
                        std::int64_t start) { return Json(PublishedAt(v, start)); }},
};

// The fields named in a comma-separated list, in its order; nullopt with the
// first unknown name in *unknown.
std::optional<std::vector<const Field*>> AskedFields(std::string_view list, std::string* unknown) {
    // The result points into kFields, not into list, so it stays valid after the caller's
    // temporary string is gone. A list with no names in it gives an empty result, not nullopt, and
    // each item is then an empty object.
    std::vector<const Field*> asked;
    for (std::size_t at = 0; at <= list.size();) {
        // min turns npos into the end of the list. For "id,title" the first round takes "id" and
        // sets at to 3; the second finds no comma, takes "title" and sets at to 9, past the size
        // of 8, which ends the loop.
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view name = list.substr(at, comma - at);
        // Moved on before the test for an empty name, as the continue would otherwise repeat the
        // same position forever.
        at = comma + 1;
        if (name.empty()) continue;
        const auto* field = std::find_if(std::begin(kFields), std::end(kFields),
                                         [name](const Field& f) { return f.name == name; });
        if (field == std::end(kFields)) return *unknown = name, std::nullopt;
        asked.push_back(field);
    }
    return asked;
}

// A whole number from 1 to high, the fallback when absent; nullopt otherwise.
std::optional<int> Positive(const httplib::Request& req, const char* name, int fallback, int high) {
    // Only a missing parameter gets the fallback. One that is present but out of range, such as
    // limit=0 or limit=101, gives nullopt, and Videos answers with a refusal.
    if (!req.has_param(name)) return fallback;
    const std::optional<int> value = WholeNumber(req.get_param_value(name));
    if (!value || *value < 1 || *value > high) return std::nullopt;
    return value;
}

// Checks the parameters one after another and refuses at the first bad one, before any search is
// made. Then it searches, filters and orders the whole result, and only at the end cuts out the
// page, so total counts all matches and not just those sent.
void Videos(const Catalog& catalog, std::int64_t start, const httplib::Request& req,
            httplib::Response& res) {
    std::string unknown;
    const auto fields =
        AskedFields(req.has_param("fields") ? req.get_param_value("fields") : "id,title", &unknown);
    if (!fields) return Refuse(res, "Unknown field: " + unknown);
    const auto limit = Positive(req, "limit", kDefaultLimit, kMaxLimit);
    if (!limit) return Refuse(res, "limit: a whole number from 1 to " + std::to_string(kMaxLimit));
    const auto page = Positive(req, "page", 1, std::numeric_limits<int>::max());
    if (!page) return Refuse(res, "page: a whole number from 1");

    // With no sort, or with "relevance", the order stays as DemoFilter sets it by default.
    DemoFilter filter;
    const std::string sort = req.get_param_value("sort");
    if (sort == "visited") {
        filter.order = DemoFilter::Order::Views;
    } else if (sort == "recent") {
        filter.order = DemoFilter::Order::Newest;
    } else if (!sort.empty() && sort != "relevance") {
        return Refuse(res, "sort: relevance, visited or recent");
    }
    if (req.has_param("created_after")) {
        const std::optional<int> after = WholeNumber(req.get_param_value("created_after"));
        if (!after) return Refuse(res, "created_after: Unix seconds");
        filter.after = *after;
    }
    // Minutes, as the service takes them, both bounds left out.
    if (req.has_param("longer_than")) {
        const std::optional<int> minutes = WholeNumber(req.get_param_value("longer_than"));
        if (!minutes) return Refuse(res, "longer_than: minutes");
        // longer_than=3 gives 181, so a video of 3:00 (180 seconds) is left out and one of 3:01 is
        // kept.
        filter.minSeconds = *minutes * 60 + 1;
    }
    if (req.has_param("shorter_than")) {
        const std::optional<int> minutes = WholeNumber(req.get_param_value("shorter_than"));
        // Zero is refused because it would make the upper bound -1 second; shorter_than=1 gives
        // 59.
        if (!minutes || *minutes < 1) return Refuse(res, "shorter_than: minutes");
        filter.maxSeconds = *minutes * 60 - 1;
    }
    // Without a search parameter the query is empty, and Search finds nothing for it.
    const std::vector<const Video*> found =
        Filtered(catalog.Search(req.get_param_value("search")), filter, start);
    const auto total = static_cast<std::int64_t>(found.size());
    // Worked out in 64 bits because page may be as large as an int holds: times a limit of 100 it
    // would overflow an int.
    const std::int64_t first = static_cast<std::int64_t>(*page - 1) * *limit;
    const std::string host = HostOf(req);
    // Starts as an array so that a page without videos is sent as [] and not as null.
    Json list = Json::array();
    // With 25 matches and a limit of 10, page 3 starts at 20 and sends 20 to 24, and has_more is
    // false as 30 is not below 25. Page 4 starts at 30, past the end, so the loop does not run and
    // the list is empty.
    for (std::int64_t i = first; i < std::min(total, first + *limit); ++i) {
        const Video& video = *found[static_cast<std::size_t>(i)];
        Json item = Json::object();
        // Keys come out in the order the caller named them, as ordered_json keeps insertion order.
        // A name given twice writes the same key again and appears once.
        for (const Field* field : *fields)
            item[std::string(field->name)] = field->value(video, host, start);
        list.push_back(std::move(item));
    }
    SetJson(res, Json{{"page", *page},
                      {"limit", *limit},
                      {"explicit", false},
                      {"total", total},
                      {"has_more", first + *limit < total},
                      {"list", std::move(list)}});
}

}  // namespace

// The handlers keep a pointer to the catalogue, which therefore has to outlive the server.
void RegisterDailymotionApi(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    // Read once and not per request, so that successive pages of a search are dated and ordered
    // from the same base time.
    const std::int64_t start = std::time(nullptr);
    server.Get("/videos", [c, start](const auto& req, auto& res) { Videos(*c, start, req, res); });
    // The name is not looked up in the catalogue: one to 64 of these characters get a picture,
    // whether or not a video has that id.
    server.Get(R"(/dm/thumb/([A-Za-z0-9_-]{1,64})\.jpg)", [](const auto& req, auto& res) {
        res.set_content(ThumbnailJpeg(req.matches[1].str(), "x120", kPictureWidth, kPictureHeight),
                        "image/jpeg");
    });
    // Twice the width and height of the 120-pixel picture.
    server.Get(R"(/dm/thumb240/([A-Za-z0-9_-]{1,64})\.jpg)", [](const auto& req, auto& res) {
        res.set_content(ThumbnailJpeg(req.matches[1].str(), "x240", 426, 240), "image/jpeg");
    });
    // The library has percent-decoded the path: any text may arrive here.
    server.Get(R"(/embed/video/(.{1,256}))", [c](const auto& req, auto& res) {
        // FindById gets the text as it arrived, while the page gets it through Utf8OrCp1254, since
        // it may hold any bytes. An unknown id does not lead to a 404 here: PlayerPage is called
        // with a null video.
        const std::string id = req.matches[1];
        LogReferrer(req);
        res.set_content(PlayerPage(Utf8OrCp1254(id), "Dailymotion", "", c->FindById(id)),
                        "text/html; charset=utf-8");
    });
}

}  // namespace pelorin::demo
