// The bounds every API source reads its answers within.
#include "search/ApiLimits.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace pelorin {
namespace {

// Depth is the greatest number of brackets open at once, objects and arrays alike, and a limit
// equal to it passes. {"a":[1,{"b":[]}]} opens four, so 4 passes and 3 fails, while [][][] never
// exceeds one. Surplus closing brackets must not go below zero: in ]]]][[ the last two still reach
// depth 2 and fail a limit of 1.
TEST(ApiLimits, DepthCountsTheBracketsOutsideStrings) {
    const struct {
        const char* json;
        int limit;
        bool within;
    } cases[] = {
        {"", 0, true},
        {"7", 0, true},
        {"[]", 0, false},
        {"[]", 1, true},
        {"[{}]", 1, false},
        {R"({"a":[1,{"b":[]}]})", 4, true},
        {R"({"a":[1,{"b":[]}]})", 3, false},
        {"[][][]", 1, true},
        {R"(["[[[[", "{{{"])", 1, true},
        {R"(["\"[[", "\\", []])", 1, false},
        {R"(["\"[[", "\\", []])", 2, true},
        {"]]]][[", 1, false},
        {"]]]][", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonDepthWithin(c.json, c.limit), c.within);
    }
}

// Only the members asked for, at any level, and the first
// ApiLimits::kArrayItems elements of each array are kept.
TEST(ApiLimits, ParsingKeepsWhatTheReaderAsksFor) {
    // Holds five elements more than the limit. The expected text is cut before ",1000", so it
    // matches only while kArrayItems is 1000, keeping 0 to 999.
    std::string many = "[0";
    for (std::size_t i = 1; i < ApiLimits::kArrayItems + 5; ++i) many += "," + std::to_string(i);
    many += "]";
    const struct {
        std::string text, kept;
    } cases[] = {
        {R"({"a":1,"b":{"a":[2,{"c":3,"a":4}],"c":3},"c":{"a":5}})",
         R"({"a":1,"b":{"a":[2,{"a":4}]}})"},
        {R"({"a":"x","a":"y"})", R"({"a":"y"})"},
        {R"([{"a":null},{"c":true},1.5,"s"])", R"([{"a":null},{},1.5,"s"])"},
        {R"({"b":)" + many + "}", R"({"b":)" + many.substr(0, many.find(",1000")) + "]}"},
        {R"({"a":1} x)", "<discarded>"},
        {R"({"a":)", "<discarded>"},
        {"", "<discarded>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // A member not asked for goes with all it holds, even an "a" inside "c".
        const nlohmann::json parsed = ParseApiJson(c.text, {"a", "b"});
        EXPECT_EQ(parsed.is_discarded() ? "<discarded>" : parsed.dump(), c.kept);
    }
}

}  // namespace
}  // namespace pelorin
