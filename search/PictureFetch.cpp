#include "search/PictureFetch.h"

#include <curl/curl.h>

#include <list>
#include <memory>

#include "settings/Curl.h"

namespace pelorin {
namespace {

struct Transfer {
    PictureJob job;
    std::string body;
    std::size_t limit = 0;
    CurlEasy easy;
};

size_t TakeBody(char* data, size_t, size_t n, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.body.size() + n > transfer.limit) return 0;
    try {
        transfer.body.append(data, n);
    } catch (...) {
        return 0;
    }
    return n;
}

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// The body when the transfer ended with a 200 answer.
std::optional<std::string> Result(Transfer& transfer, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status != 200 || transfer.body.empty()) return std::nullopt;
    return std::move(transfer.body);
}

}  // namespace

void FetchPictures(const PictureFetchLimits& limits,
                   const std::function<std::optional<PictureJob>()>& next,
                   const std::function<void(const PictureJob&, std::optional<std::string>)>& done,
                   const std::atomic<bool>& stop) {
    EnsureCurlGlobalInit();
    std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    if (!multi) return;
    // One connection per host is reused by the next transfer to it.
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(limits.parallel));
    std::list<Transfer> running;
    bool more = true;

    const auto fill = [&] {
        while (more && static_cast<int>(running.size()) < limits.parallel && !stop) {
            std::optional<PictureJob> job = next();
            if (!job) {
                more = false;
                break;
            }
            Transfer& transfer = running.emplace_back();
            transfer.job = std::move(*job);
            transfer.limit = limits.sizeLimit;
            transfer.easy = NewCurlEasy({.userAgent = "Pelorin",
                                         .timeLimit = limits.timeLimit,
                                         .maxRedirects = 3,
                                         .onBody = TakeBody,
                                         .bodyData = &transfer});
            if (!transfer.easy ||
                curl_easy_setopt(transfer.easy.get(), CURLOPT_URL, transfer.job.address.c_str()) !=
                    CURLE_OK ||
                curl_easy_setopt(transfer.easy.get(), CURLOPT_PRIVATE, &transfer) != CURLE_OK ||
                curl_multi_add_handle(multi.get(), transfer.easy.get()) != CURLM_OK) {
                PictureJob failed = std::move(transfer.job);
                running.pop_back();
                done(failed, std::nullopt);
            }
        }
    };

    fill();
    while (!running.empty() && !stop) {
        int active = 0;
        curl_multi_perform(multi.get(), &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi.get(), message->easy_handle);
            std::optional<std::string> body = Result(*transfer, code);
            const PictureJob job = std::move(transfer->job);
            running.remove_if([transfer](const Transfer& t) { return &t == transfer; });
            done(job, std::move(body));
        }
        fill();
        if (!running.empty() && !stop) curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    for (Transfer& transfer : running) curl_multi_remove_handle(multi.get(), transfer.easy.get());
}

}  // namespace pelorin
