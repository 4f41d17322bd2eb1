#include "search/PageLines.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelorin {

namespace {

#if defined(__x86_64__)
// 32 bytes at a time, where the processor has AVX2; p is left at the last
// whole block's end when there is no break before it.
__attribute__((target("avx2"))) const char* NextBreakAvx2(const char*& p, const char* end) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i nul = _mm256_setzero_si256();
    for (; end - p >= 32; p += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hit = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf)),
            _mm256_cmpeq_epi8(bytes, nul));
        if (const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hit))) {
            return p + __builtin_ctz(mask);
        }
    }
    return nullptr;
}
#endif

// The first CR, LF or NUL at or after p, or `end`. Looks at many bytes at a
// time where it can: a result page is long lines of markup, and this runs
// for every page of a search.
const char* NextBreak(const char* p, const char* end) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        if (const char* found = NextBreakAvx2(p, end)) return found;
    }
#endif
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
            _mm_cmpeq_epi8(bytes, nul));
        if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(mask);
    }
#endif
    while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
    return p;
}

// Calls `line` for each line of the text before its first NUL.
template <class Line>
void ForEachLine(std::string_view html, Line&& line) {
    const char* p = html.data();
    const char* const end = p + html.size();
    while (p < end) {
        const char* brk = NextBreak(p, end);
        if (brk == end || *brk == '\0') {
            if (brk > p) line(std::string_view(p, brk - p));
            break;
        }
        line(std::string_view(p, brk - p));
        p = brk + ((*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1);
    }
}

}  // namespace

std::vector<std::string> SplitPageLines(std::string_view html) {
    std::vector<std::string> lines;
    ForEachLine(html, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void PageLines::AddLine(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
    starts_.push_back(text_.size());
}

// Most servers end every line with CR LF already. Then the page text is the
// page itself, with CR LF added after a last line that has none, and only
// the line starts need finding. False, at the first other break, otherwise.
bool PageLines::TakeCrLfPage(std::string_view html) {
    const char* const begin = html.data();
    const char* const end = begin + html.size();
    starts_.assign(1, 0);
    const char* p = begin;
    for (;;) {
        const char* brk = NextBreak(p, end);
        if (brk == end || *brk == '\0') {
            text_.assign(begin, brk);
            if (brk > p) {
                text_ += "\r\n";
                starts_.push_back(text_.size());
            }
            return true;
        }
        if (*brk != '\r' || brk + 1 == end || brk[1] != '\n') return false;
        p = brk + 2;
        starts_.push_back(p - begin);
    }
}

void PageLines::Assign(std::string_view html) {
    if (TakeCrLfPage(html)) return;
    text_.clear();
    starts_.assign(1, 0);
    // Room for the page and a break of two bytes every 64 bytes or so; the
    // buffer keeps its size for the next page.
    text_.reserve(html.size() + html.size() / 32 + 2);
    ForEachLine(html, [this](std::string_view line) { AddLine(line); });
}

void PageLines::SetLines(const std::vector<std::string>& lines) {
    text_.clear();
    starts_.assign(1, 0);
    for (const auto& line : lines) AddLine(line);
}

std::vector<std::string> PageLines::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (int i = 0; i < Count(); ++i) lines.emplace_back((*this)[i]);
    return lines;
}

}  // namespace pelorin
