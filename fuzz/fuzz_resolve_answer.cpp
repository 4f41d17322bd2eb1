// The reading of the download tool's JSON answer for the player, on
// arbitrary bytes, as a video and as sound only: nothing may crash, and
// what is read keeps to its rules: only http and https stream and subtitle
// addresses with no blank or control byte; headers sorted by name, at most
// 64, each name a token and each value without a line break; subtitles
// sorted by language, one each, at most 300; a title of at most 1000 code
// points; a duration never negative; and a sound-only answer never a video.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "library/ResolveAnswer.h"
#include "settings/Text.h"

namespace {

using namespace pelorin;
using fuzz::Require;

void RequireAddress(const std::string& url) {
    // The scheme in any letter case, as addresses allow.
    Require(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"));
    Require(std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    }));
}

void RequireStream(const std::optional<MediaStream>& stream) {
    if (!stream) return;
    RequireAddress(stream->url);
    Require(stream->headers.size() <= 64);
    Require(std::is_sorted(stream->headers.begin(), stream->headers.end()));
    for (const auto& [name, value] : stream->headers) {
        Require(!name.empty() && name.find_first_of(" :\r\n") == std::string::npos);
        Require(value.find_first_of("\r\n") == std::string::npos);
    }
}

void RequireMedia(const ResolveOutcome& outcome, bool soundOnly) {
    if (!outcome.media) return;
    const ResolvedMedia& media = *outcome.media;
    Require(media.video || media.audio);
    Require(!soundOnly || !media.video);
    RequireStream(media.video);
    RequireStream(media.audio);
    Require(fuzz::CodePoints(media.title) <= 1000);
    Require(!media.durationSeconds || *media.durationSeconds >= 0);
    Require(media.subtitles.size() <= 300);
    for (std::size_t i = 0; i < media.subtitles.size(); ++i) {
        RequireAddress(media.subtitles[i].second);
        Require(i == 0 || media.subtitles[i - 1].first < media.subtitles[i].first);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const bool soundOnly : {false, true}) {
        RequireMedia(ParseResolveAnswer(input, soundOnly, true), soundOnly);
    }
    return 0;
}
