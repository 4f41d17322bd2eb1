#include "settings/PageCapture.h"

#include <gtest/gtest.h>

#include "settings/Codec.h"

namespace pelorin {
namespace {

using codec::T;

TEST(PageCapture, DeclaredUtf8IsConvertedAndEverythingElseKeptByteForByte) {
    const std::string utf8 =
        "\xC3\xA7"
        "ay \xE4\xB8\xAD";  // çay and a letter outside 1254
    struct Case {
        const char* contentType;
        std::string head;
        bool converted;
    } cases[] = {
        {"text/html; charset=utf-8", "", true},
        {"text/html; Charset=\"UTF-8\"", "", true},
        {"text/html;charset=utf8", "", true},
        {"text/html", "<META charset=utf-8>", true},
        {"text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
         true},
        {"", "<html><head><meta charset='utf-8'/>", true},
        {"text/html", "", false},
        {"text/html; charset=windows-1254", "", false},
        {"text/html; charset=windows-1254", "<meta charset=utf-8>", false},  // the header wins
        {"text/html", "<p>charset=utf-8</p>", false},                        // not in a <meta>
        {"text/html", std::string(kMetaScanBytes, ' ') + "<meta charset=utf-8>", false},
    };
    for (const auto& c : cases) {
        const std::string body = c.head + utf8;
        const std::string expected = c.converted ? c.head + T("çay ?") : body;
        EXPECT_EQ(CaptureDocument(c.contentType, body), expected) << c.contentType << " " << c.head;
    }
}

TEST(PageCapture, ErrorPageEscapesTheAddressSoNoParserMarkerCanComeFromIt) {
    const std::string page = ErrorPage("http://h/watch?v=<BR\"x\">&<IMG", "Connection refused.");
    EXPECT_NE(page.find("http://h/watch?v=&lt;BR&quot;x&quot;&gt;&amp;&lt;IMG"), std::string::npos);
    EXPECT_NE(page.find("Connection refused."), std::string::npos);
    EXPECT_EQ(page.find("<BR"), std::string::npos);
    EXPECT_EQ(page.find("<IMG"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
