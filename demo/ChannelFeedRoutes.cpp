// The channel video lists over the demo catalogue, each video in its
// channel (VideoFacts): YouTube's public Atom feed
// (/feeds/videos.xml?channel_id=ID, its latest 15), Dailymotion's
// /user/ID/videos and PeerTube's /api/v1/video-channels/NAME/videos (newest
// first, up to `limit` / `count`). A channel id the catalogue does not know
// is answered 404, as the services do, except the made-up channels
// "UCpelorinBench<N>", "x2bench<N>" and "bench<N>", each with the videos of
// demo channel N modulo their number: a benchmark follows hundreds.
#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/ChannelFeeds.h"
#include "demo/JsonAnswer.h"
#include "demo/RequestText.h"
#include "demo/Routes.h"
#include "demo/Text.h"
#include "demo/VideoFacts.h"
#include "settings/text/Text.h"

namespace pelorin::demo {
namespace {

using Json = nlohmann::ordered_json;

// What the three list handlers share. RegisterChannelFeeds fills it once, and the handlers then
// take it by const reference and change nothing. start is the one base time handed to PublishedAt,
// so the dates of a video agree between the lists.
struct Channels {
    const Catalog* catalog = nullptr;
    std::int64_t start = 0;
    std::vector<const DemoChannel*> all;  // in the order their first video comes

    // The member pointer says which of a channel's ids to compare, so one search serves youtubeId,
    // ownerId and handle. Known ids are tried first and the made-up ones after them; null tells
    // the handler to answer 404.
    const DemoChannel* Find(std::string_view id, const char* DemoChannel::*field,
                            std::string_view benchPrefix) const {
        for (const DemoChannel* c : all)
            if (id == c->*field) return c;
        // The list must not be empty, or the modulo below would divide by zero. At least one and
        // at most six characters may follow the prefix, which keeps the number small. With 5
        // channels, "bench7" picks all[7 % 5], the third one.
        if (!all.empty() && id.starts_with(benchPrefix) && id.size() > benchPrefix.size() &&
            id.size() <= benchPrefix.size() + 6) {
            const auto number = WholeNumber(std::string(id.substr(benchPrefix.size())));
            if (number) return all[static_cast<std::size_t>(*number) % all.size()];
        }
        return nullptr;
    }

    // The channel's videos, newest first.
    std::vector<const Video*> VideosOf(const DemoChannel* channel, std::size_t most) const {
        // Channels are compared by address, not by id. This relies on ChannelOf returning a
        // reference to the same object for each video of a channel, as does the list built in
        // RegisterChannelFeeds.
        std::vector<const Video*> videos;
        for (const Video& v : catalog->Videos())
            if (&ChannelOf(v) == channel) videos.push_back(&v);
        // A larger time is newer and goes first. The stable sort leaves videos with equal times in
        // catalogue order, so repeated requests get the same list.
        std::stable_sort(videos.begin(), videos.end(), [this](const Video* a, const Video* b) {
            return PublishedAt(*a, start) > PublishedAt(*b, start);
        });
        // The cut has to follow the sort, or the first videos of the catalogue would be kept
        // instead of the newest.
        if (videos.size() > most) videos.resize(most);
        return videos;
    }
};

void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("Not Found", "text/plain");
}

// The feed repeats the id that was asked for, not channel->youtubeId, so a made-up channel's feed
// carries its own id under the name of the demo channel behind it. Titles, names and descriptions
// go through HtmlEscape because a bare "&" would break the XML, and the catalogue's text check
// lets "&" through. Video ids are put in as they are: ValidId allows only letters, digits, "-" and
// "_".
void YoutubeFeed(const Channels& channels, const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("channel_id");
    const DemoChannel* channel = channels.Find(id, &DemoChannel::youtubeId, "UCpelorinBench");
    if (!channel) return NotFound(res);
    const std::string host = "http://" + HostOf(req);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<feed xmlns:yt=\"http://www.youtube.com/xml/schemas/2015\" "
        "xmlns:media=\"http://search.yahoo.com/mrss/\" xmlns=\"http://www.w3.org/2005/Atom\">\n"
        " <link rel=\"self\" href=\"" +
        host + "/feeds/videos.xml?channel_id=" + HtmlEscape(id) +
        "\"/>\n <id>yt:channel:" + HtmlEscape(id) + "</id>\n <yt:channelId>" + HtmlEscape(id) +
        "</yt:channelId>\n <title>" + HtmlEscape(channel->name) + "</title>\n <author>\n  <name>" +
        HtmlEscape(channel->name) + "</name>\n  <uri>" + host + "/channel/" + HtmlEscape(id) +
        "</uri>\n </author>\n";
    for (const Video* v : channels.VideosOf(channel, 15)) {
        // One time serves as both published and updated.
        const std::string published = IsoTime(PublishedAt(*v, channels.start));
        // The rating count is made up from the views by whole division: 250 views give a count of
        // 2.
        xml += " <entry>\n  <id>yt:video:" + v->id + "</id>\n  <yt:videoId>" + v->id +
               "</yt:videoId>\n  <yt:channelId>" + HtmlEscape(id) + "</yt:channelId>\n  <title>" +
               HtmlEscape(v->title) + "</title>\n  <link rel=\"alternate\" href=\"" + host +
               "/stream/watch?v=" + v->id + "\"/>\n  <author>\n   <name>" +
               HtmlEscape(channel->name) + "</name>\n  </author>\n  <published>" + published +
               "</published>\n  <updated>" + published +
               "</updated>\n  <media:group>\n   <media:title>" + HtmlEscape(v->title) +
               "</media:title>\n   <media:content url=\"" + host + "/v/" + v->id +
               "\" type=\"application/x-shockwave-flash\" width=\"640\" height=\"390\"/>\n"
               "   <media:thumbnail url=\"" +
               host + "/vi/" + v->id +
               "/hqdefault.jpg\" width=\"480\" height=\"360\"/>\n   <media:description>" +
               HtmlEscape(v->description) +
               "</media:description>\n   <media:community>\n    <media:starRating count=\"" +
               std::to_string(v->views / 100) +
               "\" average=\"5.00\" min=\"1\" max=\"5\"/>\n    <media:statistics views=\"" +
               std::to_string(v->views) +
               "\"/>\n   </media:community>\n  </media:group>\n"
               " </entry>\n";
    }
    xml += "</feed>\n";
    res.set_content(xml, "application/atom+xml; charset=UTF-8");
}

// Unlike the YouTube feed, the items name the catalogue channel's own ownerId even when a made-up
// id was asked for. The set of fields is fixed here, while /videos lets the caller choose it.
void DailymotionVideos(const Channels& channels, const httplib::Request& req,
                       httplib::Response& res) {
    const std::string id = req.matches[1];
    const DemoChannel* channel = channels.Find(id, &DemoChannel::ownerId, "x2bench");
    if (!channel) {
        res.status = 404;
        SetJson(res, Json{{"error",
                           {{"code", 404},
                            {"message", "Can not find the object with id " + id},
                            {"type", "not_found"}}}});
        return;
    }
    // The default is 10, within 1 to 100. The cast to std::size_t below needs a value that is not
    // negative: -1 would turn into a huge number and VideosOf would cut nothing.
    const int limit = NumberValue(RawQuery(req), "limit", 10, 1, 100, false);
    const std::string host = HostOf(req);
    Json list = Json::array();
    for (const Video* v : channels.VideosOf(channel, static_cast<std::size_t>(limit))) {
        // The JSON library reads a braced list of pairs that each start with a string as an
        // object, so this adds one object, not an array of arrays. created_time stays a plain
        // number, where the other two lists send IsoTime text.
        list.push_back({{"id", v->id},
                        {"title", v->title},
                        {"description", v->description},
                        {"duration", DurationSeconds(v->duration)},
                        {"views_total", v->views},
                        {"thumbnail_120_url", "http://" + host + "/dm/thumb/" + v->id + ".jpg"},
                        {"tags", v->tags},
                        {"owner.id", channel->ownerId},
                        {"owner.screenname", channel->name},
                        {"created_time", PublishedAt(*v, channels.start)}});
    }
    // The list is a single page: page is fixed at 1 and total is the number of items sent, after
    // the cut to limit.
    SetJson(res, Json{{"page", 1},
                      {"limit", limit},
                      {"explicit", false},
                      {"total", list.size()},
                      {"has_more", false},
                      {"list", list}});
}

void PeerTubeVideos(const Channels& channels, const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    // A channel may be asked for as name@host. The host part has to go before the search:
    // "bench7@host" would equal no handle, and its ending would be too long or no number for the
    // made-up channels.
    if (const std::size_t at = name.find('@'); at != std::string::npos) name.resize(at);
    const DemoChannel* channel = channels.Find(name, &DemoChannel::handle, "bench");
    if (!channel) {
        res.status = 404;
        SetJson(res, Json{{"type", "about:blank"},
                          {"title", "Not Found"},
                          {"detail", "Video channel not found"},
                          {"status", 404}});
        return;
    }
    const int count = NumberValue(RawQuery(req), "count", 15, 1, 100, false);
    const std::string host = HostOf(req);
    Json data = Json::array();
    const auto videos = channels.VideosOf(channel, static_cast<std::size_t>(count));
    for (const Video* v : videos) {
        // The last group of a UUID has 12 characters: 12 - 11 = 1 zero and then the 11 characters
        // of the id. The sum holds only because ValidId accepts no other length.
        const std::string uuid = "00000000-0000-4000-8000-" + std::string(12 - 11, '0') + v->id;
        data.push_back(
            {{"uuid", uuid},
             {"shortUUID", v->id},
             {"name", v->title},
             {"description", v->description},
             {"duration", DurationSeconds(v->duration)},
             {"views", v->views},
             {"thumbnailPath", "/vi/" + v->id + "/hqdefault.jpg"},
             {"url", "http://" + host + "/w/" + v->id},
             {"publishedAt", IsoTime(PublishedAt(*v, channels.start))},
             {"channel",
              {{"name", channel->handle}, {"displayName", channel->name}, {"host", host}}}});
    }
    // Counts the videos sent, so a channel with 30 videos asked for 15 gives a total of 15.
    SetJson(res, Json{{"total", data.size()}, {"data", data}});
}

}  // namespace

// Looser than the route patterns below: "/user/a/b/videos" passes here but matches no route. A
// list added to RegisterChannelFeeds needs its path added here as well.
bool IsChannelFeedPath(std::string_view path) {
    return path == "/feeds/videos.xml" ||
           (path.starts_with("/user/") && path.ends_with("/videos")) ||
           path.starts_with("/api/v1/video-channels/");
}

void RegisterChannelFeeds(httplib::Server& server, const Catalog& catalog) {
    // Each route's lambda holds a copy of this pointer, which keeps the object alive after this
    // function returns. The catalogue itself is only pointed to.
    auto channels = std::make_shared<Channels>();
    channels->catalog = &catalog;
    channels->start = std::time(nullptr);
    // Gathers each channel once, at its first video. The resulting order decides which channel a
    // made-up number stands for, so reordering the catalogue can change the videos of "bench7".
    for (const Video& v : catalog.Videos()) {
        const DemoChannel* c = &ChannelOf(v);
        if (std::find(channels->all.begin(), channels->all.end(), c) == channels->all.end())
            channels->all.push_back(c);
    }
    server.Get("/feeds/videos.xml",
               [channels](const auto& req, auto& res) { YoutubeFeed(*channels, req, res); });
    // The group takes exactly one path segment that is not empty; the handler reads it as
    // req.matches[1].
    server.Get(R"(/user/([^/]+)/videos)",
               [channels](const auto& req, auto& res) { DailymotionVideos(*channels, req, res); });
    server.Get(R"(/api/v1/video-channels/([^/]+)/videos)",
               [channels](const auto& req, auto& res) { PeerTubeVideos(*channels, req, res); });
}

}  // namespace pelorin::demo
