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
    const std::string value = settings.Lookup(section, key);
    const std::string_view start = TrimControls(value);
    return std::string(UsableAddressStart(start) ? start : fallback);
}

std::string ClockText(std::uint64_t seconds) {
    if (seconds == 0) return {};
    const auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

}  // namespace pelorin
