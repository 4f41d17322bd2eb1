#include "search/PageLines.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "settings/text/CpuFeatures.h"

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
    if (UseVectorForm(VectorForm::Avx2)) {
        if (const char* found = NextBreakAvx2(p, end)) return found;
    }
#endif
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const bool sse2 = UseVectorForm(VectorForm::Sse2);
    for (; sse2 && end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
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

// --- Pages whose every line ends in CR LF ---
//
// Most servers end every line with CR LF. Such a page is its own page text
// (with CR LF added after a last line that has none), so it is taken over as
// it is, after one check over its bytes that looks at many at a time.

enum class Scan { kMore, kLoneBreak, kNul };

// One block of `width` bytes, as bit masks of its CR, LF and NUL bytes (bit
// i for byte i). Every LF must follow a CR and every CR must be followed by
// an LF: the LF mask is the CR mask moved on by one byte. `crBefore` carries
// a CR that ended the block before. Past a NUL nothing counts; p is left
// there.
inline Scan CheckBlock(std::uint32_t cr, std::uint32_t lf, std::uint32_t nul, int width,
                       bool& crBefore, const char*& p) {
    const std::uint32_t all = width == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << width) - 1;
    const int stop = nul ? __builtin_ctz(nul) : width;
    const std::uint32_t kept = stop == 32 ? all : (std::uint32_t{1} << stop) - 1;
    cr &= kept;
    lf &= kept;
    if (lf != (((cr << 1) | std::uint32_t{crBefore}) & kept)) return Scan::kLoneBreak;
    if (stop > 0) crBefore = (cr >> (stop - 1)) & 1;
    p += stop;
    return nul ? Scan::kNul : Scan::kMore;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) Scan CrLfBlocksAvx2(const char*& p, const char* end,
                                                    bool& crBefore) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i nul = _mm256_setzero_si256();
    std::uint32_t carry = crBefore;
    while (end - p >= 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const auto crs =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
        const auto lfs =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf)));
        const auto nuls =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, nul)));
        // A block that passes needs no more than this; CheckBlock tells
        // a NUL from a lone break.
        if ((nuls | (lfs ^ ((crs << 1) | carry))) != 0) {
            crBefore = carry != 0;
            return CheckBlock(crs, lfs, nuls, 32, crBefore, p);
        }
        carry = crs >> 31;
        p += 32;
    }
    crBefore = carry != 0;
    return Scan::kMore;
}
#endif

#if defined(__SSE2__)
Scan CrLfBlocksSse2(const char*& p, const char* end, bool& crBefore) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    std::uint32_t carry = crBefore;
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto crs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
        const auto lfs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
        const auto nuls = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, nul)));
        // A block that passes needs no more than this; CheckBlock tells
        // a NUL from a lone break.
        if ((nuls | (lfs ^ (((crs << 1) & 0xFFFF) | carry))) != 0) {
            crBefore = carry != 0;
            return CheckBlock(crs, lfs, nuls, 16, crBefore, p);
        }
        carry = crs >> 15;
        p += 16;
    }
    crBefore = carry != 0;
    return Scan::kMore;
}
#endif

// The length of the text before its first NUL when every line break in it is
// a CR LF pair; npos otherwise.
std::size_t CrLfTextLength(std::string_view html) {
    const char* p = html.data();
    const char* const end = p + html.size();
    bool crBefore = false;
    Scan scan = Scan::kMore;
#if defined(__x86_64__)
    if (UseVectorForm(VectorForm::Avx2)) scan = CrLfBlocksAvx2(p, end, crBefore);
#endif
#if defined(__SSE2__)
    if (scan == Scan::kMore && UseVectorForm(VectorForm::Sse2)) {
        scan = CrLfBlocksSse2(p, end, crBefore);
    }
#endif
    for (; scan == Scan::kMore && p < end; ++p) {
        if (*p == '\0') {
            scan = Scan::kNul;
            break;
        }
        if ((*p == '\n') != crBefore) return std::string_view::npos;
        crBefore = *p == '\r';
    }
    if (scan == Scan::kLoneBreak || crBefore) return std::string_view::npos;
    return static_cast<std::size_t>(p - html.data());
}

}  // namespace

std::vector<std::string> SplitPageLines(std::string_view html) {
    std::vector<std::string> lines;
    ForEachLine(html, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void PageLines::Assign(std::string_view html) {
    charsetDeclared_ = false;
    const std::size_t length = CrLfTextLength(html);
    if (length == std::string_view::npos) {
        text_.clear();
        // Room for the page and a break of two bytes every 64 bytes or so;
        // the buffer keeps its size for the next page.
        text_.reserve(html.size() + html.size() / 32 + 2);
        ForEachLine(html, [this](std::string_view line) { (text_ += line) += "\r\n"; });
    } else {
        text_.assign(html.data(), length);
        EndLastLine();
    }
    indexed_ = false;
}

void PageLines::Take(std::string& html) {
    charsetDeclared_ = false;
    const std::size_t length = CrLfTextLength(html);
    if (length == std::string_view::npos) {
        Assign(html);
        return;
    }
    html.resize(length);
    text_.swap(html);
    EndLastLine();
    indexed_ = false;
}

void PageLines::EndLastLine() {
    if (!text_.empty() && text_.back() != '\n') text_ += "\r\n";
}

// In the page text every line ends in CR LF, and there is no other CR or LF.
// The index is reserved at its exact size, so that a page of bare line breaks
// costs 4 bytes a line and no more.
void PageLines::BuildIndex() const {
    CheckIndexable();
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    starts_.clear();
    starts_.reserve(static_cast<std::size_t>(std::count(begin, end, '\n')) + 1);
    starts_.push_back(0);
    for (const char* p = begin;
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));) {
        starts_.push_back(static_cast<Offset>(++p - begin));
    }
    indexed_ = true;
}

void PageLines::CheckIndexable() const {
    if (text_.size() > std::numeric_limits<Offset>::max()) {
        throw std::length_error("page text over 4 GiB");
    }
}

// Lines set one by one stay those lines, whatever they hold.
void PageLines::SetLines(const std::vector<std::string>& lines) {
    charsetDeclared_ = false;
    text_.clear();
    starts_.assign(1, 0);
    for (const auto& line : lines) {
        (text_ += line) += "\r\n";
        CheckIndexable();
        starts_.push_back(static_cast<Offset>(text_.size()));
    }
    indexed_ = true;
}

std::vector<std::string> PageLines::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (int i = 0; i < Count(); ++i) lines.emplace_back((*this)[i]);
    return lines;
}

}  // namespace pelorin
