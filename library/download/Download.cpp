#include "library/download/Download.h"

namespace pelorin {

std::string DownloadToken(std::string_view locationUrl) {
    // 1-based position p of "&t=" (0 when missing); the token starts at p + 3.
    const auto found = locationUrl.find("&t=");
    const std::size_t p = found == std::string_view::npos ? 0 : found + 1;
    const std::size_t start = p + 3 - 1;
    return start < locationUrl.size() ? std::string(locationUrl.substr(start)) : std::string();
}

}  // namespace pelorin
