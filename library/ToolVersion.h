#pragma once
// The download tool's version, as `TOOL --version` prints it: a date,
// "YYYY.MM.DD", with perhaps a further ".N". Sites change what they send
// faster than a distribution's copy of the tool follows, so a failure of an
// old copy says more than its error line: get a newer one.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

struct ToolVersion {
    std::string text;  // the first line, trimmed
    std::chrono::year_month_day date;
};

// How old a copy may be before its failures are put down to its age.
inline constexpr std::chrono::days kToolAgeLimit{180};

// The version in the tool's answer; nothing when its first line is no such
// date.
std::optional<ToolVersion> ParseToolVersion(std::string_view output);

// Whether the copy is older than `limit` at `now` (the settings page says so of a copy older
// than a year).
bool ToolTooOld(const ToolVersion& version, std::chrono::system_clock::time_point now,
                std::chrono::days limit = kToolAgeLimit);

}  // namespace pelorin
