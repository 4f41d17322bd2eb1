#pragma once
// What one search takes from an API's answers, for every API source: each
// answer is outside input, and these bounds keep what a hostile host sends
// from growing the program's memory past a few megabytes a page.
#include <cstddef>
#include <initializer_list>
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
    // Elements of one array kept; an answer's lists hold 50.
    static constexpr std::size_t kArrayItems = 1000;
};

// An answer's JSON text parsed, with only what a reader asks for: the
// members named in `names` (at any level) and the first
// ApiLimits::kArrayItems elements of each array. So what a hostile answer
// can make of memory is about its own size. A discarded value when the text
// is not JSON or nests deeper than ApiLimits::kJsonDepth (looked at before
// parsing, so a deep answer costs nothing).
nlohmann::json ParseApiJson(std::string_view text, std::initializer_list<std::string_view> names);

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
