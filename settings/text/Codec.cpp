/*
 * Converts text between code page 1254, UTF-8 and UTF-16. The string functions walk their input
 * one character at a time and go through CodePointOf for decoding and ByteOf for encoding. Because
 * ByteOf's table is built from CodePointOf, every byte survives a round trip, the undefined ones
 * included. Characters the code page lacks, and malformed input, come out as '?'.
 */
#include "settings/text/Codec.h"

#include <array>

namespace pelorin::codec {
namespace {

// 0x80..0x9F; zero marks the undefined bytes, which pass as C1 controls.
// clang-format off
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};
// clang-format on

// Bytes 0xA0..0xFF are Latin-1 apart from the six Turkish letters.
char32_t Turkish(unsigned char b) {
    switch (b) {
        case 0xD0:
            return 0x011E;  // Ğ
        case 0xDD:
            return 0x0130;  // İ
        case 0xDE:
            return 0x015E;  // Ş
        case 0xF0:
            return 0x011F;  // ğ
        case 0xFD:
            return 0x0131;  // ı
        case 0xFE:
            return 0x015F;  // ş
        default:
            return b;
    }
}

}  // namespace

// Reads the character at `at`, which must lie inside the text. The lead byte gives the number of
// further bytes, and each of those adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. The length is
// at least 1 even on failure, so a caller that steps by it always moves on.
Utf8Char ReadUtf8(std::string_view text, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        // A stray continuation byte or a lead byte of 0xF8 and above is skipped alone.
        return {0, 1, false};
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (at + k >= text.size()) return {0, k, false};
        const auto b = static_cast<unsigned char>(text[at + k]);
        // The length stops short of the byte that broke the sequence, so that byte is read afresh:
        // E2 82 41 gives one '?' and then 'A'.
        if ((b & 0xC0) != 0x80) return {0, k, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: C0 80 decodes to 0, below 0x80. Such well-shaped but invalid
    // sequences are consumed whole.
    const bool valid = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return {valid ? cp : 0, extra + 1, valid};
}

// Writes the shortest form and checks nothing, so surrogates and values above 0x10FFFF are the
// caller's to keep out. U+011E becomes C4 9E.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t CodePointOf(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xA0) {
        const char16_t mapped = kHigh[byte - 0x80];
        return mapped ? mapped : byte;
    }
    return Turkish(byte);
}

char ByteOf(char32_t cp) {
    static const auto reverse = [] {
        // Only the 0x80..0xFF range needs a lookup; build it once.
        std::array<std::pair<char32_t, unsigned char>, 128> table{};
        for (int b = 0x80; b <= 0xFF; ++b)
            table[b - 0x80] = {CodePointOf(b), static_cast<unsigned char>(b)};
        return table;
    }();
    if (cp < 0x80) return static_cast<char>(cp);
    // Latin-1 letters that the Turkish ones displace are not found here: U+00D0 gives '?', since
    // byte 0xD0 stands for U+011E.
    for (const auto& [point, byte] : reverse) {
        if (point == cp) return static_cast<char>(byte);
    }
    return '?';
}

std::string Utf8FromCp1254(std::string_view text) {
    std::string out;
    // Only a first guess: a byte from 0x80 up takes two or three bytes in UTF-8, and the string
    // grows if needed.
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1254FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // A malformed sequence becomes one '?' and reading goes on where it broke.
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = ReadUtf8(utf8, i);
        out += c.valid ? ByteOf(c.codePoint) : '?';
        i += c.length;
    }
    return out;
}

std::u16string Utf16FromCp1254(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // The highest code point the page maps to is 0x2122, so each byte gives exactly one UTF-16
    // unit and the cast loses nothing.
    for (const char c : text)
        out += static_cast<char16_t>(CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string Cp1254FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, hence one '?' and not two. An unpaired surrogate goes to
            // ByteOf as it is and also becomes '?'.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        }
        out += ByteOf(cp);
    }
    return out;
}

}  // namespace pelorin::codec
