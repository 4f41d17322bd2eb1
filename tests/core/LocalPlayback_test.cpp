#include "library/player/LocalPlayback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pelorin {
namespace {

TEST(LocalPlayback, Clock) {
    const struct {
        std::int64_t ms;
        const char* shown;
    } cases[] = {
        {0, "0:00"},          {999, "0:00"},          {61'500, "1:01"},
        {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {36'125'000, "10:02:05"},
        {-4000, "0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaybackClock(c.ms), c.shown) << c.ms;
}

TEST(LocalPlayback, SeekTargets) {
    const struct {
        std::int64_t position, step, length, target;
    } cases[] = {
        {10'000, 5'000, 60'000, 15'000},  {3'000, -5'000, 60'000, 0},
        {58'000, 30'000, 60'000, 60'000}, {58'000, 30'000, 0, 88'000},  // length not known
        {20'000, -30'000, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SeekTarget(c.position, c.step, c.length), c.target)
            << c.position << " " << c.step << " " << c.length;
    }
}

TEST(LocalPlayback, EndedEarly) {
    const struct {
        std::int64_t last, length;
        bool early;
    } cases[] = {
        {7'945, 8'025, false},  // the last frame, a frame's time before the end
        {7'000, 8'025, true},    {2'465, 8'025, true}, {2'465, 0, false},  // no length to go by
        {40'100, 40'020, false},  // a stream a little longer than the container says
    };
    for (const auto& c : cases) EXPECT_EQ(EndedEarly(c.last, c.length), c.early) << c.last;
}

}  // namespace
}  // namespace pelorin
