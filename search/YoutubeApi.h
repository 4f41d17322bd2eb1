#pragma once
// The live YouTube source's side of the YouTube Data API v3: its settings,
// the addresses of its two requests, and the reading of their answers (JSON)
// into rows and errors. No transfer happens here; every answer is outside
// input, read with a JSON library and checked field by field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/ApiHost.h"

namespace pelorin {

class IniFile;

inline constexpr std::string_view kLiveSource = "YoutubeLive";

// Section YOUTUBEAPI of the settings file.
struct YoutubeApiSettings {
    std::string key;                                  // Key; a secret
    std::string host = "https://www.googleapis.com";  // Host: scheme and host, optional port
    int pages = 2;                                    // Pages (its range: the settings' table)
    std::string embed = "https://www.youtube-nocookie.com/embed/";  // Embed
    std::string watch = "https://www.youtube.com/watch?v=";         // Watch

    // Missing or unusable values read as their defaults; a Host that is not
    // https (http only for a loopback host) counts as missing.
    static YoutubeApiSettings Read(const IniFile& settings);
    // Embed alone, as Read gives it, without writing anything back: a
    // player or a link needs no settings written.
    static std::string ReadEmbed(const IniFile& settings);
};

// The two requests' addresses; `text` is code page 1254 and is sent as UTF-8.
std::string SearchAddress(const YoutubeApiSettings& api, std::string_view text,
                          std::string_view pageToken);
// A search of one result, asking for nothing but its id: what a check of
// the key costs least.
std::string KeyCheckAddress(const YoutubeApiSettings& api);
std::string VideosAddress(const YoutubeApiSettings& api, const std::vector<std::string>& ids);

// An ISO 8601 duration as m:ss below an hour and h:mm:ss from an hour up;
// empty for P0D, for a text that is not a duration (one with a unit
// repeated or out of order, say) and for one longer than ten years.
std::string DurationText(std::string_view iso);

struct SearchAnswer {
    // The first ApiLimits::kIdsPerPage distinct id.videoId of the items, in
    // order; the items after them are not read.
    std::vector<std::string> ids;
    std::string nextPageToken;  // empty on the last page
};
// Nothing when the answer is not the expected JSON (or nests deeper than
// ApiLimits::kJsonDepth).
std::optional<SearchAnswer> ReadSearchAnswer(std::string_view json);

// One video as the videos answer gives it; texts in UTF-8, the description
// cut to its first ApiLimits::kDescriptionChars code points.
struct LiveVideo {
    std::string id, title, description, tags, duration, thumbnail;
    // A larger picture (for screens of two device pixels a pixel); empty
    // when the service names none.
    std::string largeThumbnail;
    std::int64_t views = 0;
    // The watch address, the channel's name and id, and when the video was
    // published, as the answer wrote it.
    std::string watch, channel, channelId, published;
};
// Nothing when the answer is not the expected JSON (or nests deeper than
// ApiLimits::kJsonDepth).
std::optional<std::vector<LiveVideo>> ReadVideosAnswer(std::string_view json);

// What an answer other than 200 means.
struct ApiError {
    enum class Kind { KeyInvalid, QuotaExceeded, Other } kind = Kind::Other;
    long code = 0;
    std::string message;  // the answer's own message, UTF-8, at most 200 characters
};
ApiError ReadErrorAnswer(long status, std::string_view json);

}  // namespace pelorin
