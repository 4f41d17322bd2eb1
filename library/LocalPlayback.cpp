#include "library/LocalPlayback.h"

#include <algorithm>
#include <cstdio>

namespace pelorin {
namespace {

// Streams of one file seldom end together: an audio track may run a few
// frames past the picture, and a container's length is rounded.
constexpr std::int64_t kEndSlackMs = 1000;

}  // namespace

std::string PlaybackClock(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

std::int64_t SeekTarget(std::int64_t position, std::int64_t step, std::int64_t length) {
    const std::int64_t target = std::max<std::int64_t>(position + step, 0);
    return length > 0 ? std::min(target, length) : target;
}

bool EndedEarly(std::int64_t lastPosition, std::int64_t length) {
    return length > 0 && lastPosition < length - kEndSlackMs;
}

}  // namespace pelorin
