#pragma once
// How the loader turns a response into the document the program reads, and
// the page it shows when a load fails. Kept apart from the transfer so that
// it can be tested and fuzzed on its own.
#include <string>
#include <string_view>

namespace pelorin {

// Follows the header lines of a response as they arrive (each with its line
// break), keeping the Content-Type value of the answer now arriving without
// blanks or control bytes below 0x20 at its ends: a status line (a
// redirect's answer, then the next) starts afresh.
void TakeHeaderLine(std::string_view line, std::string& contentType);

// The charset named by a Content-Type value ("text/html; charset=utf-8"),
// lowered and unquoted; empty when none is named.
std::string CharsetOfContentType(std::string_view contentType);

// The charset named by a <meta charset=...> or <meta http-equiv ... content=
// "...; charset=..."> within the first kMetaScanBytes of the markup.
std::string CharsetOfMeta(std::string_view markup);
inline constexpr std::size_t kMetaScanBytes = 4096;

// The charset the response names: the header's if it names one, else the
// markup's <meta>; empty when it names none.
std::string DeclaredCharset(std::string_view contentType, std::string_view body);
bool IsUtf8Charset(std::string_view name);  // "utf-8" or "utf8", lowered

// True when the response declares UTF-8 (DeclaredCharset).
bool DeclaresUtf8(std::string_view contentType, std::string_view body);

// The document as the program sees it: code page 1254 text. A declared UTF-8
// body is converted (characters outside the code page become '?'); any other
// body is taken byte for byte. `namedCharset`, when given, gets whether the
// response named a charset at all (DeclaredCharset).
std::string CaptureDocument(std::string_view contentType, std::string_view body,
                            bool* namedCharset = nullptr);

// Short HTML page naming the address (HTML-escaped, so no marker of the
// result-page parsers can come from it) and the reason of the failure.
std::string ErrorPage(std::string_view address, std::string_view reason);

}  // namespace pelorin
