#pragma once
// The one place where text changes encoding. Program text is code page 1254
// bytes in std::string; UTF-8 and UTF-16 exist only at the edges (terminal,
// database, Qt, the browser).
#include <string>
#include <string_view>

namespace pelorin::codec {

// Unicode code point of one code page 1254 byte. The seven bytes that the code
// page leaves undefined map to the C1 control with the same value.
char32_t CodePointOf(unsigned char byte);

// Byte for a code point, or '?' when code page 1254 has none for it.
char ByteOf(char32_t codePoint);

// One UTF-8 sequence as read from a text.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;  // bytes taken: the sequence, or those up to where it broke
    bool valid = false;      // well-formed, shortest form, no surrogate, at most U+10FFFF
};

// The sequence that starts at text[at] (at < text.size()).
Utf8Char ReadUtf8(std::string_view text, std::size_t at);

void AppendUtf8(std::string& out, char32_t codePoint);

std::string Utf8FromCp1254(std::string_view text);
// Malformed UTF-8 and characters outside the code page become '?'.
std::string Cp1254FromUtf8(std::string_view utf8);

std::u16string Utf16FromCp1254(std::string_view text);
std::string Cp1254FromUtf16(std::u16string_view utf16);

// Shorthand for literals written in UTF-8 in the source.
inline std::string T(std::string_view utf8) { return Cp1254FromUtf8(utf8); }

}  // namespace pelorin::codec
