#pragma once
// The one libcurl easy-handle set-up, shared by every transfer: plain HTTP or
// HTTPS only, no signals, the caller's User-Agent, time limits and redirects.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "settings/net/LoopbackGuard.h"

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

// What the loopback rule (LoopbackGuard.h) needs beside a handle, for as long
// as the handle lives: the "host:port" of a connection it refused (empty when
// none was), and the run's route (RunRoutes.h) in libcurl's list.
struct CurlGuard {
    CurlGuard() = default;
    ~CurlGuard();
    CurlGuard(const CurlGuard&) = delete;
    CurlGuard& operator=(const CurlGuard&) = delete;

    std::string refused;
    curl_slist* connectTo = nullptr;
    // The connection last found to be this user's, as "local peer": a
    // request on that same connection (kept alive) needs no second look, as
    // the two ends of an open connection cannot change hands.
    std::string allowedConnection;
    // The address last found to be this user's before a socket was made.
    std::string allowedAddress;
    LoopbackChecker checker;
};

// A new easy handle set up as `setup` says, after libcurl's process-wide
// set-up; null when libcurl cannot make one. A connection to a loopback
// address is made, and a request sent on it, only when the listener there
// belongs to this user; `guard` (which must outlive the handle) then tells
// which address was refused, and the transfer ends with
// CURLE_COULDNT_CONNECT or CURLE_ABORTED_BY_CALLBACK.
CurlEasy NewCurlEasy(const CurlSetup& setup, CurlGuard& guard);

}  // namespace pelorin
