#include "settings/Codec.h"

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

}  // namespace
}  // namespace pelorin::codec
