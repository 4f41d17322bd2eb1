/*
 * Reads settings, JSON members and second counts into plain values, and gives a substitute where
 * the input does not fit: an empty text or 0 for a JSON member, the caller's fallback for an
 * address. The readers that take a member's name look it up through JsonMember, and
 * JsonSecondsText checks its range and then leaves the formatting to ClockText. Nothing is kept
 * between calls except one constant null value that failed lookups share.
 */
#include "search/ApiFields.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "search/ApiHost.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

using Json = nlohmann::json;

bool UsableAddressStart(std::string_view start) {
    return StartsWithNoCase(start, "https://") || StartsWithNoCase(start, "http://");
}

}  // namespace

// The result is a reference into `object` or to the shared null, so it must not outlive `object`.
// Since null is itself no object, lookups can be chained: when the outer member is missing, the
// inner lookup gives null too.
const Json& JsonMember(const Json& object, const char* name) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(name);
    return it == object.end() ? none : *it;
}

std::string JsonText(const Json& object, const char* name) {
    const Json& member = JsonMember(object, name);
    return member.is_string() ? member.get<std::string>() : std::string();
}

// ["a",1,"b"] gives "a,b". The comma depends on `joined` having text, so empty strings at the
// front leave no comma behind: ["","a"] gives "a".
std::string JsonJoined(const Json& array) {
    std::string joined;
    if (!array.is_array()) return joined;
    for (const Json& item : array) {
        if (!item.is_string()) continue;
        if (!joined.empty()) joined += ',';
        joined += item.get_ref<const std::string&>();
    }
    return joined;
}

// Only the values are encoded; names go in as they stand and must already fit an address. An empty
// list gives an empty text, without the "?".
std::string ApiQuery(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string query;
    for (const auto& [name, value] : fields) {
        query += query.empty() ? "?" : "&";
        query += std::string(name) + "=" + PercentEncodeComponent(value);
    }
    return query;
}

std::string ReadApiHost(const IniFile& settings, std::string_view section,
                        std::string_view fallback) {
    std::string host =
        std::string(TrimControls(settings.ReadOrStoreDefault(section, "Host", fallback)));
    if (!UsableApiHost(host)) return std::string(fallback);
    // Callers append paths that start with a slash, so a slash kept here would be doubled.
    // UsableApiHost lets at most one through, so one pop_back is enough.
    if (host.ends_with('/')) host.pop_back();
    return host;
}

std::string PeekApiHost(const IniFile& settings, std::string_view section,
                        std::string_view fallback) {
    const std::string value = settings.Lookup(section, "Host");
    std::string host = std::string(TrimControls(value));
    if (!UsableApiHost(host)) return std::string(fallback);
    if (host.ends_with('/')) host.pop_back();
    return host;
}

int ReadApiPages(const IniFile& settings, std::string_view section) {
    return static_cast<int>(ReadNumber(settings, SettingRow(section, "Pages")));
}

std::string ReadAddressStart(const IniFile& settings, std::string_view section,
                             std::string_view key, std::string_view fallback) {
    const std::string start = settings.ReadOrStoreDefault(section, key, fallback);
    return UsableAddressStart(start) ? start : std::string(fallback);
}

std::string PeekAddressStart(const IniFile& settings, std::string_view section,
                             std::string_view key, std::string_view fallback) {
    // Kept in a local because `start` is a view that is still read after this statement; the
    // return makes the copy.
    const std::string value = settings.Lookup(section, key);
    const std::string_view start = TrimControls(value);
    return std::string(UsableAddressStart(start) ? start : fallback);
}

// 65 gives "1:05", 3600 gives "1:00:00" and 3661 gives "1:01:01". The leading number is never
// padded.
std::string ClockText(std::uint64_t seconds) {
    if (seconds == 0) return {};
    const auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

}  // namespace pelorin

namespace pelorin {
namespace {

// Ten years: no video runs longer.
constexpr std::int64_t kLongestSeconds = 315'360'000;

}  // namespace

std::string JsonSecondsText(const nlohmann::json& seconds) {
    if (!seconds.is_number_integer()) return {};
    // is_number_integer holds for signed and unsigned values alike, so the unsigned ones are
    // compared as unsigned first; a huge one read as signed could come out negative.
    if (seconds.is_number_unsigned()) {
        const auto value = seconds.get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(kLongestSeconds) ? std::string()
                                                                   : ClockText(value);
    }
    const auto value = seconds.get<std::int64_t>();
    if (value < 0 || value > kLongestSeconds) return {};
    return ClockText(static_cast<std::uint64_t>(value));
}

std::int64_t JsonCount(const nlohmann::json& count) {
    if (count.is_number_unsigned()) {
        const auto value = count.get<std::uint64_t>();
        // A count too large for the signed result becomes 0, not the largest value.
        return value > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(value);
    }
    if (count.is_number_integer()) return std::max<std::int64_t>(0, count.get<std::int64_t>());
    return 0;
}

std::string JsonFirstText(const nlohmann::json& object, const char* name) {
    const nlohmann::json& member = JsonMember(object, name);
    if (member.is_string()) return member.get<std::string>();
    if (member.is_array()) {
        for (const nlohmann::json& item : member) {
            if (item.is_string()) return item.get<std::string>();
        }
    }
    return {};
}

std::string JsonTextOrJoined(const nlohmann::json& object, const char* name,
                             std::string_view separator) {
    const nlohmann::json& member = JsonMember(object, name);
    if (member.is_string()) return member.get<std::string>();
    std::string joined;
    if (!member.is_array()) return joined;
    // A flag rather than a test for empty text, so an empty first string still gets its separator:
    // ["","a"] with "," gives ",a", unlike JsonJoined.
    bool first = true;
    for (const nlohmann::json& item : member) {
        if (!item.is_string()) continue;
        if (!first) joined += separator;
        joined += item.get_ref<const std::string&>();
        first = false;
    }
    return joined;
}

}  // namespace pelorin
