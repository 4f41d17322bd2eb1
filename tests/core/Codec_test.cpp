#include "settings/text/Codec.h"

#include <gtest/gtest.h>

namespace pelorin::codec {
namespace {

struct Letter {
    unsigned char byte;
    const char* utf8;
};

// The twelve Turkish letters outside ASCII, with their code page 1254 bytes.
constexpr Letter kTurkish[] = {
    {0xE7, "ç"}, {0xC7, "Ç"}, {0xF0, "ğ"}, {0xD0, "Ğ"}, {0xFD, "ı"}, {0xDD, "İ"},
    {0xF6, "ö"}, {0xD6, "Ö"}, {0xFE, "ş"}, {0xDE, "Ş"}, {0xFC, "ü"}, {0xDC, "Ü"},
};

TEST(Codec, TurkishLettersBothWays) {
    for (const auto& [byte, utf8] : kTurkish) {
        const std::string cp(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8FromCp1254(cp), utf8) << int(byte);
        EXPECT_EQ(Cp1254FromUtf8(utf8), cp) << utf8;
        EXPECT_EQ(Cp1254FromUtf16(Utf16FromCp1254(cp)), cp) << int(byte);
    }
    EXPECT_EQ(T("Köpek çay"),
              "K\xF6pek \xE7"
              "ay");
}

TEST(Codec, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Cp1254FromUtf8(Utf8FromCp1254(all)), all);
    EXPECT_EQ(Cp1254FromUtf16(Utf16FromCp1254(all)), all);
}

TEST(Codec, UndefinedBytesBecomeControlsOfTheSameValue) {
    for (const unsigned char b : {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}) {
        EXPECT_EQ(CodePointOf(b), char32_t{b});
        const std::string cp(1, static_cast<char>(b));
        EXPECT_EQ(Utf8FromCp1254(cp), std::string({char(0xC2), char(b)}));
        EXPECT_EQ(Cp1254FromUtf8(Utf8FromCp1254(cp)), cp);
    }
    EXPECT_EQ(CodePointOf(0x80), U'\u20AC');
}

TEST(Codec, UnmappableAndMalformedBecomeQuestionMark) {
    const struct {
        const char* utf8;
        const char* cp;
    } cases[] = {
        {"日本", "??"},
        {"a\xC3", "a?"},    // cut sequence
        {"\xC0\xAF", "?"},  // overlong
        {"\xFF"
         "b",
         "?b"},
        {"€ ş", "\x80 \xFE"},  // these do map
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1254FromUtf8(c.utf8), c.cp) << c.utf8;
    EXPECT_EQ(Cp1254FromUtf16(u"\u0416\U0001F600"), "??");
}

// How far a sequence reaches and whether it counts: the demo server reads an
// invalid one as one code page byte, the conversion turns what it took into
// one '?'.
TEST(Codec, ReadUtf8TellsLengthAndValidity) {
    const struct {
        std::string_view text;
        char32_t codePoint;
        std::size_t length;
        bool valid;
    } cases[] = {
        {"a", U'a', 1, true},
        {"\xC5\x9F!", U'\u015F', 2, true},
        {"\xE2\x82\xAC", U'\u20AC', 3, true},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"\xEF\xBF\xBD", U'\uFFFD', 3, true},  // a real replacement character
        {"\x80", 0, 1, false},                 // continuation byte first
        {"\xFE", 0, 1, false},
        {"\xC3", 0, 1, false},              // cut at the end
        {"\xE2\x82", 0, 2, false},          // cut at the end
        {"\xE2(\xAC", 0, 1, false},         // broken after the lead byte
        {"\xF0\x9F\x98(", 0, 3, false},     // broken after three bytes
        {"\xC0\xAF", 0, 2, false},          // overlong "/"
        {"\xE0\x80\xAF", 0, 3, false},      // overlong "/"
        {"\xED\xA0\x80", 0, 3, false},      // surrogate
        {"\xF4\x90\x80\x80", 0, 4, false},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        const Utf8Char got = ReadUtf8(c.text, 0);
        EXPECT_EQ(got.valid, c.valid) << c.text;
        EXPECT_EQ(got.length, c.length) << c.text;
        if (c.valid) {
            EXPECT_EQ(got.codePoint, c.codePoint) << c.text;
        }
    }
}

TEST(Codec, AppendUtf8WritesEachLength) {
    std::string out;
    for (const char32_t c : {U'a', U'\u015F', U'\u20AC', U'\U0001F600'}) AppendUtf8(out, c);
    EXPECT_EQ(out, "a\xC5\x9F\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace pelorin::codec
