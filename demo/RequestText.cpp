/*
 * Cuts single values out of a request's query and picks the host name to use in addresses.
 * ValueStart finds where a value begins, and RawValue, RawTail and NumberValue build on it.
 * Nothing is percent-decoded here, so callers decode the text themselves. RawQuery returns a view
 * into the request, which must outlive it, while RawValue and RawTail return copies.
 */
#include "demo/RequestText.h"

#include <algorithm>
#include <charconv>

namespace pelorin::demo {
namespace {

// Colon and brackets let ports and IPv6 addresses through. Quotes, slashes, blanks and angle
// brackets fail, as does an empty name, and HostOf then falls back to the local address.
bool PlainHost(std::string_view host) {
    if (host.empty() || host.size() > 255) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

}  // namespace

std::string HostOf(const httplib::Request& request) {
    const std::string host = request.get_header_value("Host");
    if (PlainHost(host)) return host;
    return "127.0.0.1:" + std::to_string(request.local_port);
}

std::string_view RawQuery(const httplib::Request& request) {
    std::string_view target = request.target;
    const auto mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

std::size_t ValueStart(std::string_view query, std::string_view name, bool last) {
    const std::string key = std::string(name) + "=";
    std::size_t found = std::string_view::npos;
    // Names are compared only at the start of a parameter: looking for "q" in "seq=1&q=x" passes
    // over "seq=" and returns 8. After a trailing "&", at equals the size, which substr still
    // accepts.
    for (std::size_t at = 0; at <= query.size();) {
        if (query.substr(at).starts_with(key)) {
            found = at + key.size();
            if (!last) return found;
        }
        const std::size_t amp = query.find('&', at);
        if (amp == std::string_view::npos) break;
        at = amp + 1;
    }
    return found;
}

std::optional<std::string> RawValue(std::string_view query, std::string_view name,
                                    std::string_view until, bool last) {
    const std::size_t begin = ValueStart(query, name, last);
    if (begin == std::string_view::npos) return std::nullopt;
    // With the marker "&search_sort=", the query "search_query=a&b&search_sort=x" gives "a&b";
    // without it the value would end at "a".
    std::size_t end = until.empty() ? std::string_view::npos : query.find(until, begin);
    if (end == std::string_view::npos) end = query.find('&', begin);
    if (end == std::string_view::npos) end = query.size();
    return std::string(query.substr(begin, end - begin));
}

std::optional<std::string> RawTail(std::string_view query, std::string_view name) {
    const std::size_t begin = ValueStart(query, name, false);
    if (begin == std::string_view::npos) return std::nullopt;
    return std::string(query.substr(begin));
}

int NumberValue(std::string_view query, std::string_view name, int fallback, int low, int high,
                bool last) {
    const auto text = RawValue(query, name, {}, last);
    if (!text) return fallback;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // A number too long for long long still counts as a number and goes to the nearer limit, while
    // "12x" or an empty value gives the fallback. low must not exceed high, as std::clamp
    // requires.
    if (ec == std::errc::result_out_of_range) return text->starts_with('-') ? low : high;
    if (ec != std::errc() || end != text->data() + text->size()) return fallback;
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

}  // namespace pelorin::demo
