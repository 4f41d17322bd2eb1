#pragma once
// One HTTP transfer for the transfer driver: an easy handle set up the one
// way (Curl.h), the address it asks, and the answer's body, kept up to a size
// cap. A transfer may be started again with a new address; its handle keeps
// its settings, and the driver's connections stay open for it.
#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "settings/transfer/Curl.h"

namespace pelorin {

class Transfer {
  public:
    // A body longer than `sizeLimit` bytes ends the transfer once the cap is
    // reached; the bytes up to the cap are kept.
    Transfer(const CurlSetup& setup, std::size_t sizeLimit);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // False when libcurl could make no handle: such a transfer never starts.
    bool Valid() const { return easy_ != nullptr; }
    // For the settings and the facts beyond the common ones.
    CURL* Easy() const { return easy_.get(); }

    // The address of the next start, sent as it is; what the last run left
    // (body, cap, result) is cleared.
    void SetAddress(std::string address);
    const std::string& Address() const { return address_; }

    // Only an answer whose status passes `wanted` has its body taken; any
    // other ends the transfer at its first body byte.
    void TakeBodyOnlyFor(bool (*wanted)(long status)) { wanted_ = wanted; }

    const std::string& Body() const { return body_; }
    std::string TakeBody() { return std::move(body_); }
    // Hands the body over for `other`'s buffer, which the next body reuses.
    void SwapBody(std::string& other) { body_.swap(other); }
    bool TooLarge() const { return tooLarge_; }  // the cap ended the transfer
    // The last answer's HTTP status; 0 while none has come.
    long Status() const;
    // How the transfer ended; set by the driver when it ends.
    CURLcode Result() const { return result_; }
    // The loopback "host:port" the last run did not connect to because
    // another user's program listens there; empty when it did not refuse.
    const std::string& RefusedPeer() const { return guard_.refused; }

  private:
    friend class TransferDriver;
    static size_t OnBody(char* data, size_t, size_t n, void* self) noexcept;

    CurlGuard guard_;  // before the handle: it outlives it
    CurlEasy easy_;
    std::size_t sizeLimit_;
    bool (*wanted_)(long) = nullptr;
    std::string address_;  // libcurl reads it as long as the transfer runs
    std::string body_;
    bool tooLarge_ = false;
    CURLcode result_ = CURLE_OK;
};

}  // namespace pelorin
