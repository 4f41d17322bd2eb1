#pragma once
// The hidden result-page browser: an HTTP loader on libcurl that renders
// nothing. Navigate starts a transfer and returns at once.
#include <chrono>
#include <cstddef>
#include <memory>

#include "settings/Browser.h"

namespace pelorin {

// The User-Agent the loader sends.
inline constexpr const char* kPageLoaderAgent = "Pelorin/2.0";

struct PageLoaderLimits {
    std::chrono::milliseconds timeLimit{30000};
    std::size_t sizeLimit = 64u * 1024u * 1024u;
};

class PageLoader : public Browser {
  public:
    explicit PageLoader(PageLoaderLimits limits = {});
    ~PageLoader() override;

    void Navigate(const std::string& url) override;
    int ReadyState() const override;
    std::optional<std::string> Document() override;
    bool DocumentInto(std::string& out) override;
    bool TakeDocument(std::string& out) override;
    std::string LocationURL() const override;
    std::string RefusedPeer() const override;
    bool DeclaresCharset() const override;
    void WaitForChange(std::chrono::milliseconds limit) override;
    int UnreachedCode() const override;
    bool MoveByEvents(TransferEvents& events, std::function<void()> loaded) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Percent-encodes the bytes that cannot stand in a request line (blanks,
// controls, '"', '<', '>', 0x80..0xFF) and '#' (which would cut the address
// short) as that byte; all else, '%' included, stays as it is.
std::string EscapeRequestAddress(const std::string& address);

}  // namespace pelorin
