#include "search/ApiLimits.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "settings/Codec.h"

namespace pelorin {

nlohmann::json ParseApiJson(std::string_view text) {
    if (!JsonDepthWithin(text, ApiLimits::kJsonDepth)) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

bool JsonDepthWithin(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string FirstCodePoints(std::string_view utf8, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < utf8.size() && count < limit; ++count) {
        at += std::max<std::size_t>(1, codec::ReadUtf8(utf8, at).length);
    }
    return std::string(utf8.substr(0, at));
}

bool AddPageId(std::vector<std::string>& ids, std::string_view id) {
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
    return ids.size() < ApiLimits::kIdsPerPage;
}

}  // namespace pelorin
