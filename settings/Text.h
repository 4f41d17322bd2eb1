#pragma once
// Small text helpers every part of the program shares. Letter case here is
// ASCII only: the code page 1254 letters above 0x7F are left as they are.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "settings/Result.h"

namespace pelorin {

char LowerAscii(char c);
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// `text` without blanks and control characters (every byte up to ' ') at
// either end.
std::string_view TrimControls(std::string_view text);
// `text` without any of the bytes in `chars` at either end.
std::string_view TrimAnyOf(std::string_view text, std::string_view chars);

// Every byte for which `encode` is true as "%" and two upper-case hex digits;
// every other byte as it is.
std::string PercentEncode(std::string_view bytes, bool (*encode)(unsigned char));
// Every byte but A-Z a-z 0-9 "-" "_" "." "~" encoded: a value that must reach
// the other side whole whatever it holds.
std::string PercentEncodeComponent(std::string_view bytes);

// A byte and the text that stands for it.
using ByteForm = std::pair<char, std::string_view>;

// `text` with every byte that `forms` lists replaced by its form; the first
// row for a byte counts.
std::string ReplaceBytes(std::string_view text, std::span<const ByteForm> forms);

// "&", "<", ">", '"' and "'" as entities.
std::string HtmlEscape(std::string_view text);

// `c` as text meant for a person or a terminal shows it: a control byte
// (below 0x20, or 0x7F) as \xHH with two upper-case hex digits, any other
// byte as it is.
void AppendShown(std::string& out, char c);
std::string EscapeControlBytes(std::string_view text);

// Outside text as a message may quote it: at most `limit` bytes of it
// ("..." after a cut), with control bytes (below 0x20, and 0x7F) written as
// \xHH, so that a quote can neither run on for pages nor carry a control
// sequence to wherever the message is shown.
std::string QuotedForMessage(std::string_view text, std::size_t limit);
// The same, but "'" stays as it is.
std::string HtmlEscapeKeepingApostrophe(std::string_view text);

// Reads from `fd` up to its end, appending to `data`. False, with errno set,
// when a read fails; what was read before stays in `data`.
bool ReadAllFrom(int fd, std::string& data);

// The whole content of `file`, bytes as they are; the system's reason when
// the file cannot be opened or read.
Result<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace pelorin
