#pragma once
#include <string>

namespace pelorin {

// Blocking fetch of one plain-HTTP address. Returns the body (bytes as they
// came, cut at a NUL inside each 4095-byte chunk) for status 200 or 302,
// "Status:" + code for any other status ("Status:" alone when no status could
// be had), or the empty text when no transfer handle can be made.
std::string GetURL(const std::string& address);

}  // namespace pelorin
