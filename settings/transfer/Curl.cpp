/*
 * Builds easy handles from a CurlSetup, running libcurl's process-wide set-up first; the returned
 * CurlEasy owns the handle and cleans it up.
 */
#include "settings/transfer/Curl.h"

namespace pelorin {

// The function-local static makes the first call thread-safe.
void EnsureCurlGlobalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

CurlEasy NewCurlEasy(const CurlSetup& setup) {
    EnsureCurlGlobalInit();
    CurlEasy handle(curl_easy_init());
    CURL* const easy = handle.get();
    if (!easy) return handle;
    // Without this, a name lookup's timeout may use signals, which is unsafe with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, setup.userAgent);
    // A negative count also turns redirects off; libcurl itself would take -1 as no limit.
    if (setup.maxRedirects > 0) {
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, setup.maxRedirects);
    } else {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    }
    if (setup.connectLimit) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(setup.connectLimit->count()));
    }
    // Connecting counts towards this limit too, and 0 means none.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(setup.timeLimit.count()));
    return handle;
}

}  // namespace pelorin
