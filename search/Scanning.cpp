#include "search/Scanning.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "settings/text/Codec.h"
#include "settings/text/CpuFeatures.h"

namespace pelorin {

namespace {

template <class Word>
Word Load(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Inline and without calls: the markers are short, and calling out of the
// vector loop below would make the compiler put its registers aside on every
// round. Eight or four bytes at a time, the last word overlapping.
inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        for (size_t k = 0; k + 8 < n; k += 8) {
            if (Load<std::uint64_t>(a + k) != Load<std::uint64_t>(b + k)) return false;
        }
        return Load<std::uint64_t>(a + n - 8) == Load<std::uint64_t>(b + n - 8);
    }
    if (n >= 4) {
        return Load<std::uint32_t>(a) == Load<std::uint32_t>(b) &&
               Load<std::uint32_t>(a + n - 4) == Load<std::uint32_t>(b + n - 4);
    }
    for (size_t k = 0; k < n; ++k) {
        if (a[k] != b[k]) return false;
    }
    return true;
}

#if defined(__x86_64__)
// FindMarker's blocks with 32 starts at a time, where the processor has AVX2.
__attribute__((target("avx2"))) size_t FindMarkerAvx2(const char* base, size_t from,
                                                      size_t lastStart, std::string_view marker) {
    const size_t m = marker.size();
    const __m256i first = _mm256_set1_epi8(marker.front());
    const __m256i last = _mm256_set1_epi8(marker.back());
    for (size_t i = from;; i += 32) {
        if (i + 31 > lastStart) {
            if (i > lastStart) return std::string_view::npos;
            i = lastStart - 31;
        }
        const auto* at = reinterpret_cast<const __m256i*>(base + i);
        const auto* end = reinterpret_cast<const __m256i*>(base + i + m - 1);
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), first),
                                              _mm256_cmpeq_epi8(_mm256_loadu_si256(end), last));
        for (auto mask = static_cast<unsigned>(_mm256_movemask_epi8(both)); mask != 0;
             mask &= mask - 1) {
            const size_t start = i + static_cast<size_t>(__builtin_ctz(mask));
            if (SameBytes(base + start + 1, marker.data() + 1, m - 2)) return start;
        }
        if (i + 31 == lastStart) return std::string_view::npos;
    }
}
#endif

}  // namespace

// Markup is full of '<', '"' and '=', so stopping at every match of the
// marker's first byte (as string_view::find does) means many false starts.
// Where the processor has AVX2, this looks at 32 starts at a time and keeps
// only those where both the first and the last byte of the marker match,
// which is rare, then compares the bytes between.
size_t FindMarker(std::string_view text, std::string_view marker, size_t from) {
    constexpr size_t npos = std::string_view::npos;
    const size_t m = marker.size();
    if (from > text.size() || text.size() - from < m) return npos;
    if (m == 0) return from;
    const char* const base = text.data();
    const size_t lastStart = text.size() - m;
#if defined(__x86_64__)
    if (UseVectorForm(VectorForm::Avx2) && m >= 2 && lastStart - from >= 64) {
        return FindMarkerAvx2(base, from, lastStart, marker);
    }
#endif
    if (lastStart - from >= 64) return text.find(marker, from);
    // Few starts: byte by byte, first and last byte before the rest.
    for (size_t i = from; i <= lastStart; ++i) {
        if (base[i] == marker.front() && base[i + m - 1] == marker.back() &&
            SameBytes(base + i + 1, marker.data() + 1, m - (m > 1 ? 2 : 1))) {
            return i;
        }
    }
    return npos;
}

namespace {

bool Contains(std::string_view text, std::string_view marker) {
    return !marker.empty() && FindMarker(text, marker) != std::string_view::npos;
}

// Every replacement of the tidying table is shorter than what it replaces,
// so the text is rewritten in place: the part still to be searched lies
// ahead of the part written, untouched.
//
// Titles are a few dozen bytes: there a byte-by-byte pass costs less than
// the library calls the long form below makes for each hit and each stretch.
constexpr size_t kShortText = 64;

void ReplaceAllShort(std::string& text, std::string_view from, std::string_view to) {
    char* const data = text.data();
    const size_t size = text.size();
    const size_t m = from.size();
    if (size < m) return;
    const size_t lastStart = size - m;
    // Held apart from the pattern: the text's bytes are written through a
    // char pointer, which could alias it, and the pattern would be read
    // again for every byte.
    const char first = from.front();
    const auto hitAt = [&](size_t at) {
        return data[at] == first && SameBytes(data + at + 1, from.data() + 1, m - 1);
    };
    // Up to the first hit nothing moves: the bytes are only read.
    size_t read = 0;
    while (read <= lastStart && !hitAt(read)) ++read;
    if (read > lastStart) return;
    size_t write = read;
    while (read <= lastStart) {
        if (hitAt(read)) {
            for (const char c : to) data[write++] = c;  // a byte at most
            read += m;
        } else {
            data[write++] = data[read++];
        }
    }
    while (read < size) data[write++] = data[read++];
    text.resize(write);
}

// The long form: candidates are found with memchr and the stretches between
// hits moved as a whole.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (text.size() <= kShortText) return ReplaceAllShort(text, from, to);
    char* const data = text.data();
    const size_t size = text.size();
    const size_t m = from.size();
    size_t read = 0;   // text before it is done
    size_t write = 0;  // end of the result so far
    size_t scan = 0;   // where the next candidate is looked for
    while (size - scan >= m) {
        const void* candidate = std::memchr(data + scan, from.front(), size - m + 1 - scan);
        if (!candidate) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(candidate) - data);
        scan = at + 1;
        if (!SameBytes(data + at + 1, from.data() + 1, m - 1)) continue;
        if (write != read) std::memmove(data + write, data + read, at - read);
        write += at - read;
        for (const char c : to) data[write++] = c;  // a byte at most
        read = scan = at + m;
    }
    if (write == read) return;  // nothing replaced
    std::memmove(data + write, data + read, size - read);
    text.resize(write + size - read);
}

// Applied in this order; each over the result of the one before.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTidy = {{
    {"\xC4\xB1", "\xFD"},  // ı
    {"amp;", ""},
    {"\xC4\xB0", "\xDD"},  // İ
    {"\xC3\xB6", "\xF6"},  // ö
    {"\xC3\x96", "\xD6"},  // Ö
    {"\xC3\xBC", "\xFC"},  // ü
    {"\xC3\x9C", "\xDC"},  // Ü
    {"\xC4\x9F", "\xF0"},  // ğ
    {"\xC4\x9E", "\xD0"},  // Ğ
    {"\xC5\x9F", "\xFE"},  // ş
    {"\xC5\x9E", "\xDE"},  // Ş
    {"\xC3\xA7", "\xE7"},  // ç
    {"\xC3\x87", "\xC7"},  // Ç
    {"<B>", ""},
    {"</B>", ""},
    {"&#39;", "'"},
    {"B>", ""},
}};
static_assert(std::all_of(kTidy.begin(), kTidy.end(),
                          [](const auto& row) { return row.second.size() < row.first.size(); }),
              "replacements are shorter: done in place");

}  // namespace

long Pos(std::string_view text, std::string_view marker) {
    if (marker.empty()) return 0;
    const size_t hit = FindMarker(text, marker);
    return hit == std::string_view::npos ? 0 : static_cast<long>(hit) + 1;
}

std::string_view CutView(std::string_view text, long start, long count) {
    if (start < 1) start = 1;
    const auto size = static_cast<long>(text.size());
    if (start > size || count < 1) return {};
    return text.substr(start - 1, static_cast<size_t>(std::min(count, size - start + 1)));
}

std::string Cut(std::string_view text, long start, long count) {
    return std::string(CutView(text, start, count));
}

int Bul(const PageLines& lines, int start, std::string_view marker) {
    int i = start < 0 ? 0 : start;
    if (i >= lines.Count()) return start - 1;
    while (i < lines.Count()) {
        if (Contains(lines[i], marker)) return i;
        ++i;
    }
    return i - 1;
}

long Bul2(const PageLines& lines, long start, std::string_view marker) {
    const std::string_view text = lines.Text();
    if (start < 1) start = 1;
    if (start > static_cast<long>(text.size()) || marker.empty()) return 0;
    const size_t hit = FindMarker(text, marker, static_cast<size_t>(start - 1));
    return hit == std::string_view::npos ? 0 : static_cast<long>(hit) + 1;
}

namespace {

// Each byte that occurs in a pattern of the table gets a bit of its own (they
// are fewer than 32); a text's mask holds the bits of the bytes it has. A
// replacement whose pattern has a byte the text lacks cannot apply, so most
// titles skip most of the passes.
struct PatternBytes {
    std::array<std::uint32_t, 256> bit{};  // per byte value, 0 when in no pattern
    std::array<std::uint32_t, kTidy.size()> pattern{};
    // Per bit, the replacements (one bit each, by their place in the table)
    // whose pattern starts with that bit's byte.
    std::array<std::uint32_t, 32> startingWith{};
    std::uint32_t firstBytes = 0;  // the bits of the patterns' first bytes
};

constexpr PatternBytes kPatternBytes = [] {
    PatternBytes bytes;
    int next = 0;
    for (std::size_t i = 0; i < kTidy.size(); ++i) {
        for (const char c : kTidy[i].first) {
            auto& bit = bytes.bit[static_cast<unsigned char>(c)];
            if (bit == 0) bit = std::uint32_t{1} << next++;
            bytes.pattern[i] |= bit;
        }
        const std::uint32_t first = bytes.bit[static_cast<unsigned char>(kTidy[i].first.front())];
        bytes.startingWith[std::countr_zero(first)] |= std::uint32_t{1} << i;
        bytes.firstBytes |= first;
    }
    if (next > 32) throw "more pattern bytes than bits";
    return bytes;
}();
static_assert(kTidy.size() <= 32, "one bit per replacement");

// Every pattern of the table holds one of these bytes: a UTF-8 lead byte
// (at or above 0x80), ';' or '>'. A text with none of them is left as it is,
// as most descriptions are; looking for them takes a few instructions for
// 16 bytes, where the byte mask below takes a table load for each byte.
constexpr bool IsTidyAnchor(unsigned char c) { return c >= 0x80 || c == ';' || c == '>'; }

constexpr bool EveryPatternHoldsAnAnchor() {
    return std::all_of(kTidy.begin(), kTidy.end(), [](const auto& row) {
        return std::any_of(row.first.begin(), row.first.end(),
                           [](char c) { return IsTidyAnchor(static_cast<unsigned char>(c)); });
    });
}
static_assert(EveryPatternHoldsAnAnchor());

bool NeedsTidy(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i greater = _mm_set1_epi8('>');
    // The high bit of a byte of a block itself is set from 0x80 up.
    const auto marks = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        return _mm_or_si128(
            block, _mm_or_si128(_mm_cmpeq_epi8(block, semicolon), _mm_cmpeq_epi8(block, greater)));
    };
    // Descriptions run to hundreds of bytes and most hold no anchor: four
    // blocks are looked at with one test.
    for (; i + 64 <= size; i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(marks(i), marks(i + 16)),
                                         _mm_or_si128(marks(i + 32), marks(i + 48)));
        if (_mm_movemask_epi8(any) != 0) return true;
    }
    for (; i + 16 <= size; i += 16) {
        if (_mm_movemask_epi8(marks(i)) != 0) return true;
    }
    // The last bytes as the end of a block looked at before, in part.
    if (i < size && size >= 16) return _mm_movemask_epi8(marks(size - 16)) != 0;
#endif
    for (; i < size; ++i) {
        if (IsTidyAnchor(static_cast<unsigned char>(data[i]))) return true;
    }
    return false;
}

std::uint32_t BytesOf(std::string_view text) {
    std::uint32_t mask = 0;
    for (const char c : text) mask |= kPatternBytes.bit[static_cast<unsigned char>(c)];
    return mask;
}

// No replacement brings in a byte that occurs in a pattern, so the bytes of
// the text as it was cover every later state of it: one look at its bytes
// serves all the passes.
constexpr bool ReplacementsHoldNoPatternByte() {
    for (const auto& row : kTidy) {
        for (const char c : row.second) {
            if (kPatternBytes.bit[static_cast<unsigned char>(c)] != 0) return false;
        }
    }
    return true;
}
static_assert(ReplacementsHoldNoPatternByte());

// After the table: every other well-formed UTF-8 sequence of two to four
// bytes becomes its code page byte ('?' for a character the code page
// lacks); any other byte stays. Done in place, as a sequence is never
// shorter than its byte; a text with nothing from 0x80 left is not touched.
void DecodeOtherLetters(std::string& text) {
    const auto high = std::find_if(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high == text.end()) return;
    char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t read = static_cast<std::size_t>(high - text.begin());
    std::size_t write = read;
    while (read < size) {
        const char c = data[read];
        // Only a lead byte with a continuation byte after it can start a
        // sequence: the table's own letters (ı, ş, ü, ö, ...) followed by
        // plain text cost two compares.
        const auto lead = static_cast<unsigned char>(c);
        if (lead >= 0xC2 && lead <= 0xF4 && read + 1 < size &&
            (static_cast<unsigned char>(data[read + 1]) & 0xC0) == 0x80) {
            const codec::Utf8Char letter = codec::ReadUtf8(text, read);
            if (letter.valid && letter.length >= 2) {
                data[write++] = codec::ByteOf(letter.codePoint);
                read += letter.length;
                continue;
            }
        }
        data[write++] = c;
        ++read;
    }
    text.resize(write);
}

// The tidying passes, for a text that may need them.
void Tidy(std::string& text, bool utf8) {
    const std::uint32_t present = BytesOf(text);
    // Only the replacements whose first byte the text has are looked at, in
    // the order of the table.
    std::uint32_t candidates = 0;
    for (std::uint32_t firsts = present & kPatternBytes.firstBytes; firsts != 0;
         firsts &= firsts - 1) {
        candidates |= kPatternBytes.startingWith[std::countr_zero(firsts)];
    }
    for (; candidates != 0; candidates &= candidates - 1) {
        const int i = std::countr_zero(candidates);
        const std::uint32_t needed = kPatternBytes.pattern[i];
        if ((needed & present) == needed) ReplaceAll(text, kTidy[i].first, kTidy[i].second);
    }
    if (utf8) DecodeOtherLetters(text);
}

}  // namespace

void MetinDuzenleInPlace(std::string& text) {
    if (NeedsTidy(text)) Tidy(text, true);
}

std::string_view MetinDuzenleView(std::string_view text, std::string& into, bool utf8) {
    if (!NeedsTidy(text)) return text;
    into.assign(text);
    Tidy(into, utf8);
    return into;
}

std::string MetinDuzenle(std::string text) {
    MetinDuzenleInPlace(text);
    return text;
}

std::string TabCoz(std::string_view line) {
    constexpr std::string_view kOpen = "\">";
    constexpr std::string_view kClose = "</A>";
    std::string result;
    size_t scan = 0;  // 0-based; the rules' position is scan + 1
    const size_t length = line.size();
    while (scan + 1 < length) {
        if (line.compare(scan, kOpen.size(), kOpen) != 0) {
            ++scan;
            continue;
        }
        const size_t item = scan + kOpen.size();
        const size_t close = FindMarker(line, kClose, item);
        if (close == std::string_view::npos) break;  // an unclosed item ends the scan
        result.append(line.substr(item, close - item));
        result += ',';
        scan = close + kClose.size();
    }
    return result;
}

}  // namespace pelorin
