#pragma once
// Reading requests as the program sends them: the raw query is cut by hand,
// because the program sends its search text unencoded where it can ("&"
// included), and each site decodes its own way.
#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

namespace pelorin::demo {

// The Host header when it is a plain host[:port], else 127.0.0.1 and the port
// the request came in on. It is written into picture and player addresses.
std::string HostOf(const httplib::Request& request);

std::string_view RawQuery(const httplib::Request& request);

// Where the value of the first (or last) parameter name starts, or npos.
std::size_t ValueStart(std::string_view query, std::string_view name, bool last);

// The raw value of parameter name: from "name=" at the query's start or after
// "&" up to the marker until (when given and present), else up to the next
// "&". With last, the last such parameter counts, else the first.
std::optional<std::string> RawValue(std::string_view query, std::string_view name,
                                    std::string_view until = {}, bool last = false);

// The raw text from the first "name=" to the end of the query.
std::optional<std::string> RawTail(std::string_view query, std::string_view name);

// A decimal parameter clamped to [low, high]; fallback when absent or not a number.
int NumberValue(std::string_view query, std::string_view name, int fallback, int low, int high,
                bool last);

}  // namespace pelorin::demo
