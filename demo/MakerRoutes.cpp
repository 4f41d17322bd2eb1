#include <algorithm>
#include <optional>

#include "demo/MakerPages.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/Text.h"
#include "demo/VideoNumbers.h"

namespace pelorin::demo {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

// A 1 x 1 transparent GIF, the Google page's navigation picture.
constexpr unsigned char kNavGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

std::string Decoded(const std::optional<std::string>& raw) {
    return raw ? Utf8OrCp1254(PercentDecode(*raw, false)) : std::string();
}

// The program sends ID, SOURCE and CAPTION in this order, percent-encoded.
// Older callers sent them as they were; cutting at the known names keeps an
// unencoded "&" in a title whole.
void Player(const Catalog& catalog, const httplib::Request& req, httplib::Response& res) {
    const auto query = RawQuery(req);
    if (!query.starts_with("ID=")) {
        res.set_content(PlayerWelcomePage(), kHtml);  // ?YER=PLAYER and anything else
        return;
    }
    const auto id = Decoded(RawValue(query, "ID", "&SOURCE="));
    const auto source = Decoded(RawValue(query, "SOURCE", "&CAPTION="));
    const auto caption = Decoded(RawTail(query, "CAPTION"));
    const Video* video = catalog.FindById(id);
    if (!video) video = FindByDocId(catalog, id);
    if (!video) video = FindByMilliyetNumber(catalog, id);
    res.set_content(PlayerPage(id, source, caption, video), kHtml);
}

// Links on the result pages lead to the player too.
void Watch(const Video* video, std::string_view source, httplib::Response& res) {
    if (!video) {
        res.status = 404;
        res.set_content(NotFoundPage("video"), kHtml);
        return;
    }
    res.set_content(PlayerPage(video->id, source, video->title, video), kHtml);
}

// Where /url?q= may send the browser: an absolute http or https address, or
// a path on this site (the Google result pages link to "videoplay?docid=...",
// kept on this site even when it starts with "//"). Any other scheme
// (javascript:, file:, ftp:, ...) and any control byte, which a browser would
// drop and so could turn a path into another address, has no target.
std::optional<std::string> RedirectTarget(std::string target) {
    if (std::any_of(target.begin(), target.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return std::nullopt;
    }
    const auto colon = target.find(':');
    if (colon != std::string::npos && colon < target.find_first_of("/\\?#")) {
        std::string scheme = target.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
        const bool web = scheme == "http" || scheme == "https";
        if (web && target.compare(colon + 1, 2, "//") == 0 && target.size() > colon + 3)
            return target;
        return std::nullopt;
    }
    while (!target.empty() && (target[0] == '/' || target[0] == '\\')) target.erase(0, 1);
    return "/" + target;
}

void Text(httplib::Server& server, const char* path, std::string (*body)(const std::string&)) {
    server.Get(path, [body](const httplib::Request& req, httplib::Response& res) {
        res.set_content(body(HostOf(req)), "text/plain");
    });
}

}  // namespace

void RegisterMakerSite(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    auto page = [&server](const char* path, std::string (*make)()) {
        server.Get(path, [make](const auto&, auto& res) { res.set_content(make(), kHtml); });
    };
    page("/", HomePage);
    page("/Pelorin/Reklam.asp", AdPage);
    page("/Pelorin/Help.asp", HelpPage);
    Text(server, "/Pelorin/Goster.txt",
         [](const std::string& host) { return "http://" + host + "/Pelorin/player.asp"; });
    Text(server, "/Pelorin/Reklam.txt",
         [](const std::string& host) { return "http://" + host + "/Pelorin/Reklam.asp"; });
    Text(server, "/Pelorin/Version.txt", [](const std::string&) { return std::string("2.0"); });
    server.Get("/Pelorin/pelorinsetup.exe", [](const auto&, auto& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"pelorinsetup.exe\"");
        res.set_content(SetupProgram(), "application/octet-stream");
    });
    server.Get("/Pelorin/player.asp", [c](const auto& req, auto& res) { Player(*c, req, res); });
    server.Get("/resim.asp", [](const auto& req, auto& res) {
        res.set_content(PicturePage(Decoded(RawTail(RawQuery(req), "RESIM"))), kHtml);
    });
    server.Get("/nav.gif", [](const auto&, auto& res) {
        res.set_content(reinterpret_cast<const char*>(kNavGif), sizeof kNavGif, "image/gif");
    });
    server.Get("/videoplay", [c](const auto& req, auto& res) {
        Watch(FindByDocId(*c, req.get_param_value("docid")), "Google", res);
    });
    server.Get("/izle.asp", [c](const auto& req, auto& res) {
        Watch(FindByMilliyetNumber(*c, req.get_param_value("id")), "Milliyet", res);
    });
    server.Get("/url", [](const auto& req, auto& res) {
        if (const auto target = RedirectTarget(req.get_param_value("q"))) {
            res.set_redirect(*target);
        } else {
            res.status = 400;
            res.set_content("Bad Request: not an http or https address\n", "text/plain");
        }
    });
    server.set_error_handler([](const auto& req, auto& res) {
        if (res.status == 404) res.set_content(NotFoundPage(req.path), kHtml);
    });
}

}  // namespace pelorin::demo
