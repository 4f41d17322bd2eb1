/*
 * Turns the settings and a list of followed channels into feed requests, and runs these through
 * one transfer driver on the calling thread. FeedSettings::Read settles the addresses, and
 * FeedAddress builds a channel's request or refuses it. FeedRefresh::Run reports the refused
 * channels first, then starts transfers up to the limit. Each transfer that ends is matched to its
 * job, its body goes to the reader for its source, the outcome goes to the callback, and the queue
 * is asked for more work.
 */
#include "library/feeds/FeedRefresh.h"

#include <deque>
#include <memory>

#include "search/ApiFields.h"
#include "search/ApiHost.h"
#include "search/Dailymotion.h"
#include "search/PeerTube.h"
#include "search/YoutubeApi.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "settings/Text.h"
#include "settings/transfer/TransferDriver.h"

namespace pelorin {
namespace {

// A channel id of YouTube: UC and 22 letters, digits, '-' or '_'; of
// Dailymotion: letters, digits, '-', '_' and '.'.
bool IdBytes(std::string_view id, std::string_view extra) {
    if (id.empty() || id.size() > 100) return false;
    // Compares plain ASCII ranges, not the locale's letters, so a byte of a UTF-8 letter such as
    // "é" is refused unless `extra` lists it.
    for (const char c : id) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && extra.find(c) == std::string_view::npos) return false;
    }
    return true;
}

// host, host:port, or [v6]:port, nothing else (no user, path or query).
bool HostBytes(std::string_view host) {
    if (host.empty() || host.size() > 255) return false;
    for (const char c : host) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && std::string_view(".-:[]").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Cuts the port off: "localhost:9000" gives "localhost" and "[::1]:9000" gives "[::1]", brackets
// kept. The bracket case comes first because the colons inside a v6 address would otherwise end it
// early. Without a port, find gives npos and the whole text stays.
std::string HostOnly(std::string_view host) {
    if (host.starts_with("[")) {
        const std::size_t end = host.find(']');
        return std::string(host.substr(0, end == std::string_view::npos ? host.size() : end + 1));
    }
    return std::string(host.substr(0, host.find(':')));
}

}  // namespace

FeedSettings FeedSettings::Read(const IniFile& settings) {
    FeedSettings s;
    // Without a Feed of its own, a YouTube source on the demo server (a
    // loopback Host) reads the demo's feeds, any other YouTube's.
    const std::string apiHost = YoutubeApiSettings::Read(settings).host;
    const std::size_t hostStart = apiHost.find("://");
    const std::string hostPort =
        hostStart == std::string::npos ? std::string() : apiHost.substr(hostStart + 3);
    if (apiHost.starts_with("http://") && IsLoopbackHost(HostOnly(hostPort)))
        s.youtubeFeed = apiHost + "/feeds/videos.xml?channel_id=";
    // The address chosen so far goes in as the fallback, so this must come after the loopback
    // choice; the other way round, the demo address would replace a Feed the user has set.
    s.youtubeFeed = PeekAddressStart(settings, "YOUTUBEAPI", "Feed", s.youtubeFeed);
    s.youtubeWatch = PeekAddressStart(settings, "YOUTUBEAPI", "Watch", s.youtubeWatch);
    const DailymotionSettings dm = DailymotionSettings::Read(settings);
    s.dailymotionHost = dm.host;
    s.dailymotionWatch = dm.watch;
    s.refreshMinutes =
        static_cast<int>(PeekNumber(settings, SettingRow("LIBRARY", "RefreshMinutes")));
    return s;
}

bool FollowsChannels(std::string_view source) {
    return source == kLiveSource || source == kDailymotionSource || source == kPeerTubeSource;
}

// Each refusal returns the request as it was made, with empty texts and `ok` false; `ok` turns
// true only at the end, after a branch has built the whole address. Run relies on this to report a
// bad id without starting a transfer.
FeedRequest FeedAddress(const FeedSettings& settings, std::string_view source,
                        std::string_view channel) {
    FeedRequest request;
    if (source == kLiveSource) {
        if (!IdBytes(channel, "-_")) return request;
        request.address = settings.youtubeFeed + PercentEncodeComponent(channel);
    } else if (source == kDailymotionSource) {
        if (!IdBytes(channel, "-_.")) return request;
        request.address = settings.dailymotionHost + "/user/" + PercentEncodeComponent(channel) +
                          "/videos" +
                          ApiQuery({{"fields",
                                     "id,title,description,duration,views_total,thumbnail_120_url,"
                                     "tags,owner.id,owner.screenname,created_time"},
                                    {"sort", "recent"},
                                    {"limit", "50"}});
    } else if (source == kPeerTubeSource) {
        const std::size_t at = channel.rfind('@');
        if (at == std::string_view::npos || at == 0) return request;
        const std::string_view name = channel.substr(0, at), host = channel.substr(at + 1);
        if (!IdBytes(name, "-_.") || !HostBytes(host)) return request;
        // Kept apart from the address because ReadPeerTubeVideos needs it again once the answer is
        // there.
        request.origin =
            (IsLoopbackHost(HostOnly(host)) ? "http://" : "https://") + std::string(host);
        request.address = request.origin + "/api/v1/video-channels/" +
                          PercentEncodeComponent(name) + "/videos?sort=-publishedAt&count=50";
    } else {
        return request;
    }
    request.ok = true;
    return request;
}

// The limit is raised to at least 1: with 0, startNext would start nothing and Run would return
// true with the channels unreported.
FeedRefresh::FeedRefresh(FeedSettings settings, FeedTexts texts, int atOnce)
    : settings_(std::move(settings)), texts_(std::move(texts)), atOnce_(std::max(atOnce, 1)) {}

bool FeedRefresh::Run(const std::vector<Channel>& channels,
                      const std::function<void(FeedOutcome&)>& done,
                      const std::atomic<bool>* stop) {
    struct Job {
        Channel channel;
        FeedRequest request;
        std::unique_ptr<Transfer> transfer;
    };
    std::deque<Job> waiting;
    for (const Channel& channel : channels) {
        Job job{channel, FeedAddress(settings_, channel.source, channel.channel), nullptr};
        if (!job.request.ok) {
            FeedOutcome outcome{channel, std::nullopt, texts_.badId};
            done(outcome);
            continue;
        }
        waiting.push_back(std::move(job));
    }
    if (waiting.empty()) return true;

    // Declared before `running`, so when Run returns early the transfers are destroyed while the
    // driver still exists.
    TransferDriver driver;
    std::vector<std::unique_ptr<Job>> running;
    // Connecting may take 10 seconds at most, and never longer than the whole request: a time
    // limit of 30 seconds gives 10, one of 4 seconds gives 4.
    const CurlSetup setup{.userAgent = "Pelorin/2.0",
                          .timeLimit = settings_.timeLimit,
                          .connectLimit = std::min<std::chrono::milliseconds>(
                              settings_.timeLimit, std::chrono::seconds(10)),
                          .maxRedirects = 3};
    const auto fail = [&](Job& job, std::string error) {
        FeedOutcome outcome{job.channel, std::nullopt, std::move(error)};
        done(outcome);
    };
    const auto startNext = [&] {
        // A job that cannot start is reported and dropped, and the loop goes on to the next one,
        // so a failed start does not hold a place.
        while (static_cast<int>(driver.Running()) < atOnce_ && !waiting.empty()) {
            auto job = std::make_unique<Job>(std::move(waiting.front()));
            waiting.pop_front();
            // The driver gets a reference to the transfer, and `ended` finds the job by its
            // address. On the heap, that address stays the same when the job moves into `running`.
            job->transfer = std::make_unique<Transfer>(setup, FeedLimits::kBodyBytes);
            job->transfer->SetAddress(job->request.address);
            if (!job->transfer->Valid() || !driver.Start(*job->transfer)) {
                fail(*job, texts_.unreachable + " no transfer handle");
                continue;
            }
            running.push_back(std::move(job));
        }
    };
    const auto ended = [&](Transfer& transfer) {
        // The job is taken out of `running` but held here until the lambda returns, so `transfer`,
        // which it owns, stays valid throughout.
        std::unique_ptr<Job> job;
        for (auto it = running.begin(); it != running.end(); ++it) {
            if ((*it)->transfer.get() == &transfer) {
                job = std::move(*it);
                running.erase(it);
                break;
            }
        }
        if (!job) return;
        const CURLcode code = transfer.Result();
        // Tested before the curl result, so a body over the size limit is reported as unreadable
        // whatever code the transfer ended with.
        if (transfer.TooLarge()) {
            fail(*job, texts_.unreadable);
        } else if (code != CURLE_OK) {
            fail(*job, texts_.unreachable + " " + curl_easy_strerror(code));
        } else if (transfer.Status() != 200) {
            // With the default texts, a missing channel reads "Kanal listesi hatası 404".
            fail(*job, texts_.status + " " + std::to_string(transfer.Status()));
        } else {
            const std::string body = transfer.TakeBody();
            std::optional<FeedPage> page;
            const std::string& source = job->channel.source;
            if (source == kLiveSource) {
                page = ReadYoutubeFeed(body, settings_.youtubeWatch);
            } else if (source == kDailymotionSource) {
                page = ReadDailymotionVideos(body, settings_.dailymotionWatch);
            } else {
                // Only PeerTube is left here: FeedAddress refuses unknown sources, so they never
                // enter the queue.
                page = ReadPeerTubeVideos(body, job->request.origin);
            }
            if (!page) {
                fail(*job, texts_.unreadable);
            } else {
                FeedOutcome outcome{job->channel, std::move(page), {}};
                done(outcome);
            }
        }
        // Channels beyond the first batch are started only from here, so every path above,
        // failures included, must reach this line.
        startNext();
    };
    startNext();
    // Empty when no job could be started; each has already had its failure outcome, so the run
    // counts as complete.
    if (running.empty()) return true;
    return driver.Run({.pump = nullptr, .stop = stop}, ended);
}

}  // namespace pelorin
