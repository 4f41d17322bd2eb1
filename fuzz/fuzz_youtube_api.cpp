// The live source's reading of the API's answers, on arbitrary bytes: the
// search, videos and error answers, the duration text and the loopback
// rule for the API's host. Nothing may crash, and what is read keeps to the
// limits every API source shares: a page gives at most 50 distinct ids, a
// description at most 5,000 code points, an answer nested deeper than 64
// levels nothing; a duration reads as m:ss or h:mm:ss of at most ten years,
// or not at all; an error's message keeps to its 200 characters.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/ApiHost.h"
#include "search/ApiLimits.h"
#include "search/YoutubeApi.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace {

using namespace pelorin;
using fuzz::CodePoints;
using fuzz::Require;

void CheckAnswers(std::string_view input) {
    const bool shallow = JsonDepthWithin(input, ApiLimits::kJsonDepth);
    if (const auto search = ReadSearchAnswer(input)) {
        Require(shallow);
        Require(search->ids.size() <= ApiLimits::kIdsPerPage);
        const std::set<std::string> distinct(search->ids.begin(), search->ids.end());
        Require(distinct.size() == search->ids.size());
        for (const std::string& id : search->ids) Require(!id.empty());
    }
    if (const auto videos = ReadVideosAnswer(input)) {
        Require(shallow);
        for (const LiveVideo& video : *videos) {
            Require(!video.id.empty());
            Require(video.views >= 0);
            Require(CodePoints(video.description) <= ApiLimits::kDescriptionChars);
        }
    }
    const ApiError error = ReadErrorAnswer(400, input);
    Require(error.message.size() <= 200 * 4);
}

void CheckDuration(std::string_view input) {
    fuzz::RequireClockText(DurationText(input), 3653 * 24);
}

// A loopback host is one of its exact forms: written back from its
// numbers, an address reads the same.
void CheckLoopback(std::string_view input) {
    if (!IsLoopbackHost(input) || input == "[::1]" || EqualsNoCase(input, "localhost")) return;
    std::string written;
    std::size_t from = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = input.find('.', from);
        const std::string number(input.substr(from, dot - from));
        Require(!number.empty() && number.size() <= 3 &&
                number.find_first_not_of("0123456789") == std::string::npos);
        const unsigned long value = std::stoul(number);
        Require(value <= 255 && (part > 0 || value == 127));
        written += (part ? "." : "") + std::to_string(value);
        from = dot + 1;
    }
    Require(written == input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckAnswers(input);
    CheckDuration(input);
    CheckLoopback(input);
    return 0;
}
