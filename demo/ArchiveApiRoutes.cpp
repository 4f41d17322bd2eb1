// The Internet Archive's advanced search, as far as the Archive source uses
// it, over the demo catalogue: /advancedsearch.php with a query of the form
// "(TEXT) AND mediatype:(movies)" and an optional " AND publicdate:[FROM TO
// null]", the fields asked for by fl[], ordered by sort[] and paged, in the
// archive's answer shape; the pictures at /services/img/ID; and /embed/ID,
// the page that plays a film. A film's identifier is "pelorin-film-" and
// the catalogue id; its description is HTML, as the archive's often are.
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

// The picture and embed routes in RegisterArchiveApi spell this prefix out again inside their
// patterns, so a change here must be made there too.
constexpr std::string_view kPrefix = "pelorin-film-";
constexpr std::string_view kMovies = ") AND mediatype:(movies)";
constexpr std::string_view kDate = " AND publicdate:[";
constexpr std::string_view kDateEnd = " TO null]";
constexpr int kMaxRows = 100;

// Returns nothing, so that Search can refuse and leave in one statement. The body is JSON with the
// single key "error".
void Refuse(httplib::Response& res, const std::string& error) {
    res.status = 400;
    SetJson(res, Json{{"error", error}});
}

// Undoes the identifier that FieldOf builds: the 13 characters of the prefix are cut off and the
// rest is looked up as the catalogue id. Without the prefix the answer is null and the catalogue
// is not asked.
const Video* FilmOf(const Catalog& catalog, std::string_view identifier) {
    if (!identifier.starts_with(kPrefix)) return nullptr;
    return catalog.FindById(identifier.substr(kPrefix.size()));
}

// HTML of the catalogue's plain text, escaped as a page would be.
std::string HtmlOf(const std::string& text) {
    std::string html = "<p>";
    // One pass over the source text, so the ampersand of an entity just written is not escaped
    // again.
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            default:
                html += c;
        }
    }
    return html + "</p>\n<br/>";
}

// Null stands for a field name not known here; Search leaves such a field out of the document
// instead of sending a null.
Json FieldOf(const Video& video, std::string_view field, std::int64_t start) {
    if (field == "identifier") return std::string(kPrefix) + video.id;
    if (field == "title") return video.title;
    if (field == "description") return HtmlOf(video.description);
    if (field == "downloads") return video.views;
    if (field == "runtime") return video.duration;
    if (field == "publicdate") return IsoTime(PublishedAt(video, start));
    if (field == "creator") return ChannelOf(video).name;
    if (field == "subject") return video.tags;
    return nullptr;
}

void Search(const Catalog& catalog, std::int64_t start, const httplib::Request& req,
            httplib::Response& res) {
    if (req.get_param_value("output") != "json") return Refuse(res, "output: json only");
    const std::string q = req.get_param_value("q");
    // The marker begins with the bracket that closes the text. As q must begin with an opening
    // bracket, a match is at position 1 or later, and the length movies - 1 below cannot wrap
    // around.
    const std::size_t movies = q.find(kMovies);
    if (!q.starts_with('(') || movies == std::string::npos) {
        return Refuse(res, "q: (TEXT) AND mediatype:(movies)");
    }
    // For "(kedi) AND mediatype:(movies)" the marker is found at 5, so four characters from
    // position 1 give "kedi".
    const std::string text = q.substr(1, movies - 1);
    std::string_view rest = std::string_view(q).substr(movies + kMovies.size());
    DemoFilter filter;
    if (!rest.empty()) {
        if (!rest.starts_with(kDate) || !rest.ends_with(kDateEnd)) {
            return Refuse(res, "q: only a publicdate range may follow");
        }
        // The opening part ends in a square bracket that the closing part does not contain, so the
        // two cannot overlap and the length cannot go below zero. With a 20-character time, rest
        // has 46 characters: 46 - 17 - 9 = 20.
        rest = rest.substr(kDate.size(), rest.size() - kDate.size() - kDateEnd.size());
        filter.after = ParseIsoTime(rest);
        if (filter.after < 0) return Refuse(res, "publicdate: YYYY-MM-DDTHH:MM:SSZ");
    }
    const std::string sort = req.get_param_value("sort[]");
    if (sort == "downloads desc") {
        filter.order = DemoFilter::Order::Views;
    } else if (sort == "publicdate desc") {
        filter.order = DemoFilter::Order::Newest;
    } else if (!sort.empty()) {
        // A missing or empty sort[] is accepted and leaves the filter's order at its default.
        return Refuse(res, "sort[]: downloads desc or publicdate desc");
    }
    // A missing or unreadable number becomes -1 and so fails the same range check as a number that
    // is too small.
    const int rows = WholeNumber(req.get_param_value("rows")).value_or(-1);
    const int page = WholeNumber(req.get_param_value("page")).value_or(-1);
    if (rows < 1 || rows > kMaxRows || page < 1) return Refuse(res, "rows and page: from 1");
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < req.get_param_value_count("fl[]"); ++i) {
        fields.push_back(req.get_param_value("fl[]", i));
    }
    const std::vector<const Video*> found = Filtered(catalog.Search(text), filter, start);
    // Counted from 0: with 50 rows a page, page 3 starts at 100. If 120 films match, it holds 20
    // documents, and page 4 gives an empty list while numFound stays 120. The check above keeps
    // page - 1 from being negative before the cast.
    const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(rows);
    Json docs = Json::array();
    for (std::size_t i = first; i < found.size() && i < first + static_cast<std::size_t>(rows);
         ++i) {
        // Made an object at once, so that a film with none of the requested fields still appears
        // as an empty object and not as null.
        Json doc = Json::object();
        for (const std::string& field : fields) {
            Json value = FieldOf(*found[i], field, start);
            if (!value.is_null()) doc[field] = std::move(value);
        }
        docs.push_back(std::move(doc));
    }
    SetJson(res, Json{{"responseHeader",
                       {{"status", 0}, {"QTime", 1}, {"params", {{"query", q}, {"rows", rows}}}}},
                      {"response",
                       {{"numFound", found.size()}, {"start", first}, {"docs", std::move(docs)}}}});
}

}  // namespace

// The handlers keep a pointer to the catalogue, which must therefore outlive the server. The start
// time is taken once, here, so that the publication dates and the date filter rest on the same
// moment for every request.
void RegisterArchiveApi(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    const std::int64_t start = std::time(nullptr);
    server.Get("/advancedsearch.php",
               [c, start](const auto& req, auto& res) { Search(*c, start, req, res); });
    // The group leaves the prefix out, and the picture is drawn from the id alone without a
    // catalogue lookup.
    server.Get(
        R"(/services/img/pelorin-film-([A-Za-z0-9_-]{1,64}))", [](const auto& req, auto& res) {
            res.set_content(ThumbnailJpeg(req.matches[1].str(), "archive", 180, 135), "image/jpeg");
        });
    // Registered before the YouTube API's /embed/ID, which would match too.
    server.Get(R"(/embed/(pelorin-film-[A-Za-z0-9_-]{1,64}))", [c](const auto& req, auto& res) {
        // Here the group includes the prefix, because FilmOf expects the whole identifier and
        // strips it itself.
        const std::string id = req.matches[1];
        res.set_content(PlayerPage(id, "Archive", "", FilmOf(*c, id)), "text/html; charset=utf-8");
    });
}

}  // namespace pelorin::demo
