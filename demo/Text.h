#pragma once
// Text helpers of the demo server beside the program's own (settings/Text.h,
// settings/Codec.h): UTF-8 code points, Turkish case folding,
// percent-decoding, the sites' title escaping and number formatting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/text/Text.h"

namespace pelorin::demo {

std::u32string CodePoints(std::string_view utf8);
std::string Utf8(std::u32string_view codePoints);

// Lower case with Turkish rules (I -> ı, İ -> i), one code point per code point.
char32_t FoldTurkish(char32_t c);
std::u32string FoldTurkish(std::u32string_view text);

// Percent-escapes to bytes; '+' becomes a blank only when asked.
std::string PercentDecode(std::string_view text, bool plusIsBlank);
// Valid UTF-8 stays; any byte that does not start a valid sequence is read
// as a code page 1254 byte, so legacy 8-bit queries still find something.
std::string Utf8OrCp1254(std::string_view bytes);

// Only "&" and "'" as entities, as the sites write titles: the program turns
// exactly these two back.
std::string TitleEscape(std::string_view text);

// A request line in the log cannot move the cursor, colour the terminal or
// start a line of its own.
using pelorin::EscapeControlBytes;

// A whole decimal number that fits an int, nothing before or after it.
std::optional<int> WholeNumber(std::string_view text);

std::string WithThousands(std::int64_t value);
std::uint64_t Fnv1a(std::string_view text);
// Spreads the bits of x over the whole word (splitmix64's finaliser).
std::uint64_t Mix64(std::uint64_t x);

}  // namespace pelorin::demo
