#pragma once
// The maker's server names the player page and the side panel's page in two
// short texts. Whoever is on the network path controls them, so a text
// becomes an address only when it plainly is a web address.
#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin {

inline constexpr std::size_t kRemoteAddressLimit = 2048;

// Whether `text` is an absolute http or https address with a host (something
// before its path, query or fragment, holding no blank) and no control bytes.
bool IsWebAddress(std::string_view text);

// The text up to its first line break, without blanks around it, when that
// is an absolute http or https address with a host, of at most
// kRemoteAddressLimit bytes and without control bytes; else the empty text.
std::string RemoteAddress(std::string_view text);

}  // namespace pelorin
