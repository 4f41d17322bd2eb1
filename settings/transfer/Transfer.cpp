/*
 * Ties a libcurl easy handle to its Transfer object: the constructor registers the object with the
 * handle, SetAddress readies it for a run, and OnBody collects the answer during it.
 */
#include "settings/transfer/Transfer.h"

#include <algorithm>

namespace pelorin {

Transfer::Transfer(const CurlSetup& setup, std::size_t sizeLimit)
    : easy_(NewCurlEasy(setup, guard_)), sizeLimit_(sizeLimit) {
    if (!easy_) return;
    curl_easy_setopt(easy_.get(), CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy_.get(), CURLOPT_WRITEDATA, this);
    // TransferDriver::Reap reads this pointer back to find the Transfer behind a finished handle.
    curl_easy_setopt(easy_.get(), CURLOPT_PRIVATE, this);
}

void Transfer::SetAddress(std::string address) {
    address_ = std::move(address);
    body_.clear();
    tooLarge_ = false;
    result_ = CURLE_OK;
    guard_.refused.clear();
    if (easy_) curl_easy_setopt(easy_.get(), CURLOPT_URL, address_.c_str());
}

long Transfer::Status() const {
    long status = 0;
    if (easy_) curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

size_t Transfer::OnBody(char* data, size_t, size_t n, void* user) noexcept {
    auto& self = *static_cast<Transfer*>(user);
    if (self.wanted_ && !self.wanted_(self.Status())) return 0;
    // With a cap of 10 and 8 bytes held, a block of 2 fits exactly; a block of 3 leaves 2 kept,
    // sets tooLarge_ and returns 0, which makes libcurl abort.
    const std::size_t take = std::min(n, self.sizeLimit_ - self.body_.size());
    try {
        self.body_.append(data, take);
    } catch (...) {
        return 0;
    }
    if (take == n) return n;
    self.tooLarge_ = true;
    return 0;
}

}  // namespace pelorin
