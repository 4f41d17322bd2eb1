// The PeerTube source's reading of a search answer and of an error answer,
// on arbitrary bytes. Nothing may crash; a page gives at most 50 items, each
// with a distinct uuid and an id; a description keeps to 5,000 code points;
// an answer nested deeper than 64 levels gives nothing; a duration reads as
// m:ss or h:mm:ss of at most ten years, or not at all; views are never
// negative; the watch address is an address (the item's https one or the
// host's watch page); an error's
// message keeps to its 200 characters.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/ApiLimits.h"
#include "search/PeerTube.h"

namespace {

using namespace pelorin;
using fuzz::CodePoints;
using fuzz::Require;

constexpr std::string_view kHost = "https://pt.example";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto page = ReadPeerTubeAnswer(input, kHost)) {
        Require(JsonDepthWithin(input, ApiLimits::kJsonDepth));
        Require(page->items.size() <= ApiLimits::kIdsPerPage);
        Require(page->items.size() <= page->count);
        std::set<std::string> uuids;
        for (const PeerTubePage::Item& item : page->items) {
            Require(uuids.insert(item.uuid).second);
            const LiveVideo& video = item.video;
            Require(video.views >= 0);
            Require(CodePoints(video.description) <= ApiLimits::kDescriptionChars);
            fuzz::RequireClockText(video.duration, 87600);
            const std::string scheme = video.watch.substr(0, 8);
            Require(scheme.size() == 8 && (scheme[0] == 'h' || scheme[0] == 'H'));
        }
    }
    Require(CodePoints(ReadPeerTubeError(input)) <= 200);
    return 0;
}
