#pragma once
// Where this run sends the connections for one loopback "host:port": when
// another program holds the demo server's address, the program starts its
// own demo server on a free port and every request for the address the
// settings name goes there instead, for this run only (the settings file is
// not changed). The requests keep their address (and Host header): only the
// connection goes elsewhere, so the pages the server builds from that header
// keep naming the address of the settings, which is routed in turn.
//
// One table for the process: set by the window once, before its first
// request, and cleared when the run's server ends; read by the one libcurl
// set-up, by the browser engine's request filter and by the download tool.
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

// Connections for `from` ("127.0.0.1:8461") go to `to` ("127.0.0.1:41234").
// An empty `to` clears the route.
void SetRunRoute(std::string_view from, std::string_view to);

// The "host:port" that connections for `hostPort` go to, when routed.
std::optional<std::string> RoutedHostPort(std::string_view hostPort);

// `url` (http) with its "host:port" replaced when that is routed; as it is
// otherwise.
std::string RoutedAddress(std::string_view url);

// libcurl's form of the route, "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT";
// empty when there is none.
std::string CurlConnectTo();

// Sets a route for its lifetime (and clears it when it ends).
class ScopedRunRoute {
  public:
    ScopedRunRoute(std::string_view from, std::string_view to) : from_(from) {
        SetRunRoute(from, to);
    }
    ~ScopedRunRoute() { SetRunRoute(from_, {}); }
    ScopedRunRoute(const ScopedRunRoute&) = delete;
    ScopedRunRoute& operator=(const ScopedRunRoute&) = delete;

  private:
    std::string from_;
};

}  // namespace pelorin
