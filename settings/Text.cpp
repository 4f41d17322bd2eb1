/*
 * Works on text byte by byte: ASCII case and comparison, trimming, escaping for addresses, HTML
 * and messages, and reading a file whole. Letter case covers A to Z alone and does not depend on
 * the locale, so the bytes of other UTF-8 letters stay as they are. Address and HTML escaping run
 * through PercentEncode and ReplaceBytes, messages through AppendShown. The trimmers return views
 * into the caller's text, which has to outlive them.
 */
#include "settings/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelorin {
namespace {

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(char a, char b) { return LowerAscii(a) == LowerAscii(b); }

// Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
// would be trimmed as blanks.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsNotUnreserved(unsigned char c) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return !(alnum || c == '-' || c == '_' || c == '.' || c == '~');
}

// The apostrophe last: HtmlEscapeKeepingApostrophe uses the rows before it.
constexpr ByteForm kHtmlEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};

}  // namespace

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperLetter(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, SameNoCase);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    // The size test comes first, as the subtraction below would wrap around for a suffix longer
    // than the text.
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TrimAnyOf(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    // A character to keep was found, so find_last_not_of finds one too: for " ab " with blanks
    // trimmed, first is 1, last is 2, and 2 characters stay.
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

std::string PercentEncode(std::string_view bytes, bool (*encode)(unsigned char)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (encode(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string PercentEncodeComponent(std::string_view bytes) {
    return PercentEncode(bytes, IsNotUnreserved);
}

std::string ReplaceBytes(std::string_view text, std::span<const ByteForm> forms) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A replacement is not scanned again, so the ampersand that an entity brings in is not
        // escaped a second time.
        const auto row = std::ranges::find(forms, c, &ByteForm::first);
        if (row == forms.end()) {
            out += c;
        } else {
            out += row->second;
        }
    }
    return out;
}

std::string HtmlEscape(std::string_view text) { return ReplaceBytes(text, kHtmlEntities); }

std::string HtmlEscapeKeepingApostrophe(std::string_view text) {
    return ReplaceBytes(text, std::span(kHtmlEntities).first(4));
}

// Appends to what data already holds; on failure the bytes read so far stay in it and errno tells
// why.
bool ReadAllFrom(int fd, std::string& data) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        // A signal interrupted the read before any byte came, so trying again loses nothing.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<std::string> ReadWholeFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::string data;
    const bool read = fd >= 0 && ReadAllFrom(fd, data);
    // Saved before close, which may change errno; it is used only when the open or the read
    // failed.
    const int reason = errno;
    if (fd >= 0) ::close(fd);
    if (!read) return Result<std::string>::Failure(std::strerror(reason));
    return data;
}

void AppendShown(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are kept, so UTF-8 text stays readable; 0x1B becomes \x1B.
    if (byte < 0x20 || byte == 0x7F) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    } else {
        out += c;
    }
}

std::string EscapeControlBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) AppendShown(out, c);
    return out;
}

// The limit counts bytes before escaping, so the result can be longer: four line feeds with a
// limit of 3 give \x0A three times and then the dots.
std::string QuotedForMessage(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return EscapeControlBytes(text);
    return EscapeControlBytes(text.substr(0, limit)) + "...";
}

}  // namespace pelorin
