#pragma once
// The one libcurl easy-handle set-up, shared by every transfer: plain HTTP or
// HTTPS only, no signals, the caller's User-Agent, time limits and redirects.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>

namespace pelorin {

// libcurl's process-wide set-up, done once before the first handle (easy or
// multi); safe to call from any thread.
void EnsureCurlGlobalInit();

struct CurlEasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlSetup {
    const char* userAgent = nullptr;
    std::chrono::milliseconds timeLimit{0};                   // for the whole transfer
    std::optional<std::chrono::milliseconds> connectLimit{};  // libcurl's own when not given
    long maxRedirects = 0;  // redirects (to HTTP or HTTPS) followed; none when 0
};

// A new easy handle set up as `setup` says, after libcurl's process-wide
// set-up; null when libcurl cannot make one.
CurlEasy NewCurlEasy(const CurlSetup& setup);

}  // namespace pelorin
