// The Dailymotion source's reading of the service's answers, on arbitrary
// bytes: the search page and the error answer. Nothing may crash, and what
// is read keeps to the limits every API source shares: a page gives at most
// 50 distinct, non-empty ids, a description at most 5,000 code points, an
// answer nested deeper than 64 levels nothing; a duration reads as m:ss or
// h:mm:ss of at most ten years, or not at all; views are never negative; an
// error's message keeps to its 200 characters.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/ApiLimits.h"
#include "search/Dailymotion.h"
#include "settings/Codec.h"

namespace {

using namespace pelorin;
using fuzz::Require;

std::size_t CodePoints(const std::string& utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++count) {
        at += std::max<std::size_t>(1, codec::ReadUtf8(utf8, at).length);
    }
    return count;
}

void CheckDuration(const std::string& duration) {
    if (duration.empty()) return;
    const std::size_t colons =
        static_cast<std::size_t>(std::count(duration.begin(), duration.end(), ':'));
    Require(colons == 1 || colons == 2);
    Require(duration.find_first_not_of("0123456789:") == std::string::npos);
    Require(duration.substr(duration.size() - 3, 1) == ":");
    Require(colons == 1 || std::stoull(duration.substr(0, duration.find(':'))) <= 87600);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto page = ReadDailymotionAnswer(input)) {
        Require(JsonDepthWithin(input, ApiLimits::kJsonDepth));
        Require(page->videos.size() <= ApiLimits::kIdsPerPage);
        std::set<std::string> ids;
        for (const LiveVideo& video : page->videos) {
            Require(!video.id.empty());
            Require(ids.insert(video.id).second);
            Require(video.views >= 0);
            Require(CodePoints(video.description) <= ApiLimits::kDescriptionChars);
            CheckDuration(video.duration);
        }
    }
    Require(CodePoints(ReadDailymotionError(input)) <= 200);
    return 0;
}
