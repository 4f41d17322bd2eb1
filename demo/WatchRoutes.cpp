// The video pages of a catalogue video that a download tool reads: in the
// YouTube site's shape (/watch?v=ID, also where its result pages link) and
// in Dailymotion's (/video/ID), PeerTube's (/w/ID) and the Internet
// Archive's (/details/pelorin-film-ID). Each is the player page with the video's
// file named in a video element. The file (/file/ID.flv) is the same FLV
// that /get_video answers. "slow=MS" on a page is passed on to the file's
// address, where it makes the file come slowly.
#include <algorithm>

#include "demo/Download.h"
#include "demo/MakerPages.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/SendFile.h"
#include "demo/Text.h"

namespace pelorin::demo {
namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";

// 0 (not slow) when absent or not a number.
int SlowMs(const httplib::Request& req) {
    return std::clamp(WholeNumber(req.get_param_value("slow")).value_or(0), 0, kMaxSlowMs);
}

void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content(NotFoundPage("video"), kHtml);
}

void Watch(const Video* video, std::string_view source, const httplib::Request& req,
           httplib::Response& res) {
    if (!video) return NotFound(res);
    const int slow = SlowMs(req);
    const std::string file = "http://" + HostOf(req) + "/file/" + video->id + ".flv" +
                             (slow > 0 ? "?slow=" + std::to_string(slow) : "");
    res.set_content(PlayerPage(video->id, source, video->title, video, file), kHtml);
}

}  // namespace

void RegisterWatchPages(httplib::Server& server, const Catalog& catalog) {
    const Catalog* c = &catalog;
    server.Get("/watch", [c](const auto& req, auto& res) {
        Watch(c->FindById(req.get_param_value("v")), "Youtube", req, res);
    });
    server.Get(R"(/video/([A-Za-z0-9_-]{1,64}))", [c](const auto& req, auto& res) {
        Watch(c->FindById(req.matches[1].str()), "Dailymotion", req, res);
    });
    server.Get(R"(/w/([A-Za-z0-9_-]{1,64}))", [c](const auto& req, auto& res) {
        Watch(c->FindById(req.matches[1].str()), "PeerTube", req, res);
    });
    server.Get(R"(/details/pelorin-film-([A-Za-z0-9_-]{1,64}))", [c](const auto& req, auto& res) {
        Watch(c->FindById(req.matches[1].str()), "Archive", req, res);
    });
    server.Get(R"(/file/([A-Za-z0-9_-]{1,64})\.flv)", [c](const auto& req, auto& res) {
        const std::string id = req.matches[1];
        if (!c->FindById(id)) return NotFound(res);
        SendFile(req, res, FlvVideo(id), "video/x-flv", SlowMs(req));
    });
}

}  // namespace pelorin::demo
