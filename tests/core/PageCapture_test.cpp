/*
 * Pins down how the bytes of a loaded page become document text. CaptureDocument is run over pairs
 * of Content-Type and markup to show when UTF-8 is converted to code page 1254. CharsetOfMeta is
 * compared with PlainCharsetOfMeta, a simpler search for the same answer, on random markup. A last
 * test checks that ErrorPage escapes the address it shows.
 */
#include "settings/net/PageCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "settings/text/Codec.h"

namespace pelorin {
namespace {

using codec::T;

TEST(PageCapture, DeclaredUtf8IsConvertedAndEverythingElseKeptByteForByte) {
    // The second letter takes three bytes in UTF-8 but becomes a single '?', so a converted body
    // ends in "çay ?".
    const std::string utf8 =
        "\xC3\xA7"
        "ay \xE4\xB8\xAD";  // çay and a letter outside 1254
    // In the last row the blanks fill the scanned part exactly: the tag starts at offset
    // kMetaScanBytes, the first byte that no longer counts.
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

// The meta charset of markup built from tag pieces, found the plain way:
// from each '<' in the first kMetaScanBytes, the first "<meta" tag (any
// letter case) that names a charset.
std::string PlainCharsetOfMeta(std::string_view markup) {
    // Cut before searching, so a tag lying across the limit is seen only up to it.
    const std::string head(markup.substr(0, kMetaScanBytes));
    std::string lowered = head;
    // The value is later taken from this copy, so the result is in lower case too.
    for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // After a tag without a charset the search goes on one byte further, so a "<meta" inside an
    // unclosed "<meta" gets its turn.
    for (std::size_t tag = 0; (tag = lowered.find("<meta", tag)) != std::string::npos; ++tag) {
        // Without a '>' find gives npos, the largest value, and min turns that into the end of the
        // text: an unclosed tag runs to the end.
        const std::size_t end = std::min(lowered.find('>', tag), lowered.size());
        const std::string inside = lowered.substr(tag, end - tag);
        const std::size_t at = inside.find("charset=");
        if (at == std::string::npos) continue;
        // 8 is the length of "charset=". One opening quote is skipped, then the value runs to the
        // next delimiter: charset="koi8-r" gives koi8-r.
        std::size_t i = at + 8;
        if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) ++i;
        const std::size_t stop = inside.find_first_of("\"' ;/>", i);
        const std::string value = inside.substr(i, stop == std::string::npos ? stop : stop - i);
        // An empty value does not end the search; a later tag may still name a charset.
        if (!value.empty()) return value;
    }
    return {};
}

TEST(PageCapture, MetaCharsetIsFoundWhereverItStands) {
    // The fixed seed gives the same markup in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Whole tags stand beside fragments that join into tags, split tags or near misses: "<" and
    // "m" side by side, or "<meta" followed directly by "charset=x".
    const std::string pieces[] = {"<meta charset=utf-8>",
                                  "<META CHARSET=\"koi8-r\">",
                                  "<Meta name=x>",
                                  "<m",
                                  "<",
                                  "m",
                                  "<meta",
                                  "charset=x",
                                  "<mx>",
                                  "<DIV class=a>",
                                  std::string(40, 'k'),
                                  ">"};
    for (int round = 0; round < 3000; ++round) {
        std::string markup;
        for (int n = random() % 60; n > 0; --n) markup += pieces[random() % std::size(pieces)];
        // One round in ten puts up to 4199 blanks in front, so that tags also begin deep in the
        // text.
        if (round % 10 == 0) markup = std::string(random() % 4200, ' ') + markup;
        ASSERT_EQ(CharsetOfMeta(markup), PlainCharsetOfMeta(markup)) << markup;
    }
}

TEST(PageCapture, ErrorPageEscapesTheAddressSoNoParserMarkerCanComeFromIt) {
    const std::string page = ErrorPage("http://h/watch?v=<BR\"x\">&<IMG", "Connection refused.");
    EXPECT_NE(page.find("http://h/watch?v=&lt;BR&quot;x&quot;&gt;&amp;&lt;IMG"), std::string::npos);
    EXPECT_NE(page.find("Connection refused."), std::string::npos);
    // The address holds both markers, so finding either would mean it went in raw. The page's own
    // markup must do without these two spellings as well, or the check would fail.
    EXPECT_EQ(page.find("<BR"), std::string::npos);
    EXPECT_EQ(page.find("<IMG"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
