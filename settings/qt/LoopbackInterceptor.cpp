/*
 * Checks each http, https, ws or wss request by host and port, and lets other schemes through
 * untouched. An unencrypted request with a route is redirected; the rest are blocked if another
 * user holds the port.
 */
#include "settings/qt/LoopbackInterceptor.h"

#include <QUrl>

#include "settings/transfer/LoopbackGuard.h"
#include "settings/transfer/RunRoutes.h"

namespace pelorin {

void LoopbackInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    if (!secure && scheme != QLatin1String("http") && scheme != QLatin1String("ws")) return;
    const std::string host = url.host(QUrl::FullyEncoded).toStdString();
    const int port = url.port(secure ? 443 : 80);
    if (!secure) {
        // QUrl gives an IPv6 host without brackets, so "::1" on port 8080 is looked up as
        // "[::1]:8080".
        const bool six = host.find(':') != std::string::npos;
        const std::string hostPort = (six ? "[" + host + "]" : host) + ":" + std::to_string(port);
        if (const auto to = RoutedHostPort(hostPort)) {
            // The last colon is the port's; an IPv6 host has colons of its own.
            const auto colon = to->rfind(':');
            QUrl routed(url);
            routed.setHost(QString::fromStdString(to->substr(0, colon)));
            routed.setPort(std::stoi(to->substr(colon + 1)));
            info.redirect(routed);
            return;
        }
    }
    if (HeldByOtherUser(host, port)) info.block(true);
}

}  // namespace pelorin
