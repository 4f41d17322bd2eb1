#include <cstdint>
#include <cstdio>

#include "demo/Download.h"
#include "demo/MakerPages.h"
#include "demo/Picture.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/SearchPages.h"
#include "demo/Text.h"
#include "settings/Codec.h"

namespace pelorin::demo {
namespace {

constexpr int kMaxPage = 1000000;

// YouTube and Google read their queries as UTF-8 with "+" for a blank.
std::string Utf8Query(const std::optional<std::string>& raw) {
    return raw ? Utf8OrCp1254(PercentDecode(*raw, true)) : std::string();
}

void Youtube(const Catalog& catalog, const httplib::Request& req, httplib::Response& res) {
    const auto query = RawQuery(req);
    const std::string text = Utf8Query(RawValue(query, "search_query", "&search_sort="));
    const int page = NumberValue(query, "page", 1, 1, kMaxPage, true);
    res.set_content(YoutubeResultsPage(catalog, text, page, HostOf(req)),
                    "text/html; charset=utf-8");
}

void Google(const Catalog& catalog, const httplib::Request& req, httplib::Response& res) {
    const auto query = RawQuery(req);
    const std::string text = Utf8Query(RawValue(query, "q", "&so="));
    const int start = NumberValue(query, "start", 0, 0, kMaxPage, true);
    // No charset, as the real site sent it: the program then sees UTF-8 bytes.
    res.set_content(GoogleResultsPage(catalog, text, start, HostOf(req)), "text/html");
}

// Milliyet reads its query as code page 1254 bytes; "+" stays "+". The text
// is the last parameter and is taken to the end, "&" and all.
void Milliyet(const Catalog& catalog, const httplib::Request& req, httplib::Response& res) {
    const auto query = RawQuery(req);
    const std::string bytes = PercentDecode(RawTail(query, "aranacak").value_or(""), false);
    const int page = NumberValue(query, "page", 1, 1, kMaxPage, false);
    res.set_content(MilliyetResultsPage(catalog, codec::Utf8FromCp1254(bytes), page, HostOf(req)),
                    "text/html; charset=windows-1254");
}

void Thumbnail(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[2];
    const bool large = name == "0" || name == "hqdefault";
    const bool medium = name == "mqdefault";  // 16:9
    res.set_content(ThumbnailJpeg(req.matches[1].str(), name, large || medium ? 320 : 120,
                                  large    ? 240
                                  : medium ? 180
                                           : 90),
                    "image/jpeg");
}

void PlayerRedirect(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    res.set_redirect("http://" + HostOf(req) + "/watch_video?v=" + id + "&t=" + DownloadToken(id));
}

void VideoFile(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("video_id");
    if (id.empty() || req.get_param_value("t") != DownloadToken(id)) {
        res.status = 403;
        res.set_content("Forbidden: invalid token\n", "text/plain");
        return;
    }
    res.set_header("Content-Disposition",
                   "attachment; filename=\"" + PercentEncodeComponent(id) + ".flv\"");
    res.set_content(FlvVideo(id), "video/x-flv");
}

}  // namespace

void RegisterVideoSites(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    server.Get("/results", [c](const auto& req, auto& res) { Youtube(*c, req, res); });
    server.Get("/videosearch", [c](const auto& req, auto& res) { Google(*c, req, res); });
    server.Get("/videolar.asp", [c](const auto& req, auto& res) { Milliyet(*c, req, res); });
    server.Get(R"(/vi/([A-Za-z0-9_-]{1,64})/([A-Za-z0-9]{1,16})\.jpg)", Thumbnail);
    server.Get(R"(/v/([A-Za-z0-9_-]{1,64}))", PlayerRedirect);
    server.Get("/get_video", VideoFile);
    server.Get("/watch_video", [](const auto& req, auto& res) {
        res.set_content(WatchPage(req.get_param_value("v")), "text/html; charset=utf-8");
    });
}

void LogRequests(httplib::Server& server, std::size_t maxBody) {
    server.set_payload_max_length(maxBody);
    server.set_pre_routing_handler([maxBody](const httplib::Request& req, httplib::Response& res) {
        const std::string line = EscapeControlBytes(req.method + " " + req.target) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        // The payload limit covers bodies of other methods with a length
        // only: a chunked body would be read whole, and a GET's body is left
        // unread for the next request. No page takes a body, so a large or
        // chunked one is refused before any of it is read.
        if (req.has_header("Transfer-Encoding") ||
            req.get_header_value<std::uint64_t>("Content-Length") > maxBody) {
            res.status = 413;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void LogReferrer(const httplib::Request& req) {
    const std::string referrer =
        req.has_header("Referer") ? req.get_header_value("Referer") : std::string("(none)");
    const std::string line = EscapeControlBytes("referer " + req.path + ": " + referrer) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace pelorin::demo
