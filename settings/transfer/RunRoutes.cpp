/*
 * Keeps one process-wide route from a "host:port" to another behind a mutex. SetRunRoute writes
 * it; RoutedHostPort answers lookups, RoutedAddress builds on that to rewrite a URL, and
 * CurlConnectTo formats the same pair for libcurl.
 */
#include "settings/transfer/RunRoutes.h"

#include <mutex>

#include "settings/Text.h"

namespace pelorin {
namespace {

struct Route {
    std::mutex lock;
    std::string from;
    std::string to;
};

Route& TheRoute() {
    static Route route;
    return route;
}

}  // namespace

void SetRunRoute(std::string_view from, std::string_view to) {
    Route& route = TheRoute();
    const std::lock_guard held(route.lock);
    // An empty `from` is the mark of no route that the readers test, so clearing must empty both
    // sides.
    route.from = to.empty() ? std::string() : std::string(from);
    route.to = std::string(to);
}

std::optional<std::string> RoutedHostPort(std::string_view hostPort) {
    Route& route = TheRoute();
    const std::lock_guard held(route.lock);
    if (route.from.empty() || !EqualsNoCase(hostPort, route.from)) return std::nullopt;
    return route.to;
}

std::string RoutedAddress(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos || !EqualsNoCase(url.substr(0, scheme), "http")) {
        return std::string(url);
    }
    const auto start = scheme + 3;
    const auto end = url.find_first_of("/?#", start);
    const std::string_view authority =
        url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // RoutedHostPort takes the lock itself; holding it here too would lock a non-recursive mutex
    // twice.
    const std::optional<std::string> to = RoutedHostPort(authority);
    if (!to) return std::string(url);
    std::string routed(url.substr(0, start));
    routed += *to;
    if (end != std::string_view::npos) routed += url.substr(end);
    return routed;
}

std::string CurlConnectTo() {
    Route& route = TheRoute();
    const std::lock_guard held(route.lock);
    if (route.from.empty()) return {};
    // CURLOPT_CONNECT_TO names the host and the port of each side apart.
    const auto split = [](const std::string& hostPort) {
        const auto colon = hostPort.rfind(':');
        return colon == std::string::npos ? hostPort + ":" : hostPort;
    };
    return split(route.from) + ":" + split(route.to);
}

}  // namespace pelorin
