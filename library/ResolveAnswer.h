#pragma once
// What the download tool tells of one video page when asked for its streams
// instead of a file: the argument vector that asks it, and the reading of
// its JSON answer. The answer is outside input like any page: it is bounded,
// and only http and https stream addresses are taken from it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/ProcessSpawn.h"

namespace pelorin {

class IniFile;

// The largest answer read; a longer one counts as no answer.
inline constexpr std::size_t kResolveAnswerLimit = 16 * 1024 * 1024;

// The heights [PLAYER] Quality may name, and the one taken for any other
// value.
inline constexpr int kStreamQualities[] = {360, 480, 720, 1080, 1440, 2160};
inline constexpr int kDefaultStreamQuality = 1080;

struct StreamRequest {
    std::string tool;   // absolute path (FindDownloadTool); empty: the tool is missing
    std::string watch;  // the video's watch address, code page 1254; http or https only
    int quality = kDefaultStreamQuality;  // the highest picture wanted, in lines
    bool soundOnly = false;
    bool automaticCaptions = false;  // also the site's machine-made subtitles
    Environment environment;         // the tool's: the one the program started with
};

// One stream the player opens, with the headers to fetch it with (sorted by
// name). Text as the tool gave it: UTF-8.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
struct MediaStream {
    std::string url;  // http or https
    HttpHeaders headers;
    bool operator==(const MediaStream&) const = default;
};

struct ResolvedMedia {
    std::string title;  // UTF-8: it goes to the screen or the terminal as it came
    std::optional<long> durationSeconds;
    // `video` alone: a stream with picture and sound. `audio` alone: sound
    // only (always so for a sound-only request). Both: the player takes the
    // audio as an extra sound file.
    std::optional<MediaStream> video, audio;
    // (language code, address), one per language, sorted by language.
    std::vector<std::pair<std::string, std::string>> subtitles;
};

// Why no streams came. `toolLine` is the tool's last "ERROR:" line as plain
// program text (code page 1254), `version` the tool's own version text.
struct ResolveError {
    enum class Kind {
        kBadAddress,       // the watch address is not http or https; nothing ran
        kToolMissing,      // no tool at the path the settings name, or it cannot start
        kToolFailed,       // the tool ended without success (toolLine, when it said why)
        kToolTooOld,       // it failed and is older than sites allow (toolLine, version)
        kBadAnswer,        // its answer was not JSON, or larger than kResolveAnswerLimit
        kNothingPlayable,  // the answer named no http or https stream
    };
    Kind kind = Kind::kToolFailed;
    std::string toolLine;
    std::string version;
};

// The outcome of one resolving: `media` when it worked, else `error`.
struct ResolveOutcome {
    std::optional<ResolvedMedia> media;
    ResolveError error;
};

// The height [PLAYER] Quality names (one of kStreamQualities; any other
// value reads as the default), and whether [PLAYER] AutomaticCaptions reads
// as 1 by the settings table's rule for numbers. Nothing is written back.
int ReadStreamQuality(const IniFile& settings);
bool ReadAutomaticCaptions(const IniFile& settings);

// A request for `watch` with the tool, quality and captions the settings
// give; the tool is looked up on the PATH of `environment`.
StreamRequest StreamRequestFromSettings(const IniFile& settings, const Environment& environment,
                                        std::string watch);

// The tool's format choice: "bv*[height<=Q]+ba/b[height<=Q]/b", or "ba/b"
// for sound only.
std::string StreamFormat(int quality, bool soundOnly);

// TOOL --ignore-config --no-playlist --no-warnings -J -f FORMAT -- WATCH
// (the address in UTF-8); nothing when the address is not allowed.
std::optional<std::vector<std::string>> ResolveArguments(const StreamRequest& request);

// Reads the tool's answer. `soundOnly` puts the one stream of an answer in
// `audio`. Errors: kBadAnswer, kNothingPlayable.
ResolveOutcome ParseResolveAnswer(std::string_view json, bool soundOnly, bool automaticCaptions);

// The text that tells the user why (code page 1254), in Turkish or, when
// `english`, in English; `tool` is the tool as the settings name it (code
// page 1254; empty: the default).
std::string ResolveErrorText(const ResolveError& error, std::string_view tool, bool english);

}  // namespace pelorin
