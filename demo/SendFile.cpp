#include "demo/SendFile.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace pelorin::demo {
namespace {

struct Span {
    std::size_t first = 0, size = 0;  // size 0: the range cannot be satisfied
};

// The one range asked for, clamped to the file; nullopt when none or several
// are asked for. The library has checked the header's syntax: a first byte
// of -1 stands for a suffix ("bytes=-N"), a last byte of -1 for "to the end".
std::optional<Span> AskedRange(const httplib::Ranges& ranges, std::size_t size) {
    if (ranges.size() != 1) return std::nullopt;
    const auto [first, last] = ranges.front();
    if (first < 0) {
        const std::size_t n = std::min(static_cast<std::size_t>(std::max<ssize_t>(last, 0)), size);
        return Span{size - n, n};
    }
    const auto start = static_cast<std::size_t>(first);
    if (start >= size || (last >= 0 && last < first)) return Span{};
    const std::size_t end = last < 0 ? size : std::min(size, static_cast<std::size_t>(last) + 1);
    return Span{start, end - start};
}

void SendSlowly(httplib::Response& res, std::string body, const char* type, int slowMs) {
    const auto data = std::make_shared<const std::string>(std::move(body));
    const auto pause = std::chrono::milliseconds(std::min(slowMs, kMaxSlowMs));
    res.set_content_provider(
        data->size(), type,
        [data, pause](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            const std::size_t n = std::min({length, kSlowPiece, data->size() - offset});
            if (!sink.write(data->data() + offset, n)) return false;
            if (offset + n < data->size()) std::this_thread::sleep_for(pause);
            return true;
        });
}

}  // namespace

void SendFile(const httplib::Request& req, httplib::Response& res, std::string bytes,
              const char* type, int slowMs) {
    const std::size_t size = bytes.size();
    const std::optional<Span> range = AskedRange(req.ranges, size);
    // This version of the library, left to answer a range itself, names
    // bytes past the end in Content-Range and reads past the body for them:
    // the range is answered here, and the library is left none to apply.
    const_cast<httplib::Request&>(req).ranges.clear();
    res.set_header("Accept-Ranges", "bytes");
    if (range && range->size == 0) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    if (range) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                            std::to_string(range->first + range->size - 1) + "/" +
                                            std::to_string(size));
        bytes = bytes.substr(range->first, range->size);
    }
    if (slowMs > 0) return SendSlowly(res, std::move(bytes), type, slowMs);
    res.set_content(bytes, type);
}

}  // namespace pelorin::demo
