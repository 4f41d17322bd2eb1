// The loader's capture on arbitrary responses: the Content-Type header value
// up to the first LF, then the body. The capture must take an undeclared
// body byte for byte, never grow a declared UTF-8 one, and the code page
// conversion must bring every byte back. The error page must carry no markup
// of its own from the address or reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "settings/net/PageCapture.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    using fuzz::Require;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lf = input.find('\n');
    const std::string_view contentType = input.substr(0, lf);
    const std::string_view body = lf == std::string_view::npos ? "" : input.substr(lf + 1);

    const std::string document = CaptureDocument(contentType, body);
    if (DeclaresUtf8(contentType, body)) {
        Require(document.size() <= body.size());
    } else {
        Require(document == body);
    }
    CharsetOfContentType(contentType);
    CharsetOfMeta(body);

    Require(codec::Cp1254FromUtf8(codec::Utf8FromCp1254(body)) == body);
    Require(codec::Cp1254FromUtf16(codec::Utf16FromCp1254(body)) == body);

    const std::string page = ErrorPage(contentType, body);
    const std::string escaped = HtmlEscape(body);
    Require(escaped.find_first_of("<>\"'") == std::string::npos);
    Require(page.find(escaped) != std::string::npos);
    return 0;
}
