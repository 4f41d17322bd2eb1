/*
 * Builds the addresses of YouTube Data API requests and reads the JSON that comes back; sending
 * them is left to the caller. A page of results takes two requests: the search yields ids and the
 * token of the next page, then the videos request turns those ids into full details. An answer of
 * the wrong shape gives nullopt, whereas a missing field just stays empty or zero. Failed requests
 * go through ReadErrorAnswer, which picks out a bad key and a used-up quota.
 */
#include "search/YoutubeApi.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "search/ApiFields.h"
#include "search/ApiLimits.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

using Json = nlohmann::json;

// Counted in code points, the most that is kept of the service's own error message.
constexpr std::size_t kMessageChars = 200;
constexpr std::string_view kSection = "YOUTUBEAPI";
// Ten years (with their leap days): no video runs longer, and below it the
// sum of a duration's parts cannot wrap.
constexpr std::uint64_t kLongestSeconds = 3653ULL * 86400;

// The service writes this count as a string, but a JSON number is accepted too. A count that is
// missing, negative, malformed or too large becomes 0.
std::int64_t ViewCount(const Json& statistics) {
    const Json& count = JsonMember(statistics, "viewCount");
    if (count.is_number_unsigned()) {
        const auto value = count.get<std::uint64_t>();
        // Without this test, a value above INT64_MAX would turn negative in the cast.
        return value > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(value);
    }
    // The library also reports unsigned numbers as integers, so the unsigned test has to come
    // first.
    if (count.is_number_integer()) return std::max<std::int64_t>(0, count.get<std::int64_t>());
    if (!count.is_string()) return 0;
    const std::string text = count.get<std::string>();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole string must be the number: "1234" gives 1234, while "12a" stops early and gives 0.
    // An overflow sets the error, and a leading minus, which from_chars accepts, is caught by the
    // last test.
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : 0;
}

}  // namespace

// The struct's initial host, embed and watch are passed in as fallbacks and then overwritten with
// what was read.
YoutubeApiSettings YoutubeApiSettings::Read(const IniFile& settings) {
    YoutubeApiSettings api;
    api.key = std::string(TrimControls(settings.ReadOrStoreDefault(kSection, "Key", "")));
    api.host = ReadApiHost(settings, kSection, api.host);
    api.pages = ReadApiPages(settings, kSection);
    api.embed = ReadAddressStart(settings, kSection, "Embed", api.embed);
    api.watch = ReadAddressStart(settings, kSection, "Watch", api.watch);
    return api;
}

// Reads the embed start alone, so a player can have it without touching the key. A fresh settings
// object supplies the same fallback as in Read.
std::string YoutubeApiSettings::ReadEmbed(const IniFile& settings) {
    return PeekAddressStart(settings, kSection, "Embed", YoutubeApiSettings().embed);
}

std::string SearchAddress(const YoutubeApiSettings& api, std::string_view text,
                          std::string_view pageToken) {
    // The search box holds code page 1254 and the API expects UTF-8, so the conversion comes
    // before the query is built.
    const std::string q = codec::Utf8FromCp1254(TrimControls(text));
    std::string address = api.host + "/youtube/v3/search" +
                          ApiQuery({{"part", "snippet"},
                                    {"type", "video"},
                                    {"maxResults", "50"},
                                    {"q", q},
                                    {"key", api.key}});
    // An empty token means the first page, which is asked for without the parameter.
    if (!pageToken.empty()) address += "&pageToken=" + PercentEncodeComponent(pageToken);
    return address;
}

// Asks for the least a search can return, one id for a fixed word, through the same endpoint as a
// real search, so a key refused there is refused here too.
std::string KeyCheckAddress(const YoutubeApiSettings& api) {
    return api.host + "/youtube/v3/search" +
           ApiQuery({{"part", "id"},
                     {"type", "video"},
                     {"maxResults", "1"},
                     {"q", "video"},
                     {"key", api.key}});
}

std::string VideosAddress(const YoutubeApiSettings& api, const std::vector<std::string>& ids) {
    std::string joined;
    // The comma goes before every id but the first, so "a" and "b" become "a,b". The 50 ids a
    // search page can hold fit in one request.
    for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
    return api.host + "/youtube/v3/videos" +
           ApiQuery({{"part", "snippet,contentDetails,statistics"},
                     {"id", joined},
                     {"maxResults", "50"},
                     {"key", api.key}});
}

// Turns an ISO 8601 duration into clock text by way of seconds: "P1DT2H3M4S" is 86400 + 7200 + 180
// + 4 = 93784. Anything malformed gives an empty string, which differs from a valid zero such as
// "P0D".
std::string DurationText(std::string_view iso) {
    // The shortest valid form, such as "P1D", has three characters.
    if (!iso.starts_with('P') || iso.size() < 3) return {};
    // Each unit at most once and in this order, as the format writes them;
    // years and months have no fixed length.
    constexpr std::string_view kDateUnits = "WD", kTimeUnits = "HMS";
    // In the order W, D, H, M, S, so a time unit's index is its place in kTimeUnits plus 2.
    constexpr std::uint64_t kScales[] = {7 * 86400, 86400, 3600, 60, 1};
    std::uint64_t seconds = 0;
    bool inTime = false, any = false;
    std::size_t nextUnit = 0;  // index into kScales of the first unit still allowed
    std::size_t at = 1;
    while (at < iso.size()) {
        if (iso[at] == 'T') {
            if (inTime) return {};
            inTime = true;
            nextUnit = std::max(nextUnit, kDateUnits.size());
            ++at;
            // A T with nothing after it, as in "P1DT", is not a duration.
            if (at == iso.size()) return {};
            continue;
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(iso.data() + at, iso.data() + iso.size(), value);
        // A number needs at least one digit and a unit letter after it, so "PT4" fails here.
        if (error != std::errc() || end == iso.data() + at || end == iso.data() + iso.size()) {
            return {};
        }
        // Tested before the multiplication: at most 315619200 times the 604800 seconds of a week
        // stays far below the 64-bit limit.
        if (value > kLongestSeconds) return {};
        at = static_cast<std::size_t>(end - iso.data());
        const std::string_view units = inTime ? kTimeUnits : kDateUnits;
        const std::size_t found = units.find(iso[at++]);
        if (found == std::string_view::npos) return {};
        // This offset tells the two meanings of M apart: in "PT1M" it is index 1 + 2 = 3, a
        // minute, while "P1M" has already failed because the date units hold no M.
        const std::size_t unit = found + (inTime ? kDateUnits.size() : 0);
        if (unit < nextUnit) return {};  // repeated, or out of order
        nextUnit = unit + 1;
        seconds += value * kScales[unit];
        if (seconds > kLongestSeconds) return {};
        any = true;
    }
    if (!any) return {};
    return ClockText(seconds);
}

std::optional<SearchAnswer> ReadSearchAnswer(std::string_view json) {
    const Json answer = ParseApiJson(json, {"items", "id", "videoId", "nextPageToken"});
    const Json& items = JsonMember(answer, "items");
    // An empty items array is still a valid answer and gives an empty list, not nullopt.
    if (!answer.is_object() || !items.is_array()) return std::nullopt;
    SearchAnswer read;
    for (const Json& item : items) {
        if (!AddPageId(read.ids, JsonText(JsonMember(item, "id"), "videoId"))) break;
    }
    // Empty when there is no further page. The caller must stop then, because SearchAddress would
    // take an empty token as a request for page one again.
    read.nextPageToken = JsonText(answer, "nextPageToken");
    return read;
}

std::optional<std::vector<LiveVideo>> ReadVideosAnswer(std::string_view json) {
    const Json answer =
        ParseApiJson(json, {"items", "id", "snippet", "title", "description", "tags", "thumbnails",
                            "default", "medium", "url", "contentDetails", "duration", "statistics",
                            "viewCount", "channelTitle", "channelId", "publishedAt"});
    const Json& items = JsonMember(answer, "items");
    if (!answer.is_object() || !items.is_array()) return std::nullopt;
    std::vector<LiveVideo> videos;
    for (const Json& item : items) {
        LiveVideo video;
        video.id = JsonText(item, "id");
        // An entry without an id can be neither played nor linked, so it is dropped; other gaps
        // leave the entry in place with empty fields.
        if (video.id.empty()) continue;
        const Json& snippet = JsonMember(item, "snippet");
        video.title = JsonText(snippet, "title");
        video.description =
            FirstCodePoints(JsonText(snippet, "description"), ApiLimits::kDescriptionChars);
        video.tags = JsonJoined(JsonMember(snippet, "tags"));
        const Json& thumbnails = JsonMember(snippet, "thumbnails");
        video.thumbnail = JsonText(JsonMember(thumbnails, "default"), "url");
        video.largeThumbnail = JsonText(JsonMember(thumbnails, "medium"), "url");
        // Kept in the service's ISO form; DurationText is not applied here.
        video.duration = JsonText(JsonMember(item, "contentDetails"), "duration");
        video.views = ViewCount(JsonMember(item, "statistics"));
        video.channel = JsonText(snippet, "channelTitle");
        video.channelId = JsonText(snippet, "channelId");
        video.published = JsonText(snippet, "publishedAt");
        videos.push_back(std::move(video));
    }
    return videos;
}

ApiError ReadErrorAnswer(long status, std::string_view json) {
    ApiError read;
    // The HTTP status stands unless the body carries an integer code of its own, so an unhelpful
    // body still leaves a usable error.
    read.code = status;
    const Json answer = ParseApiJson(json, {"error", "code", "message", "errors", "reason"});
    const Json& error = JsonMember(answer, "error");
    const Json& code = JsonMember(error, "code");
    if (code.is_number_integer()) read.code = code.get<long>();
    read.message = FirstCodePoints(JsonText(error, "message"), kMessageChars);
    std::string reason;
    const Json& errors = JsonMember(error, "errors");
    // The first entry alone decides the reason.
    if (errors.is_array() && !errors.empty()) reason = JsonText(errors[0], "reason");
    // Some refusals of a key come as a plain 400 with another reason, hence the look at the
    // message, lowered so that "API key" matches. An error that fits neither case keeps the kind
    // ApiError starts with.
    if (reason == "keyInvalid" ||
        (status == 400 && LowerAscii(read.message).find("api key") != std::string::npos)) {
        read.kind = ApiError::Kind::KeyInvalid;
    } else if (reason == "quotaExceeded") {
        read.kind = ApiError::Kind::QuotaExceeded;
    }
    return read;
}

}  // namespace pelorin
