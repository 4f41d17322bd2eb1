#pragma once
// What every API source's client shares beyond the limits: reading its
// settings' usual values, building its request's query, picking members out
// of its JSON answers, and showing a duration as the grid does.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace pelorin {

class IniFile;

// The member `name` of `object`; a null value when `object` is no object or
// has no such member.
const nlohmann::json& JsonMember(const nlohmann::json& object, const char* name);
// The member when it is a string, else empty.
std::string JsonText(const nlohmann::json& object, const char* name);
// The strings of an array joined by ","; what is no string is left out.
std::string JsonJoined(const nlohmann::json& array);

// "?name=value&..." with each value percent-encoded.
std::string ApiQuery(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

// A section's Host: trimmed, its trailing slash dropped; `fallback` when it
// is not UsableApiHost.
std::string ReadApiHost(const IniFile& settings, std::string_view section,
                        std::string_view fallback);
// The same without writing anything back, for a player or a link.
std::string PeekApiHost(const IniFile& settings, std::string_view section,
                        std::string_view fallback);
// A section's Pages, as its row in the settings' table says.
int ReadApiPages(const IniFile& settings, std::string_view section);
// An address start (an embed or a watch page), http or https; `fallback`
// when it is not. ReadAddressStart writes a missing value back, as every
// setting a search reads; PeekAddressStart writes nothing, for a player or
// a link.
std::string ReadAddressStart(const IniFile& settings, std::string_view section,
                             std::string_view key, std::string_view fallback);
std::string PeekAddressStart(const IniFile& settings, std::string_view section,
                             std::string_view key, std::string_view fallback);

// Seconds as m:ss below an hour and h:mm:ss from an hour up; empty for 0.
std::string ClockText(std::uint64_t seconds);

// A JSON whole number of seconds as ClockText shows it; empty for anything
// else (a string, a fraction, a negative number) and for more than ten
// years.
std::string JsonSecondsText(const nlohmann::json& seconds);
// A JSON whole number from 0 up (a count of views); 0 for anything else.
std::int64_t JsonCount(const nlohmann::json& count);
// The member when it is a string, else its first string when it is an
// array, else empty.
std::string JsonFirstText(const nlohmann::json& object, const char* name);
// The member when it is a string, else its strings joined by `separator`
// when it is an array, else empty.
std::string JsonTextOrJoined(const nlohmann::json& object, const char* name,
                             std::string_view separator);

}  // namespace pelorin
