#include "demo/Text.h"

#include <charconv>

#include "settings/text/Codec.h"

namespace pelorin::demo {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const codec::Utf8Char c = codec::ReadUtf8(utf8, i);
        out += c.valid ? c.codePoint : codec::CodePointOf(static_cast<unsigned char>(utf8[i]));
        // An invalid byte advances by one only, so a valid character right after it is still read
        // whole.
        i += c.valid ? c.length : 1;
    }
    return out;
}

std::string Utf8(std::u32string_view codePoints) {
    std::string out;
    for (char32_t c : codePoints) codec::AppendUtf8(out, c);
    return out;
}

char32_t FoldTurkish(char32_t c) {
    if (c == U'I') return U'ı';
    if (c == U'İ') return U'i';
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1: Ç Ö Ü Â ...
    if (c == U'Ğ' || c == U'Ş') return c + 1;
    return c;
}

std::u32string FoldTurkish(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) c = FoldTurkish(c);
    return out;
}

std::string PercentDecode(std::string_view text, bool plusIsBlank) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape that is cut short or not hexadecimal stays as written, as in "100%" or "%4".
        // Decoded bytes are not looked at again: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += (plusIsBlank && text[i] == '+') ? ' ' : text[i];
        }
    }
    return out;
}

std::string Utf8OrCp1254(std::string_view bytes) { return Utf8(CodePoints(bytes)); }

std::string TitleEscape(std::string_view text) {
    static constexpr ByteForm kEntities[] = {{'&', "&amp;"}, {'\'', "&#39;"}};
    return ReplaceBytes(text, kEntities);
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string WithThousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before index 1 and index 4, giving 1,234,567. The test of i prevents a leading comma.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : text) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the hash between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Each step can be undone, so different inputs give different results. Pictures, hues and document
// numbers depend on these constants.
std::uint64_t Mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace pelorin::demo
