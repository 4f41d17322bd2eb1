/*
 * Derives two listing numbers from a video's index and finds a video by either, recomputing the
 * number for one entry after another, so nothing is stored.
 */
#include "demo/VideoNumbers.h"

#include "demo/Text.h"

namespace pelorin::demo {
std::int64_t GoogleDocId(const Video& video) {
    const std::uint64_t x = Mix64(video.index);
    // Adding 1000 gives at least four digits; the hash's top bit sets the sign.
    const auto magnitude = static_cast<std::int64_t>(x % 9000000000000000ull) + 1000;
    return (x >> 63) ? -magnitude : magnitude;
}

std::int64_t MilliyetNumber(const Video& video) {
    return 240000 + static_cast<std::int64_t>(video.index) * 13;
}

const Video* FindByDocId(const Catalog& catalog, std::string_view docId) {
    for (const auto& v : catalog.Videos()) {
        // Compared as text, so a leading zero or plus sign matches nothing.
        if (std::to_string(GoogleDocId(v)) == docId) return &v;
    }
    return nullptr;
}

const Video* FindByMilliyetNumber(const Catalog& catalog, std::string_view number) {
    for (const auto& v : catalog.Videos()) {
        if (std::to_string(MilliyetNumber(v)) == number) return &v;
    }
    return nullptr;
}

}  // namespace pelorin::demo
