/*
 * Decides whether a page declares itself as UTF-8 and brings its bytes to code page 1254, and
 * builds the page shown when a load fails. The Content-Type header is asked first and the markup's
 * meta tags only if it names no charset; both go through the same search on lowered text. Any
 * charset other than UTF-8 leaves the bytes unchanged.
 */
#include "settings/PageCapture.h"

#include <algorithm>

#include "settings/Codec.h"

namespace pelorin {
namespace {

// Works on bytes and ignores the locale, so bytes above ASCII pass through unchanged.
std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The value after "charset" at `pos` in lowered text: blanks, '=', blanks, an
// optional quote, then the name up to a quote, blank, ';' or '>'.
std::string ValueAfterCharset(std::string_view text, std::size_t pos) {
    // 7 is the length of "charset". In "text/html; charset=utf-8" the word is at 11, the '=' at
    // 18, and the name runs from 19 to the end.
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
        // A "charset" without a value does not end the search; a later one may still have it.
        if (!value.empty()) return value;
    }
    return {};
}

bool IsUtf8Name(std::string_view name) { return name == "utf-8" || name == "utf8"; }

bool StartsMetaTag(std::string_view text) {
    constexpr std::string_view kMeta = "<meta";
    if (text.size() < kMeta.size()) return false;
    for (std::size_t i = 0; i < kMeta.size(); ++i) {
        // Setting bit 0x20 lowers a letter, 'M' (0x4D) to 'm' (0x6D), and leaves '<' (0x3C) as it
        // is.
        if ((text[i] | 0x20) != kMeta[i]) return false;  // ASCII letters and '<' only
    }
    return true;
}

}  // namespace

std::string CharsetOfContentType(std::string_view contentType) {
    return FirstCharsetIn(LowerAscii(contentType));
}

// Jumps from '<' to '<' and lowers only the tags that start with "<meta", so
// that a page without one costs next to nothing.
std::string CharsetOfMeta(std::string_view markup) {
    const std::string_view head = markup.substr(0, kMetaScanBytes);
    for (auto tag = head.find('<'); tag != std::string_view::npos; tag = head.find('<', tag + 1)) {
        if (!StartsMetaTag(head.substr(tag))) continue;
        // With no '>' inside the scanned part, find gives npos and the minimum cuts the tag at the
        // end of that part.
        const auto end = std::min(head.find('>', tag), head.size());
        std::string value = FirstCharsetIn(LowerAscii(head.substr(tag, end - tag)));
        if (!value.empty()) return value;
    }
    return {};
}

bool DeclaresUtf8(std::string_view contentType, std::string_view body) {
    const std::string fromHeader = CharsetOfContentType(contentType);
    // The header wins even when it names another charset: the markup is then not looked at.
    return IsUtf8Name(fromHeader.empty() ? CharsetOfMeta(body) : fromHeader);
}

std::string CaptureDocument(std::string_view contentType, std::string_view body) {
    if (DeclaresUtf8(contentType, body)) return codec::Cp1254FromUtf8(body);
    return std::string(body);
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ErrorPage(std::string_view address, std::string_view reason) {
    // Address and reason can hold markup characters, so both are escaped to show as plain text.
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

}  // namespace pelorin
