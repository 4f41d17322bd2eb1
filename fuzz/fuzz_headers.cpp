// The loader's header handling on arbitrary header blocks: the input is cut
// into lines after each LF, as libcurl hands them over, and every line goes
// through the header rule; what follows the empty line that no status line
// follows is the body. The
// Content-Type kept must come from the last answer's own lines, carry no
// blank or control byte below 0x20 at its ends, and the capture must take the body as
// the capture rule says.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "settings/net/PageCapture.h"
#include "settings/text/Text.h"

namespace {

bool IsEdgeByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    using fuzz::Require;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string contentType;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line =
            end == std::string_view::npos ? input : input.substr(0, end + 1);
        input.remove_prefix(line.size());
        TakeHeaderLine(line, contentType);
        if (line.starts_with("HTTP/")) Require(contentType.empty());
        if (StartsWithNoCase(line, "content-type:")) {
            Require(contentType.size() + 13 <= line.size());
            Require(line.find(contentType) != std::string_view::npos);
        }
        if (!contentType.empty()) {
            Require(!IsEdgeByte(contentType.front()) && !IsEdgeByte(contentType.back()));
        }
        // An empty line ends an answer's headers: the next answer's status
        // line follows (after a redirect), or the body.
        if ((line == "\r\n" || line == "\n") && !input.starts_with("HTTP/")) break;
    }
    const std::string document = CaptureDocument(contentType, input);
    if (!DeclaresUtf8(contentType, input)) Require(document == input);
    return 0;
}
