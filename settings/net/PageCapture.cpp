#include "settings/net/PageCapture.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "settings/text/Codec.h"
#include "settings/text/CpuFeatures.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The value after "charset" at `pos` in lowered text: blanks, '=', blanks, an
// optional quote, then the name up to a quote, blank, ';' or '>'.
std::string ValueAfterCharset(std::string_view text, std::size_t pos) {
    std::size_t i = pos + 7;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return {};
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '"' && text[i] != '\'' &&
           text[i] != ';' && text[i] != '>' && text[i] != '/') {
        ++i;
    }
    return std::string(text.substr(start, i - start));
}

std::string FirstCharsetIn(std::string_view lowered) {
    for (auto pos = lowered.find("charset"); pos != std::string_view::npos;
         pos = lowered.find("charset", pos + 1)) {
        std::string value = ValueAfterCharset(lowered, pos);
        if (!value.empty()) return value;
    }
    return {};
}

bool StartsMetaAt(std::string_view text, std::size_t at) {
    return StartsWithNoCase(text.substr(at), "<meta");
}

#if defined(__x86_64__)
// NextMetaTag's blocks: 32 places at a time where a '<' is followed by an 'm'
// or 'M', which is rare; only those are looked at closely.
__attribute__((target("avx2"))) std::size_t NextMetaTagAvx2(std::string_view text,
                                                            std::size_t& at) {
    const __m256i open = _mm256_set1_epi8('<');
    const __m256i lowerBit = _mm256_set1_epi8(0x20);
    const __m256i m = _mm256_set1_epi8('m');
    const char* const base = text.data();
    // Bit k set where base[from + k] is '<' and the byte after it 'm' or 'M'.
    const auto places = [&](std::size_t from) __attribute__((target("avx2"))) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + from));
        const __m256i second =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + from + 1));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(first, open),
                             _mm256_cmpeq_epi8(_mm256_or_si256(second, lowerBit), m))));
    };
    const auto tagAmong = [&](std::uint64_t mask) {
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t tag = at + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (StartsMetaAt(text, tag)) return tag;
        }
        return std::string_view::npos;
    };
    // Such places are few: 64 bytes a round while they last.
    for (; at + 65 <= text.size(); at += 64) {
        const std::uint64_t mask = places(at) | std::uint64_t{places(at + 32)} << 32;
        if (mask == 0) continue;
        if (const std::size_t tag = tagAmong(mask); tag != std::string_view::npos) return tag;
    }
    for (; at + 33 <= text.size(); at += 32) {
        if (const std::size_t tag = tagAmong(places(at)); tag != std::string_view::npos) {
            return tag;
        }
    }
    return std::string_view::npos;
}
#endif

// The first "<meta" (in any letter case) at or after `from`, or npos. The
// markup before a page's first <meta> is full of other tags, and this runs
// for every page a search loads.
std::size_t NextMetaTag(std::string_view text, std::size_t from) {
    std::size_t at = from;
#if defined(__x86_64__)
    if (UseVectorForm(VectorForm::Avx2)) {
        if (const std::size_t tag = NextMetaTagAvx2(text, at); tag != std::string_view::npos) {
            return tag;
        }
    }
#endif
    for (at = text.find('<', at); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (StartsMetaAt(text, at)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string CharsetOfContentType(std::string_view contentType) {
    return FirstCharsetIn(LowerAscii(contentType));
}

// Lowers only the tags that start with "<meta", so that a page without one
// costs next to nothing.
std::string CharsetOfMeta(std::string_view markup) {
    const std::string_view head = markup.substr(0, kMetaScanBytes);
    for (auto tag = NextMetaTag(head, 0); tag != std::string_view::npos;
         tag = NextMetaTag(head, tag + 1)) {
        const auto end = std::min(head.find('>', tag), head.size());
        std::string value = FirstCharsetIn(LowerAscii(head.substr(tag, end - tag)));
        if (!value.empty()) return value;
    }
    return {};
}

std::string DeclaredCharset(std::string_view contentType, std::string_view body) {
    std::string fromHeader = CharsetOfContentType(contentType);
    return fromHeader.empty() ? CharsetOfMeta(body) : fromHeader;
}

bool IsUtf8Charset(std::string_view name) { return name == "utf-8" || name == "utf8"; }

bool DeclaresUtf8(std::string_view contentType, std::string_view body) {
    return IsUtf8Charset(DeclaredCharset(contentType, body));
}

std::string CaptureDocument(std::string_view contentType, std::string_view body,
                            bool* namedCharset) {
    const std::string charset = DeclaredCharset(contentType, body);
    if (namedCharset) *namedCharset = !charset.empty();
    if (IsUtf8Charset(charset)) return codec::Cp1254FromUtf8(body);
    return std::string(body);
}

std::string ErrorPage(std::string_view address, std::string_view reason) {
    return "<HTML><HEAD><TITLE>Page not loaded</TITLE></HEAD>\r\n"
           "<BODY><H1>Page not loaded</H1>\r\n"
           "<P>" +
           HtmlEscape(address) +
           "</P>\r\n"
           "<P>" +
           HtmlEscape(reason) +
           "</P>\r\n"
           "</BODY></HTML>\r\n";
}

void TakeHeaderLine(std::string_view line, std::string& contentType) {
    if (line.starts_with("HTTP/")) {
        contentType.clear();
    } else if (StartsWithNoCase(line, "content-type:")) {
        contentType = TrimControls(line.substr(13));
    }
}

}  // namespace pelorin
