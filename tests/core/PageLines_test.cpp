#include "search/PageLines.h"

#include <gtest/gtest.h>

#include <random>

namespace pelorin {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitPageLines, BreaksAtCrLfLoneCrAndLoneLf) {
    struct Case {
        std::string html;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n\r", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r", {"a"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitPageLines(c.html), c.lines) << c.html;
}

// The byte-by-byte rule, written the plain way.
Lines Reference(std::string_view html) {
    html = html.substr(0, html.find('\0'));
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '\r' && html[i] != '\n') {
            line += html[i];
            continue;
        }
        lines.push_back(std::exchange(line, {}));
        if (html[i] == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(SplitPageLines, AgreesWithTheByteByByteRuleOnRandomText) {
    std::mt19937 random(1);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0'};
    for (int round = 0; round < 2000; ++round) {
        std::string html(random() % 40, ' ');
        for (char& c : html) c = alphabet[random() % (round % 2 ? 7 : 6)];
        ASSERT_EQ(SplitPageLines(html), Reference(html)) << testing::PrintToString(html);
    }
}

}  // namespace
}  // namespace pelorin
