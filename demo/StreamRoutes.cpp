// The watch pages a video player resolves with the download tool, beside
// the single-file pages of WatchRoutes: /stream/watch?v=ID (the YouTube
// site's shape) and /stream/video/ID (Dailymotion's). Each names, in one
// video element, an HLS master playlist whose variants (360, 720 and 1080
// lines) carry no sound and share one sound rendition, the video's FLV file
// for a tool that wants one file with both, and subtitles in Turkish and
// English. Every video has the same media; only the page and the title
// differ.
#include "demo/MakerPages.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/SendFile.h"
#include "demo/StreamMedia.h"
#include "settings/text/Text.h"

namespace pelorin::demo {
namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kPlaylist[] = "application/vnd.apple.mpegurl";
constexpr char kId[] = "([A-Za-z0-9_-]{1,64})";

// The video's stream folder, e.g. "/stream/ID/".
std::string Folder(const Video& video) { return "/stream/" + video.id + "/"; }

std::string StreamPage(const Video& video, const httplib::Request& req) {
    const std::string base = "http://" + HostOf(req);
    const std::string folder = base + Folder(video);
    const std::string body =
        "<div class=\"wrap\">\n<h1 id=\"caption\">" + HtmlEscape(video.title) +
        "</h1>\n<video controls preload=\"none\" width=\"640\" height=\"360\">\n"
        "<source src=\"" +
        folder +
        "master.m3u8\" type=\"application/x-mpegURL\">\n"
        "<source src=\"" +
        base + "/file/" + video.id +
        ".flv\" type=\"video/x-flv\">\n"
        "<track kind=\"subtitles\" srclang=\"tr\" label=\"Türkçe\" src=\"" +
        folder +
        "subs/tr.vtt\">\n"
        "<track kind=\"subtitles\" srclang=\"en\" label=\"English\" src=\"" +
        folder + "subs/en.vtt\">\n</video>\n</div>\n";
    return PelorinPage(video.title, body);
}

std::string MasterPlaylist() {
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Türkçe\",LANGUAGE=\"tr\","
        "DEFAULT=YES,AUTOSELECT=YES,URI=\"audio/index.m3u8\"\n";
    for (const int height : kStreamHeights) {
        const int width = height * 16 / 9;
        // What the three files hold, near enough for a player to choose by.
        const int bandwidth = static_cast<int>(StreamVideo(height).size() * 8 / StreamSeconds());
        text += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(bandwidth) +
                ",RESOLUTION=" + std::to_string(width) + "x" + std::to_string(height) +
                ",FRAME-RATE=30,CODECS=\"avc1.64001f,mp4a.40.2\",AUDIO=\"aud\"\n" + "v" +
                std::to_string(height) + "/index.m3u8\n";
    }
    return text;
}

// One segment: the whole file.
std::string MediaPlaylist() {
    const std::string seconds = std::to_string(StreamSeconds());
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + seconds +
           "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:" + seconds +
           ".0,\n0.ts\n#EXT-X-ENDLIST\n";
}

std::string Subtitles(std::string_view language) {
    const bool turkish = language == "tr";
    return std::string("WEBVTT\n\n00:00:00.500 --> 00:00:03.500\n") +
           (turkish ? "Merhaba, bu bir deneme videosu." : "Hello, this is a test video.") +
           "\n\n00:00:04.000 --> 00:00:07.500\n" +
           (turkish ? "Ses ve görüntü ayrı akışlarda." : "Sound and picture come in two streams.") +
           "\n";
}

void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content(NotFoundPage("video"), kHtml);
}

}  // namespace

void RegisterStreamPages(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    const auto page = [](const Video* video, const httplib::Request& req, httplib::Response& res) {
        if (!video) return NotFound(res);
        res.set_content(StreamPage(*video, req), kHtml);
    };
    server.Get("/stream/watch", [c, page](const auto& req, auto& res) {
        page(c->FindById(req.get_param_value("v")), req, res);
    });
    server.Get(std::string("/stream/video/") + kId, [c, page](const auto& req, auto& res) {
        page(c->FindById(req.matches[1].str()), req, res);
    });
    server.Get(std::string("/stream/") + kId + "/master\\.m3u8", [c](const auto& req, auto& res) {
        if (!c->FindById(req.matches[1].str())) return NotFound(res);
        res.set_content(MasterPlaylist(), kPlaylist);
    });
    server.Get(std::string("/stream/") + kId + "/(v360|v720|v1080|audio)/index\\.m3u8",
               [c](const auto& req, auto& res) {
                   if (!c->FindById(req.matches[1].str())) return NotFound(res);
                   res.set_content(MediaPlaylist(), kPlaylist);
               });
    server.Get(std::string("/stream/") + kId + "/(v360|v720|v1080|audio)/0\\.ts",
               [c](const auto& req, auto& res) {
                   if (!c->FindById(req.matches[1].str())) return NotFound(res);
                   const std::string name = req.matches[2];
                   const std::string_view bytes =
                       name == "audio" ? StreamAudio() : StreamVideo(std::stoi(name.substr(1)));
                   SendFile(req, res, std::string(bytes), "video/mp2t", 0);
               });
    server.Get(std::string("/stream/") + kId + "/subs/(tr|en)\\.vtt",
               [c](const auto& req, auto& res) {
                   if (!c->FindById(req.matches[1].str())) return NotFound(res);
                   res.set_content(Subtitles(req.matches[2].str()), "text/vtt; charset=utf-8");
               });
}

}  // namespace pelorin::demo
