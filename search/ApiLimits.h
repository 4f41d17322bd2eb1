#pragma once
// What one search takes from an API's answers, for every API source: each
// answer is outside input, and these bounds keep what a hostile host sends
// from growing the program's memory past a few megabytes a page.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

struct ApiLimits {
    // Distinct ids read of one page of search results; one details request
    // asks for at most this many.
    static constexpr std::size_t kIdsPerPage = 50;
    // Unicode code points of a description kept, as the answer gives it:
    // the longest description the services allow.
    static constexpr std::size_t kDescriptionChars = 5000;
    // Arrays and objects nested deeper than this make an answer unreadable.
    static constexpr int kJsonDepth = 64;
};

// An answer's JSON text parsed; a discarded value when it is not JSON or
// nests deeper than ApiLimits::kJsonDepth (looked at before parsing, so a
// deep answer costs no memory).
nlohmann::json ParseApiJson(std::string_view text);

// Whether no array or object in `json` opens deeper than `limit` levels.
// Only brackets outside strings count; the text need not be valid JSON.
bool JsonDepthWithin(std::string_view json, int limit);

// The first `limit` code points of UTF-8 text; a byte that starts no valid
// sequence counts as one.
std::string FirstCodePoints(std::string_view utf8, std::size_t limit);

// Adds `id` to a page's ids unless it is empty or there already. False once
// the page holds ApiLimits::kIdsPerPage ids: the rest of the page is not read.
bool AddPageId(std::vector<std::string>& ids, std::string_view id);

}  // namespace pelorin
