/*
 * Reduces a text to its trimmed first line and returns that only if it has the form of a web
 * address, else the empty text.
 */
#include "settings/net/RemoteAddress.h"

#include <algorithm>

#include "settings/text/Text.h"

namespace pelorin {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Without the cast, bytes from 0x80 up would count as controls where char is signed.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

bool IsWebAddress(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), IsControl)) return false;
    std::string_view rest;
    if (StartsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else if (StartsWithNoCase(text, "https://")) {
        rest = text.substr(8);
    } else {
        return false;
    }
    // A host: something before the path, the query or the fragment begins.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && host.find(' ') == std::string_view::npos;
}

std::string RemoteAddress(std::string_view text) {
    // Cut before the check, which would refuse a trailing line break as a control byte.
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.size() > kRemoteAddressLimit || !IsWebAddress(text)) return {};
    return std::string(text);
}

}  // namespace pelorin
