/*
 * Asks the download tool for a video's streams and reads what it answers.
 * StreamRequestFromSettings gathers the request, ResolveArguments turns it into an argument
 * vector, and ParseResolveAnswer makes a ResolvedMedia or an error kind from the JSON text. The
 * answer passes through limits on size, depth, titles, headers and subtitle languages, and its
 * addresses through StreamAddress, before anything is kept. ResolveErrorText puts an error into
 * words for the user.
 */
#include "library/ResolveAnswer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "library/DownloadTool.h"
#include "search/ApiFields.h"
#include "search/ApiLimits.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/RemoteAddress.h"
#include "settings/SettingsTable.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

using nlohmann::json;

constexpr std::string_view kPlayerSection = "PLAYER";

// The members of an answer (and of the entries of a list) that are read.
constexpr std::string_view kAnswerMembers[] = {
    "title",  "duration", "url",    "http_headers", "requested_formats",
    "vcodec", "acodec",   "height", "subtitles",    "automatic_captions",
    "entries"};

// What is kept of an answer at most: a title longer than any site allows,
// more languages than any video has, more headers than a request needs.
constexpr std::size_t kTitleChars = 1000;
// Counts the site's own subtitles and the automatic ones together, since both go into one list.
constexpr std::size_t kSubtitleLanguages = 300;
constexpr std::size_t kHeaders = 64;

// The subtitle forms the player reads, best first.
constexpr std::string_view kSubtitleForms[] = {"vtt", "srt", "ass", "ssa"};

bool StreamAddress(const std::string& url) {
    return url.find(' ') == std::string::npos && IsWebAddress(url);
}

// "none" is the tool's word for a missing track, while an empty codec only means that it was not
// told. Without a codec, a height of 720 means a picture; without a height too, only acodec "none"
// rules one out.
bool HasPicture(const json& format) {
    const std::string vcodec = JsonText(format, "vcodec");
    if (vcodec == "none") return false;
    // An answer that names no codec at all tells a picture by its height.
    if (vcodec.empty())
        return JsonMember(format, "height").is_number() || JsonText(format, "acodec") != "none";
    return true;
}

// An acodec that is not told counts as sound; only an outright "none" does not.
bool HasSound(const json& format) { return JsonText(format, "acodec") != "none"; }

// A header name is a token, and a value holds no control byte: a line
// break would start a header of the tool's answer's own making.
bool HeaderAllowed(const std::string& name, const std::string& value) {
    if (name.empty() || name.size() > 256 || value.size() > 8192) return false;
    const bool tokenName = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
    const bool plainValue = std::none_of(value.begin(), value.end(), [](char c) {
        // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
        // there, fall below 0x20 and get the value refused.
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
    });
    return tokenName && plainValue;
}

// The string members of an http_headers object that make proper headers,
// sorted by name.
HttpHeaders Headers(const json& object) {
    HttpHeaders headers;
    if (!object.is_object()) return headers;
    for (const auto& [name, value] : object.items()) {
        // Only accepted headers count towards the limit; members that were refused use up no
        // place.
        if (headers.size() == kHeaders) break;
        if (value.is_string() && HeaderAllowed(name, value.get_ref<const std::string&>()))
            headers.emplace_back(name, value.get<std::string>());
    }
    std::sort(headers.begin(), headers.end());
    return headers;
}

// The stream of `format`, with its own headers or else the answer's.
std::optional<MediaStream> Stream(const json& format, const json& answer) {
    const std::string url = JsonText(format, "url");
    if (!StreamAddress(url)) return std::nullopt;
    // The two sets are not merged: a format with an http_headers object of its own, even an empty
    // one, gets nothing from the answer's.
    const json& own = JsonMember(format, "http_headers");
    return MediaStream{url, Headers(own.is_object() ? own : JsonMember(answer, "http_headers"))};
}

// The address of one language's subtitle list: the best form the player
// reads, else one whose form is not named; none of a list of other forms
// only (a site's own JSON or XML, or a chat replay).
std::optional<std::string> SubtitleAddress(const json& list) {
    if (!list.is_array()) return std::nullopt;
    // Ranks run from 0 for "vtt" to 3 for "ssa", with 4 for an entry that names no form; starting
    // at 5 lets any of these win.
    std::size_t bestRank = std::size(kSubtitleForms) + 1;
    std::optional<std::string> best;
    for (const json& entry : list) {
        const std::string url = JsonText(entry, "url");
        if (!StreamAddress(url)) continue;
        const std::string ext = LowerAscii(JsonText(entry, "ext"));
        // An unknown form gets the current best rank and so never passes the strict comparison
        // below. For "json3", "srt", "vtt" in this order, the first is skipped, "srt" is taken
        // with 1 and "vtt" replaces it with 0. Among equals the earlier entry stays.
        std::size_t rank = ext.empty() ? std::size(kSubtitleForms) : bestRank;
        for (std::size_t form = 0; form < std::size(kSubtitleForms); ++form) {
            if (ext == kSubtitleForms[form]) rank = form;
        }
        if (rank < bestRank) {
            bestRank = rank;
            best = url;
        }
    }
    return best;
}

// Adds to what `out` already holds, and a language that is there keeps its address. The order of
// the calls therefore decides which list wins.
void AddSubtitles(const json& languages, std::vector<std::pair<std::string, std::string>>& out) {
    if (!languages.is_object()) return;
    for (const auto& item : languages.items()) {
        const std::string& language = item.key();
        if (out.size() == kSubtitleLanguages) return;
        if (language.empty() || language.size() > 64) continue;
        // A structured binding is named through a reference of its own: clang
        // takes no binding into a lambda.
        const std::string& name = language;
        const bool taken = std::any_of(out.begin(), out.end(),
                                       [&](const auto& entry) { return entry.first == name; });
        if (taken) continue;
        // A language without a usable address takes no place, so a later call can still supply it.
        if (auto url = SubtitleAddress(item.value())) out.emplace_back(language, *url);
    }
}

// The video of an answer: the answer itself, or the first entry of a list
// that names no stream of its own.
const json& VideoOf(const json& answer) {
    if (JsonMember(answer, "url").is_string() || JsonMember(answer, "requested_formats").is_array())
        return answer;
    const json& entries = JsonMember(answer, "entries");
    if (entries.is_array() && !entries.empty() && entries.front().is_object())
        return entries.front();
    return answer;
}

// Fills the slots of `media` from either shape of answer: a requested_formats list, as when
// picture and sound come as separate streams, or a single stream described by the video itself.
// Both slots stay empty when no address is usable, which the caller has to check.
void TakeStreams(const json& video, bool soundOnly, ResolvedMedia& media) {
    const json& requested = JsonMember(video, "requested_formats");
    if (requested.is_array() && !requested.empty()) {
        for (const json& format : requested) {
            auto stream = Stream(format, video);
            if (!stream) continue;
            // A sound-only request sends every format towards the audio slot, where HasSound then
            // drops those with a picture alone.
            const bool picture = !soundOnly && HasPicture(format);
            auto& slot = picture ? media.video : media.audio;
            // The first fit keeps the slot. A format with vcodec "none" and a sound codec goes to
            // audio; one with "none" for both goes nowhere.
            if (!slot && (picture || HasSound(format))) slot = std::move(stream);
        }
        // A list that is not empty settles the matter: the video's own url is not tried even if no
        // entry was usable.
        return;
    }
    auto stream = Stream(video, video);
    if (!stream) return;
    // For a sound-only request a stream with a picture goes to audio too, since "ba/b" may have
    // fallen back to a combined file.
    if (soundOnly || !HasPicture(video)) {
        media.audio = std::move(stream);
    } else {
        media.video = std::move(stream);
    }
}

}  // namespace

// Compares text, not numbers: "720" matches, while "720p" or "0720" gives the default of 1080.
int ReadStreamQuality(const IniFile& settings) {
    const std::string value(TrimControls(settings.Lookup(kPlayerSection, "Quality")));
    for (const int quality : kStreamQualities) {
        if (value == std::to_string(quality)) return quality;
    }
    return kDefaultStreamQuality;
}

bool ReadAutomaticCaptions(const IniFile& settings) {
    return PeekNumber(settings, SettingRow(kPlayerSection, "AutomaticCaptions")) == 1;
}

// soundOnly keeps its default of false; a caller who wants sound alone sets it afterwards.
StreamRequest StreamRequestFromSettings(const IniFile& settings, const Environment& environment,
                                        std::string watch) {
    StreamRequest request;
    request.tool = FindDownloadTool(settings, EnvironmentValue(environment, "PATH"));
    request.watch = std::move(watch);
    request.quality = ReadStreamQuality(settings);
    request.automaticCaptions = ReadAutomaticCaptions(settings);
    request.environment = environment;
    return request;
}

// For 720 this gives "bv*[height<=720]+ba/b[height<=720]/b": the best picture up to 720 lines with
// the best sound, else the best combined file up to 720. The last "b" has no limit, so a video
// offered only in larger sizes still plays.
std::string StreamFormat(int quality, bool soundOnly) {
    if (soundOnly) return "ba/b";
    const std::string q = std::to_string(quality);
    return "bv*[height<=" + q + "]+ba/b[height<=" + q + "]/b";
}

// The user's own tool configuration is ignored because it could change the format or the output
// that ParseResolveAnswer relies on. -J prints one JSON document and downloads nothing, and "--"
// keeps the address from being read as an option.
std::optional<std::vector<std::string>> ResolveArguments(const StreamRequest& request) {
    if (!WatchAddressAllowed(request.watch)) return std::nullopt;
    return std::vector<std::string>{request.tool,
                                    "--ignore-config",
                                    "--no-playlist",
                                    "--no-warnings",
                                    "-J",
                                    "-f",
                                    StreamFormat(request.quality, request.soundOnly),
                                    "--",
                                    codec::Utf8FromCp1254(request.watch)};
}

// On every early return `media` is unset and error.kind says why; on success error.kind keeps its
// default and means nothing, so callers test `media` first.
ResolveOutcome ParseResolveAnswer(std::string_view text, bool soundOnly, bool automaticCaptions) {
    ResolveOutcome outcome;
    if (text.size() > kResolveAnswerLimit) {
        outcome.error.kind = ResolveError::Kind::kBadAnswer;
        return outcome;
    }
    // Has to come before the parse, so that no deeply nested tree is ever built.
    if (!JsonDepthWithin(text, ApiLimits::kJsonDepth)) {
        outcome.error.kind = ResolveError::Kind::kBadAnswer;
        return outcome;
    }
    // Of the answer's own members only those read are kept: the list of
    // every format, the pictures and the rest can be most of a long answer.
    const json::parser_callback_t kept = [](int depth, json::parse_event_t event, json& key) {
        // Depth 1 is where the keys of the outermost object are met. The members of a list's
        // entries lie deeper and are kept whole, as are those of the formats and subtitle lists.
        // Refusing a key drops its value with it.
        if (event != json::parse_event_t::key || depth != 1) return true;
        const std::string& name = key.get_ref<const std::string&>();
        return std::find(std::begin(kAnswerMembers), std::end(kAnswerMembers), name) !=
               std::end(kAnswerMembers);
    };
    json answer;
    try {
        answer = json::parse(text, kept);
    } catch (const json::exception&) {
        outcome.error.kind = ResolveError::Kind::kBadAnswer;
        return outcome;
    }
    // Valid JSON can still be a bare number, a text or null, which has no members to read.
    if (!answer.is_object()) {
        outcome.error.kind = ResolveError::Kind::kBadAnswer;
        return outcome;
    }
    const json& video = VideoOf(answer);
    ResolvedMedia media;
    media.title = JsonText(video, "title");
    // An entry of a list without a title of its own takes the title of the list.
    if (media.title.empty()) media.title = JsonText(answer, "title");
    media.title = FirstCodePoints(media.title, kTitleChars);
    const json& duration = JsonMember(video, "duration");
    // The range is checked before rounding so that the result fits a long: 212.6 becomes 213,
    // while a negative or huge value leaves the duration unset.
    if (duration.is_number() && duration.get<double>() >= 0 && duration.get<double>() < 1e9)
        media.durationSeconds = std::lround(duration.get<double>());
    TakeStreams(video, soundOnly, media);
    if (!media.video && !media.audio) {
        outcome.error.kind = ResolveError::Kind::kNothingPlayable;
        return outcome;
    }
    // The site's own subtitles go first, so that an automatic one fills in only a language they
    // lack.
    AddSubtitles(JsonMember(video, "subtitles"), media.subtitles);
    if (automaticCaptions) AddSubtitles(JsonMember(video, "automatic_captions"), media.subtitles);
    // Each language occurs once, so sorting the pairs sorts by language alone.
    std::sort(media.subtitles.begin(), media.subtitles.end());
    outcome.media = std::move(media);
    return outcome;
}

// The parts joined here must share code page 1254: codec::T brings the Turkish literals to it, the
// English ones are plain ASCII, and toolLine already comes in it.
std::string ResolveErrorText(const ResolveError& error, std::string_view tool, bool english) {
    using Kind = ResolveError::Kind;
    const std::string name = tool.empty() ? std::string(kDefaultTool) : std::string(tool);
    // Carries its own colon, so that a failure without a tool line ends cleanly, with no colon
    // left hanging.
    const std::string line = error.toolLine.empty() ? std::string() : ": " + error.toolLine;
    // There is no default case, which lets a compiler warn when a new kind is not handled; the
    // empty text at the end serves a value outside the enum.
    switch (error.kind) {
        case Kind::kBadAddress:
            return english
                       ? "This address cannot be played: only http and https addresses are."
                       : codec::T(
                             "Bu adres oynatılamaz: yalnızca http ve https adresleri oynatılır.");
        case Kind::kToolMissing:
            return english ? "The download tool " + name +
                                 " was not found. Install it (apt install yt-dlp) or name it in "
                                 "[DOWNLOAD] Tool."
                           : codec::T("İndirme aracı ") + name +
                                 codec::T(
                                     " bulunamadı. Kurun (apt install yt-dlp) ya da [DOWNLOAD] "
                                     "Tool ayarında yerini yazın.");
        case Kind::kToolFailed:
            return english ? "The download tool failed" + line
                           : codec::T("İndirme aracı başarısız oldu") + line;
        case Kind::kToolTooOld:
            return english
                       ? "The download tool (version " + error.version +
                             ") is too old for this site" + line +
                             ". Get a newer one from its project page and name it in [DOWNLOAD] "
                             "Tool."
                       : codec::T("İndirme aracı (sürüm ") + error.version +
                             codec::T(") bu site için çok eski") + line +
                             codec::T(
                                 ". Proje sayfasından yenisini alın ve [DOWNLOAD] Tool "
                                 "ayarında yerini yazın.");
        case Kind::kBadAnswer:
            return english ? "The download tool gave an answer that cannot be read."
                           : codec::T("İndirme aracının yanıtı okunamadı.");
        case Kind::kNothingPlayable:
            return english ? "The download tool found nothing playable on this page."
                           : codec::T("İndirme aracı bu sayfada oynatılacak bir şey bulamadı.");
    }
    return {};
}

}  // namespace pelorin
