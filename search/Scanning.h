#pragma once
// Marker scanning over the page buffer. Positions are 1-based, 0 is "not found".
#include <string>
#include <string_view>

#include "search/PageLines.h"

namespace pelorin {

// 0-based position of the first `marker` in `text` at or after `from`, or
// npos; as string_view::find, only faster on markup.
size_t FindMarker(std::string_view text, std::string_view marker, size_t from = 0);

// 1-based position of the first `marker` in `text`, 0 when absent.
long Pos(std::string_view text, std::string_view marker);

// At most `count` characters from 1-based `start`; start < 1 counts as 1, a
// start past the end or a count < 1 gives the empty text.
std::string Cut(std::string_view text, long start, long count);
// The same stretch, without a copy.
std::string_view CutView(std::string_view text, long start, long count);

// First line index at or after `start` holding `marker`; see the table of
// results in the docs: a miss gives the last line, a start past the end start-1.
int Bul(const PageLines& lines, int start, std::string_view marker);

// Position of `marker` in the page text at or after `start`, or 0.
long Bul2(const PageLines& lines, long start, std::string_view marker);

// Turns UTF-8 Turkish letters into code page 1254 and strips "amp;", bold tags
// and "&#39;", in a fixed order of seventeen replacements; then, for a text
// that may hold UTF-8 (`utf8`), every other well-formed UTF-8 sequence
// becomes its code page byte, or '?'. A text known to be code page bytes
// (its page named its charset) is spared that pass: there a capital and the
// punctuation after it ("\xDE\x92", "Ş’") would read as one UTF-8 letter.
std::string MetinDuzenle(std::string text);
void MetinDuzenleInPlace(std::string& text);
// The same, for a stretch of a page: the stretch itself when tidying leaves
// it as it is (most descriptions), else its tidied form written into `into`,
// whose storage can serve stretch after stretch.
std::string_view MetinDuzenleView(std::string_view text, std::string& into, bool utf8 = true);

// Texts of the links on one line, each followed by ",".
std::string TabCoz(std::string_view line);

}  // namespace pelorin
