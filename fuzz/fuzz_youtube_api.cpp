// The live source's reading of the API's answers, on arbitrary bytes: the
// search, videos and error answers and the duration text. Nothing may
// crash; a duration reads as m:ss or h:mm:ss or not at all, and an error's
// message keeps to its 200 characters.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/YoutubeApi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    using fuzz::Require;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto search = ReadSearchAnswer(input)) {
        for (const std::string& id : search->ids) Require(!id.empty());
    }
    if (const auto videos = ReadVideosAnswer(input)) {
        for (const LiveVideo& video : *videos) {
            Require(!video.id.empty());
            Require(video.views >= 0);
        }
    }
    const ApiError error = ReadErrorAnswer(400, input);
    Require(error.message.size() <= 200 * 4);
    const std::string duration = DurationText(input);
    if (!duration.empty()) {
        const std::size_t colons =
            static_cast<std::size_t>(std::count(duration.begin(), duration.end(), ':'));
        Require(colons == 1 || colons == 2);
        Require(duration.find_first_not_of("0123456789:") == std::string::npos);
        Require(duration.substr(duration.size() - 3, 1) == ":");
    }
    return 0;
}
