#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace pelorin {

// So that an unreachable or stalled server cannot hold up the caller for long.
struct GetUrlLimits {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{30000};
    // The body is read up to this many bytes; the rest is not fetched, and
    // the result is what was read (the texts fetched are a line each).
    std::size_t bodyLimit = 1024 * 1024;
    // When set, the fetch gives up soon after *abandon becomes true (the
    // result is then "Status:", as for a failed connection).
    const std::atomic<bool>* abandon = nullptr;
};

// What a fetch gave: the HTTP status (0 when none could be had) and, for
// status 200 or 302, the body as GetURL reads it.
struct UrlAnswer {
    long status = 0;
    std::string body;
};

// Blocking fetch of one plain-HTTP address; `ok` is false only when no
// transfer handle could be made.
UrlAnswer FetchURL(const std::string& address, const GetUrlLimits& limits, bool* ok = nullptr);

// Blocking fetch of one plain-HTTP address. Returns the body (bytes as they
// came, cut at a NUL inside each 4095-byte chunk) for status 200 or 302,
// "Status:" + code for any other status ("Status:" alone when no status could
// be had), or the empty text when no transfer handle can be made.
std::string GetURL(const std::string& address, const GetUrlLimits& limits = {});

}  // namespace pelorin
