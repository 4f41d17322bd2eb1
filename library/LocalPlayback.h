#pragma once
// The local video player's rules that need no media engine: the time shown,
// where a seek lands, and whether a file that came to its end was cut short.
// Times are in milliseconds.
#include <cstdint>
#include <string>

namespace pelorin {

// "m:ss", or "h:mm:ss" from an hour on; a negative time shows as "0:00".
std::string PlaybackClock(std::int64_t ms);

// Where a seek by `step` (negative: back) from `position` lands: never before
// the start, nor past `length` when that is known (greater than 0).
std::int64_t SeekTarget(std::int64_t position, std::int64_t step, std::int64_t length);

// A file whose last picture or sound came more than a second before the
// length its container gives has been cut short. An unknown length (0) says
// nothing.
bool EndedEarly(std::int64_t lastPosition, std::int64_t length);

}  // namespace pelorin
