/*
 * Tests the text helpers with tables of inputs and expected results: letter case, trimming,
 * percent-encoding, HTML escaping and reading a whole file. The inputs dwell on the edges, such as
 * bytes above 0x7F, NULs, empty texts and the characters next to the letters in ASCII. The helpers
 * work on bytes, not on characters of an encoding, and the expected values depend on that.
 */
#include "settings/Text.h"

#include <gtest/gtest.h>

#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

// Code page 1254 letters above 0x7F (Ç, ı, İ) keep their case: only ASCII
// letters change.
TEST(Text, LetterCaseIsAsciiOnly) {
    // The characters @ [ ` { stand directly before and after A-Z and a-z, so a range that is one
    // too wide would change one of them.
    EXPECT_EQ(LowerAscii("Content-TYPE: \xC7\xFD\xDD @[`{"), "content-type: \xC7\xFD\xDD @[`{");
    EXPECT_EQ(UpperAscii("video_1 \xE7\xFD\xFD @[`{"), "VIDEO_1 \xE7\xFD\xFD @[`{");
    // The second text is the one looked for in the first. In "flv" against ".flv" it is the longer
    // one, which has to give false and not read outside the text.
    const struct {
        std::string_view text, other;
        bool equal, starts, ends;
    } cases[] = {
        {"LANGUAGE", "language", true, true, true},
        {"Klip.FLV", ".flv", false, false, true},
        {"<META charset", "<meta", false, true, false},
        {"\xC7", "\xE7", false, false, false},  // Ç and ç
        {"@", "`", false, false, false},        // one bit apart, not letters
        {"flv", ".flv", false, false, false},
        {"", "", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.other));
        EXPECT_EQ(EqualsNoCase(c.text, c.other), c.equal);
        EXPECT_EQ(StartsWithNoCase(c.text, c.other), c.starts);
        EXPECT_EQ(EndsWithNoCase(c.text, c.other), c.ends);
    }
}

TEST(Text, TrimTakesOnlyItsBytesFromTheEnds) {
    // The texts with a NUL give their length, since a view made from a plain literal would end at
    // the first NUL.
    const struct {
        std::string_view text, controls, blanks;  // TrimControls, TrimAnyOf(" \t")
    } cases[] = {
        {" \t a b \r\n", "a b", "a b \r\n"},
        {std::string_view("\0\x01x\x1F\x20", 5), "x", std::string_view("\0\x01x\x1F", 4)},
        {"\xA0x\xFF", "\xA0x\xFF", "\xA0x\xFF"},  // non-breaking space is no blank here
        {" \t ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimControls(c.text), c.controls) << c.text;
        EXPECT_EQ(TrimAnyOf(c.text, " \t"), c.blanks) << c.text;
    }
}

TEST(Text, PercentEncodingFollowsTheCallersRule) {
    const struct {
        std::string_view bytes, component, digitsOnly;
    } cases[] = {
        {"aZ09-_.~", "aZ09-_.~", "aZ%30%39-_.~"},
        {"a b&c=d#e%f+g/h?i", "a%20b%26c%3Dd%23e%25f%2Bg%2Fh%3Fi", "a b&c=d#e%f+g/h?i"},
        {std::string_view("\xC5\x9F\x00\x7F\xFF", 5), "%C5%9F%00%7F%FF",
         std::string_view("\xC5\x9F\x00\x7F\xFF", 5)},
        {"", "", ""},
    };
    // The rule names the bytes to encode, not those to keep: with it "aZ09" becomes "aZ%30%39" and
    // the rest stays, even a space or a percent sign.
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncodeComponent(c.bytes), c.component) << c.bytes;
        EXPECT_EQ(PercentEncode(c.bytes, digit), c.digitsOnly) << c.bytes;
    }
}

TEST(Text, HtmlEscapeWithAndWithoutTheApostrophe) {
    const std::string_view text = "<a href=\"x?a=1&b='2'\">\xFE</a>";
    EXPECT_EQ(HtmlEscape(text), "&lt;a href=&quot;x?a=1&amp;b=&#39;2&#39;&quot;&gt;\xFE&lt;/a&gt;");
    EXPECT_EQ(HtmlEscapeKeepingApostrophe(text),
              "&lt;a href=&quot;x?a=1&amp;b='2'&quot;&gt;\xFE&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape("&amp;"), "&amp;amp;");  // escapes again, never skips an entity
}

// Larger than one read, every byte value, NULs included.
TEST(Text, ReadWholeFileTakesEveryByte) {
    test::TempFolder folder;
    std::string bytes;
    // 7 and 256 share no factor, so each run of 256 steps goes through every byte value once.
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
    test::WriteFileBytes(folder / "big", bytes);
    test::WriteFileBytes(folder / "empty", "");
    EXPECT_EQ(*ReadWholeFile(folder / "big"), bytes);
    EXPECT_EQ(*ReadWholeFile(folder / "empty"), "");
    // An empty file and a failed read are told apart by the error text, which is empty only for
    // the first.
    EXPECT_EQ(ReadWholeFile(folder / "empty").Error(), "");

    const struct {
        std::string name, error;
    } failures[] = {
        {"missing", "No such file or directory"},
        {"", "Is a directory"},  // opens, but cannot be read
    };
    for (const auto& f : failures) {
        // Joining an empty name gives the folder itself, which is how the second case comes to
        // read a directory.
        const Result<std::string> read = ReadWholeFile(folder / f.name);
        EXPECT_FALSE(read) << f.name;
        EXPECT_EQ(read.Error(), f.error) << f.name;
    }
}

}  // namespace
}  // namespace pelorin
