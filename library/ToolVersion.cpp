/*
 * Turns the first line of a version answer into a checked calendar date and measures that date
 * against a given time. The helpers take the view by reference and cut off what they matched, so
 * ParseToolVersion reads from left to right, and a failed piece ends the parse with nothing.
 */
#include "library/ToolVersion.h"

#include <charconv>

#include "settings/Text.h"

namespace pelorin {
namespace {

// The number at the start of `text` with `digits` digits, then `text` past it.
std::optional<unsigned> Number(std::string_view& text, std::size_t digits) {
    if (text.size() < digits) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + digits, value);
    // Stopping short means too few digits: in "2024.1.5" the month reads "1." and fails.
    if (ec != std::errc() || end != text.data() + digits) return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

bool Dot(std::string_view& text) {
    if (text.empty() || text.front() != '.') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<ToolVersion> ParseToolVersion(std::string_view output) {
    const std::string_view line = TrimControls(output.substr(0, output.find('\n')));
    std::string_view rest = line;
    const auto year = Number(rest, 4);
    if (!year || !Dot(rest)) return std::nullopt;
    const auto month = Number(rest, 2);
    if (!month || !Dot(rest)) return std::nullopt;
    const auto day = Number(rest, 2);
    if (!day) return std::nullopt;
    // "2024.05.011" stops here, since a third digit follows the day.
    if (!rest.empty() && rest.front() != '.') return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                           std::chrono::month(*month), std::chrono::day(*day)};
    // Refuses days the calendar lacks, such as 2023.02.30.
    if (!date.ok()) return std::nullopt;
    return ToolVersion{std::string(line), date};
}

bool ToolTooOld(const ToolVersion& version, std::chrono::system_clock::time_point now,
                std::chrono::days limit) {
    const auto made = std::chrono::sys_days(version.date);
    // Counted in whole UTC days; an age of exactly `limit` is not yet too old.
    return std::chrono::floor<std::chrono::days>(now) - made > limit;
}

}  // namespace pelorin
