#include "settings/GetUrl.h"

#include <curl/curl.h>

#include <cstring>

#include "settings/CurlGlobal.h"
#include "settings/PageLoader.h"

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

size_t OnBody(char* data, size_t, size_t n, void* user) noexcept {
    auto* easy = static_cast<CURL*>(user);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (!IsTakenStatus(status)) return 0;  // no body is read for other statuses
    ChunkReader* reader = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &reader);
    try {
        reader->Take(data, n);
    } catch (...) {
        return 0;
    }
    return n;
}

std::string WithScheme(const std::string& address) {
    std::string lowered = address;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered.find("http://") == std::string::npos ? "http://" + address : address;
}

// Redirects are not followed: a 302 answers with its own body, which the
// status rule takes just like a 200's.
void Configure(CURL* easy, const std::string& url, curl_slist* headers, ChunkReader& reader,
               const GetUrlLimits& limits) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "InetURL:/1.0");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &reader);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, easy);
}

}  // namespace

std::string GetURL(const std::string& address, const GetUrlLimits& limits) {
    EnsureCurlGlobalInit();
    CURL* easy = curl_easy_init();
    if (!easy) return {};
    // Always from the server, never from a cache on the way.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    ChunkReader reader;
    Configure(easy, EscapeRequestAddress(WithScheme(address)), headers, reader, limits);
    curl_easy_perform(easy);  // a failure mid-body keeps the chunks read so far
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    if (IsTakenStatus(status)) return reader.Finish();
    return status == 0 ? "Status:" : "Status:" + std::to_string(status);
}

}  // namespace pelorin
