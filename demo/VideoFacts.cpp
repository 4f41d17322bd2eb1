/*
 * Derives a channel, a publishing date and a UUID for a catalogue video from its index, so channel
 * and UUID stay the same on each call, and the date does as long as callers pass the same start.
 * Filtered drops and sorts videos by those dates together with the catalogue's durations and
 * views. IsoTime and ParseIsoTime turn Unix seconds into UTC text and back.
 */
#include "demo/VideoFacts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "demo/Text.h"

namespace pelorin::demo {
namespace {

constexpr std::array<DemoChannel, 4> kChannels = {{
    {"Pelorin Demo", "UCpelorinDemo0000000000", "x2pelorin", "pelorin_demo"},
    {"Kedi D\xC3\xBCnyas\xC4\xB1", "UCkediDunyasi0000000000", "x2kedi", "kedi_dunyasi"},
    {"M\xC3\xBCzik Kutusu", "UCmuzikKutusu0000000000", "x2muzik", "muzik_kutusu"},
    {"Gezgin", "UCgezgin000000000000000", "x2gezgin", "gezgin"},
}};

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kSpanHours = 3 * 365 * 24;

// Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last: January and February belong to
    // the year before. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

const DemoChannel& ChannelOf(const Video& video) {
    return kChannels[video.index % kChannels.size()];
}

// Ages are whole hours below kSpanHours plus twenty minutes: index 100 gives 70000 % 26280 = 17440
// hours.
std::int64_t PublishedAt(const Video& video, std::int64_t start) {
    const auto i = static_cast<std::int64_t>(video.index);
    return start - ((i * i * 7) % kSpanHours) * kHour - 20 * 60;
}

std::string IsoTime(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::int64_t ParseIsoTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return -1;
    }
    const auto number = [&](std::size_t at, std::size_t width) -> int {
        int value = 0;
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + width, value);
        return error == std::errc() && end == first + width ? value : -1;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2),
              mi = number(14, 2), s = number(17, 2);
    // from_chars takes a minus sign, so "-5" comes back as -5 and the lower bounds must refuse it.
    // Second 60 admits a leap second.
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 60) {
        return -1;
    }
    return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
           h * kHour + mi * 60 + s;
}

std::vector<const Video*> Filtered(std::vector<const Video*> found, const DemoFilter& filter,
                                   std::int64_t start) {
    std::erase_if(found, [&](const Video* v) {
        const int seconds = DurationSeconds(v->duration);
        return (filter.after >= 0 && PublishedAt(*v, start) < filter.after) ||
               (filter.minSeconds >= 0 && seconds < filter.minSeconds) ||
               (filter.maxSeconds >= 0 && seconds > filter.maxSeconds);
    });
    // Stable sorting leaves videos that tie in the order in which they were passed in.
    if (filter.order == DemoFilter::Order::Views) {
        std::stable_sort(found.begin(), found.end(),
                         [](const Video* a, const Video* b) { return a->views > b->views; });
    } else if (filter.order == DemoFilter::Order::Newest) {
        std::stable_sort(found.begin(), found.end(), [&](const Video* a, const Video* b) {
            return PublishedAt(*a, start) > PublishedAt(*b, start);
        });
    }
    return found;
}

std::string DemoUuid(const Video& video) {
    // Video 0 mixes 1 and 2, video 1 mixes 3 and 4, so no two videos share an input. The fixed 4
    // and 8 in the format are the UUID's version and variant digits.
    const std::uint64_t a = Mix64(video.index * 2 + 1), b = Mix64(video.index * 2 + 2);
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx",
                  static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                  static_cast<unsigned>(a & 0xFFF), static_cast<unsigned>((b >> 48) & 0xFFF),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace pelorin::demo
