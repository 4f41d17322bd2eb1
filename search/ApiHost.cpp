/*
 * Judges a host by its text alone, without looking up any name. UsableApiHost takes off the
 * scheme, one trailing slash and the port, and asks IsLoopbackHost about the remaining name only
 * for http.
 */
#include "search/ApiHost.h"

#include <algorithm>
#include <cctype>

#include "settings/text/Text.h"

namespace pelorin {
namespace {

// A number 0-255 in decimal without leading zeros.
bool IsOctet(std::string_view part) {
    // Three digits at most keep the sum below at 999 or less.
    if (part.empty() || part.size() > 3) return false;
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    if (part.size() > 1 && part.front() == '0') return false;
    int value = 0;
    for (const char c : part) value = value * 10 + (c - '0');
    return value <= 255;
}

bool IsLoopbackAddress(std::string_view host) {
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = host.find('.', from);
        // For the last part `dot` is npos, and substr cuts the oversized length at the end of the
        // text. "127.1" passes each octet test but has two parts, so the count refuses it.
        if (!IsOctet(host.substr(from, dot - from))) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        from = dot + 1;
    }
    return parts == 4;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    return EqualsNoCase(host, "localhost") || host == "[::1]" || IsLoopbackAddress(host);
}

bool UsableApiHost(std::string_view host) {
    std::string_view rest;
    bool secure = false;
    if (host.starts_with("https://")) {
        rest = host.substr(8);
        secure = true;
    } else if (host.starts_with("http://")) {
        rest = host.substr(7);
    } else {
        return false;
    }
    if (rest.ends_with('/')) rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_of("/?#@ \t\\") != std::string_view::npos) return false;
    // The port, when there is one, is digits only.
    std::string_view name = rest;
    const std::size_t colon = rest.rfind(':');
    // A colon with "]" after it belongs to an IPv6 address: "[::1]" has no port, "[::1]:8080" has
    // port 8080.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        const std::string_view port = rest.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), ::isdigit)) return false;
        name = rest.substr(0, colon);
    }
    if (name.empty()) return false;
    return secure || IsLoopbackHost(name);
}

}  // namespace pelorin
