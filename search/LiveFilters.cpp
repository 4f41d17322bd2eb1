/*
 * Holds the value side of the live filters: their names, the time and duration limits they stand
 * for, and the conversion of published times to and from Unix seconds. Names and periods are found
 * by using an enum's value as an index, so the tables and the enums must keep the same order.
 * Times are worked out in UTC with plain calendar arithmetic, without the machine's time zone. The
 * last function carries the chosen sort over to the result table.
 */
#include "search/LiveFilters.h"

#include <array>
#include <charconv>
#include <ctime>

#include "search/ResultTable.h"

namespace pelorin {
namespace {

constexpr std::array<std::string_view, 3> kSorts = {"relevance", "views", "date"};
constexpr std::array<std::string_view, 6> kDates = {"any",  "hour",  "today",
                                                    "week", "month", "year"};
constexpr std::array<std::string_view, 4> kDurations = {"any", "short", "medium", "long"};
// Seconds back from the search's time, by LiveDate. "today" is the last 24 hours rather than since
// midnight, a month is 30 days and a year 365.
constexpr std::int64_t kPeriods[] = {0, 3600, 86400, 7 * 86400, 30 * 86400, 365 * 86400};

// Matches the exact spelling, capitals included, and returns the position as the enum's value.
template <class Enum, std::size_t N>
std::optional<Enum> Find(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to begin in March, which puts the leap day last; January and February
    // therefore count to the year before.
    y -= m <= 2;
    // Division rounds toward zero, so a negative year is first moved down by 399 to land in the
    // right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: 1 March gives 0 and 1 April (153 + 2) / 5 = 31. The unsigned sum with -3
    // wraps round to the intended month number.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years; 719468 is the days from 0000-03-01 to 1970-01-01, which
    // itself comes out as 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The digits at [at, at + width) as a number; -1 when they are not all digits.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
    if (at + width > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> LiveFilters::Since() const {
    if (date == LiveDate::Any) return std::nullopt;
    return now - kPeriods[static_cast<std::size_t>(date)];
}

bool LiveFilters::DurationFits(std::int64_t seconds) const {
    if (seconds < 0) return true;
    switch (duration) {
        case LiveDuration::Short:
            return seconds < 240;
        case LiveDuration::Medium:
            // Both ends belong to medium: 239 seconds is short, 240 and 1200 are medium, 1201 is
            // long.
            return seconds >= 240 && seconds <= 1200;
        case LiveDuration::Long:
            return seconds > 1200;
        case LiveDuration::Any:
            break;
    }
    return true;
}

std::optional<LiveSort> ParseLiveSort(std::string_view name) {
    return Find<LiveSort>(kSorts, name);
}
std::optional<LiveDate> ParseLiveDate(std::string_view name) {
    return Find<LiveDate>(kDates, name);
}
std::optional<LiveDuration> ParseLiveDuration(std::string_view name) {
    return Find<LiveDuration>(kDurations, name);
}
// at() throws for a value outside the enum instead of reading past the table.
std::string_view LiveSortName(LiveSort sort) { return kSorts.at(static_cast<std::size_t>(sort)); }
std::string_view LiveDateName(LiveDate date) { return kDates.at(static_cast<std::size_t>(date)); }
std::string_view LiveDurationName(LiveDuration duration) {
    return kDurations.at(static_cast<std::size_t>(duration));
}

std::string Rfc3339(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::optional<std::int64_t> PublishedSeconds(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Digits alone are always taken as seconds, so "20240115" is not read as a date. A number too
    // large for 64 bits gives nothing.
    if (text.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    // The length is tested before the separators are indexed, so a short text never gets read past
    // its end.
    if (y < 0 || text.size() < 10 || text[4] != '-' || text[7] != '-' || mo < 1 || mo > 12 ||
        d < 1 || d > 31) {
        return std::nullopt;
    }
    std::int64_t seconds =
        DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400;
    // A date alone means its midnight in UTC.
    if (text.size() == 10) return seconds;
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    // Second 60 is let through for leap seconds and counts as the next minute's first. A valid s
    // proves at least 19 characters, so the colons can be indexed after it.
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60 || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    seconds += h * 3600 + mi * 60 + s;
    std::size_t at = 19;
    // Fractions of a second are skipped, not rounded.
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
    const std::string_view zone = text.substr(at);
    if (zone.empty() || zone == "Z") return seconds;
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const int zh = Digits(zone, 1, 2), zm = Digits(zone, 4, 2);
        if (zh < 0 || zh > 23 || zm < 0 || zm > 59) return std::nullopt;
        const std::int64_t offset = zh * 3600 + zm * 60;
        // A zone ahead of UTC is subtracted: 12:00:00+03:00 is 09:00:00 UTC.
        return zone[0] == '+' ? seconds - offset : seconds + offset;
    }
    return std::nullopt;
}

void ApplyLiveOrder(ResultTable& table, const LiveFilters& filters) {
    if (filters.sort == LiveSort::Date) {
        table.SetOrder({ResultField::YAYIN, true});
    } else if (table.Order().field == ResultField::YAYIN) {
        // Only an order by published time is replaced; an order by another column stays.
        table.SetOrder({ResultField::HIT, true});
    }
}

}  // namespace pelorin
