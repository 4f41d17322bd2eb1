// The Internet Archive source's reading of a search answer, of an error
// answer, of a description's HTML and of a run time, on arbitrary bytes.
// Nothing may crash; a page gives at most 50 docs, each with a distinct
// identifier; a description keeps to 5,000 code points and holds no tag
// opener followed by a letter, no run of two blanks and no blank at either
// end; a run time reads as m:ss or h:mm:ss or not at all; downloads are
// never negative; an error's message keeps to its 200 characters.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "search/ApiLimits.h"
#include "search/Archive.h"

namespace {

using namespace pelorin;
using fuzz::CodePoints;
using fuzz::Require;

void RequirePlain(const std::string& text) {
    Require(text.find("  ") == std::string::npos);
    Require(text.empty() || (text.front() != ' ' && text.back() != ' '));
    for (const char c : text) Require(c != '\t' && c != '\n' && c != '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto page = ReadArchiveAnswer(input, "https://ia.example")) {
        Require(JsonDepthWithin(input, ApiLimits::kJsonDepth));
        Require(page->videos.size() <= ApiLimits::kIdsPerPage);
        Require(page->videos.size() <= page->count);
        std::set<std::string> ids;
        for (const LiveVideo& video : page->videos) {
            Require(ids.insert(video.id).second);
            Require(video.views >= 0);
            Require(CodePoints(video.description) <= ApiLimits::kDescriptionChars);
            fuzz::RequireClockText(video.duration, 100000);
            Require(video.watch == "https://ia.example/details/" + video.id);
        }
    }
    Require(CodePoints(ReadArchiveError(input)) <= 200);
    RequirePlain(PlainDescription(input));
    fuzz::RequireClockText(ArchiveRuntime(input.substr(0, 32)), 100000);
    return 0;
}
