// The bounds every API source reads its answers within.
#include "search/ApiLimits.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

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

}  // namespace
}  // namespace pelorin
