#include "settings/GetUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "settings/Curl.h"
#include "settings/PageLoader.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

constexpr std::size_t kChunk = 4095;

// The body is taken in reads of kChunk bytes from its start, each read as a
// zero-terminated text: a NUL drops the rest of its chunk. The chunks are cut
// at fixed offsets (0, 4095, 8190, ...) — what a blocking read of a full
// buffer gives — rather than at the sizes libcurl happens to deliver, so the
// result does not depend on how the bytes came over the network.
class ChunkReader {
  public:
    void Take(const char* data, std::size_t n) {
        while (n > 0) {
            const std::size_t take = std::min(n, kChunk - chunk_.size());
            chunk_.append(data, take);
            data += take;
            n -= take;
            if (chunk_.size() == kChunk) Flush();
        }
    }

    std::string Finish() {
        Flush();
        return std::move(result_);
    }

  private:
    void Flush() {
        result_.append(chunk_.data(), strnlen(chunk_.data(), chunk_.size()));
        chunk_.clear();
    }

    std::string chunk_;
    std::string result_;
};

bool IsTakenStatus(long status) { return status == 200 || status == 302; }

struct Transfer {
    CURL* easy = nullptr;
    ChunkReader reader;
    std::size_t left;  // bytes still taken before the limit
};

size_t OnBody(char* data, size_t, size_t n, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!IsTakenStatus(status)) return 0;  // no body is read for other statuses
    const std::size_t take = std::min(n, transfer.left);
    try {
        transfer.reader.Take(data, take);
    } catch (...) {
        return 0;
    }
    transfer.left -= take;
    return take == n ? n : 0;  // past the limit the transfer ends here
}

int OnProgress(void* abandon, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<const std::atomic<bool>*>(abandon)->load() ? 1 : 0;
}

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
    Transfer transfer;
    transfer.left = limits.bodyLimit;
    // Redirects are not followed: a 302 answers with its own body, which the
    // status rule takes just like a 200's.
    const CurlEasy easy = NewCurlEasy({.userAgent = "InetURL:/1.0",
                                       .timeLimit = limits.total,
                                       .connectLimit = limits.connect,
                                       .onBody = &OnBody,
                                       .bodyData = &transfer});
    if (!easy) {
        if (ok) *ok = false;
        return {};
    }
    transfer.easy = easy.get();
    const std::string url = EscapeRequestAddress(WithScheme(address));
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    if (limits.abandon) {
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, limits.abandon);
        curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
    }
    curl_easy_perform(easy.get());  // a failure mid-body keeps the chunks read so far
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (IsTakenStatus(status)) return {status, transfer.reader.Finish()};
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
