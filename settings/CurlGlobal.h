#pragma once
#include <curl/curl.h>

namespace pelorin {

// libcurl's process-wide set-up, done once before the first handle; the
// function-local static makes the first call thread-safe.
inline void EnsureCurlGlobalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

}  // namespace pelorin
