#include "settings/net/GetUrl.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

#include "settings/net/PageLoader.h"
#include "settings/net/TransferDriver.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

constexpr std::size_t kChunk = 4095;

// The body is taken in reads of kChunk bytes from its start, each read as a
// zero-terminated text: a NUL drops the rest of its chunk. The chunks are cut
// at fixed offsets (0, 4095, 8190, ...) — what a blocking read of a full
// buffer gives — rather than at the sizes libcurl happens to deliver, so the
// result does not depend on how the bytes came over the network.
std::string ChunksAsTexts(std::string_view body) {
    std::string result;
    for (std::size_t at = 0; at < body.size(); at += kChunk) {
        const std::string_view chunk = body.substr(at, kChunk);
        result.append(chunk.data(), strnlen(chunk.data(), chunk.size()));
    }
    return result;
}

bool IsTakenStatus(long status) { return status == 200 || status == 302; }

std::string WithScheme(const std::string& address) {
    return LowerAscii(address).find("http://") == std::string::npos ? "http://" + address : address;
}

}  // namespace

UrlAnswer FetchURL(const std::string& address, const GetUrlLimits& limits, bool* ok) {
    if (ok) *ok = true;
    // Always from the server, never from a cache on the way.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"),
                          "Pragma: no-cache"),
        &curl_slist_free_all);
    // Redirects are not followed: a 302 answers with its own body, which the
    // status rule takes just like a 200's. Past the size limit the transfer
    // ends, and the bytes read so far are the body.
    Transfer transfer(
        {.userAgent = "InetURL:/1.0", .timeLimit = limits.total, .connectLimit = limits.connect},
        limits.bodyLimit);
    if (!transfer.Valid()) {
        if (ok) *ok = false;
        return {};
    }
    transfer.TakeBodyOnlyFor(&IsTakenStatus);  // no body is read for other statuses
    curl_easy_setopt(transfer.Easy(), CURLOPT_HTTPHEADER, headers.get());
    transfer.SetAddress(EscapeRequestAddress(WithScheme(address)));
    TransferDriver driver;
    // A failure mid-body keeps the chunks read so far.
    if (driver.Start(transfer)) driver.Run({.stop = limits.abandon}, [](Transfer&) {});
    const long status = transfer.Status();
    if (IsTakenStatus(status)) return {status, ChunksAsTexts(transfer.Body())};
    return {status, {}};
}

std::string GetURL(const std::string& address, const GetUrlLimits& limits) {
    bool ok = false;
    UrlAnswer answer = FetchURL(address, limits, &ok);
    if (!ok) return {};
    if (IsTakenStatus(answer.status)) return std::move(answer.body);
    return answer.status == 0 ? "Status:" : "Status:" + std::to_string(answer.status);
}

}  // namespace pelorin
