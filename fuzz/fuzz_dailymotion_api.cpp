// The Dailymotion source's reading of the service's answers, on arbitrary
// bytes: the search page and the error answer. Nothing may crash, and what
// is read keeps to the limits every API source shares: a page gives at most
// 50 distinct, non-empty ids, a description at most 5,000 code points, an
// answer nested deeper than 64 levels nothing; a duration reads as m:ss or
// h:mm:ss of at most ten years, or not at all; views are never negative; an
// error's message keeps to its 200 characters.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/ApiLimits.h"
#include "search/Dailymotion.h"

namespace {

using namespace pelorin;
using fuzz::CodePoints;
using fuzz::Require;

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
            fuzz::RequireClockText(video.duration, 87600);
        }
    }
    Require(CodePoints(ReadDailymotionError(input)) <= 200);
    return 0;
}
