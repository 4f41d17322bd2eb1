#pragma once
// Fetching the followed channels' latest videos: where each source lists a
// channel's videos, how its answer reads, and the refresh that fetches many
// channels through one transfer driver, a few at a time, on the calling
// thread (a thread of its own in the window program).
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/db/LibraryStores.h"
#include "library/feeds/FeedDocuments.h"

namespace pelorin {

class IniFile;

struct FeedSettings {
    // [YOUTUBEAPI] Feed: the public feed's address before the channel id;
    // when missing, the demo server's for a YouTube source on the demo
    // server (a loopback Host), else YouTube's.
    std::string youtubeFeed = "https://www.youtube.com/feeds/videos.xml?channel_id=";
    std::string youtubeWatch = "https://www.youtube.com/watch?v=";
    std::string dailymotionHost = "https://api.dailymotion.com";
    std::string dailymotionWatch = "https://www.dailymotion.com/video/";
    // [LIBRARY] RefreshMinutes: 0 for never (but at start and on "Yenile").
    int refreshMinutes = 60;
    std::chrono::milliseconds timeLimit{30000};  // of one channel's request

    static FeedSettings Read(const IniFile& settings);
};

// Whether a source's channels can be followed (it lists a channel's videos).
bool FollowsChannels(std::string_view source);

// Where `channel` of `source` lists its videos, or why it cannot be asked
// (an id that is no id of that source). The id never leaves its place in
// the address: it is percent-encoded, and a PeerTube host must be a host
// name or address (with a port), https unless it is a loopback host.
struct FeedRequest {
    std::string address;
    std::string origin;  // PeerTube: "https://host"
    bool ok = false;
};
FeedRequest FeedAddress(const FeedSettings& settings, std::string_view source,
                        std::string_view channel);

// The texts of a channel's failures, UTF-8, in the interface's language.
struct FeedTexts {
    std::string status = "Kanal listesi hatası";      // + " N"
    std::string unreachable = "Kanala ulaşılamadı:";  // + the reason
    std::string unreadable = "Kanalın yanıtı anlaşılamadı.";
    std::string badId = "Kanal kimliği geçersiz.";
};

struct FeedOutcome {
    Channel channel;
    std::optional<FeedPage> page;  // none when it failed
    std::string error;             // UTF-8, when it failed
};

class FeedRefresh {
  public:
    static constexpr int kAtOnce = 4;

    FeedRefresh(FeedSettings settings, FeedTexts texts, int atOnce = kAtOnce);

    // Fetches every channel, at most `atOnce` at a time, and gives each
    // outcome to `done` as it comes (on this thread), in no fixed order.
    // False when `stop` ended it early (the channels not yet done give no
    // outcome).
    bool Run(const std::vector<Channel>& channels, const std::function<void(FeedOutcome&)>& done,
             const std::atomic<bool>* stop = nullptr);

  private:
    FeedSettings settings_;
    FeedTexts texts_;
    int atOnce_;
};

}  // namespace pelorin
