#pragma once
// Which hosts an API source may send its key to, for every API source: the
// key travels in the request's address, so in clear text only to this
// machine.
#include <string_view>

namespace pelorin {

// `localhost` in any letter case, `[::1]`, or 127.a.b.c with each number
// 0-255 written without leading zeros. Nothing else: a name such as
// 127.0.0.1.example.com resolves wherever its owner likes.
bool IsLoopbackHost(std::string_view host);

// Whether `host` ("scheme://host[:port]", a trailing slash allowed) may
// serve an API: https, or http on a loopback host, with nothing after the
// host and port.
bool UsableApiHost(std::string_view host);

}  // namespace pelorin
