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

std::string Joined(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Random text, and random text made of CR LF lines (the common case, taken
// a shorter way) with now and then another break or a NUL in it. One page
// buffer serves them all, as in a search.
TEST(SplitPageLines, AgreesWithTheByteByByteRuleOnRandomText) {
    std::mt19937 random(1);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0'};
    const std::string pieces[] = {"ab", "0123456789abcdefghij", "\r\n", "\r\n", "\r\n", "\r",
                                  "\n", std::string(1, '\0')};
    PageLines pages;
    for (int round = 0; round < 4000; ++round) {
        std::string html;
        if (round % 2) {
            html.assign(random() % 40, ' ');
            for (char& c : html) c = alphabet[random() % (round % 4 == 1 ? 7 : 6)];
        } else {
            const int kinds = round % 8 == 0 ? 8 : 5;  // other breaks in one round of four
            // Now and then long enough for many blocks of 16 and 32 bytes.
            for (int n = random() % (round % 6 == 0 ? 60 : 12); n > 0; --n) {
                html += pieces[random() % kinds];
            }
        }
        const Lines expected = Reference(html);
        ASSERT_EQ(SplitPageLines(html), expected) << testing::PrintToString(html);
        pages.Assign(html);
        ASSERT_EQ(pages.Lines(), expected) << testing::PrintToString(html);
        ASSERT_EQ(pages.Text(), Joined(expected)) << testing::PrintToString(html);
        // Taken over instead of copied: the same page text, found the same
        // way whether or not the lines were asked for first.
        std::string taken = html;
        pages.Take(taken);
        ASSERT_EQ(pages.Text(), Joined(expected)) << testing::PrintToString(html);
        ASSERT_EQ(pages.Lines(), expected) << testing::PrintToString(html);
    }
}

// A page of bare line breaks: each becomes an empty line, and the text with
// its index costs a small multiple of the page, not a word or more a line.
TEST(PageLines, BareBreaksCostASmallMultipleOfThePage) {
    for (const char* brk : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(brk)));
        std::string page;
        for (int i = 0; i < (1 << 20); ++i) page += brk;
        page += "end";
        PageLines lines;
        lines.Assign(page);
        ASSERT_EQ(lines.Count(), (1 << 20) + 1);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[(1 << 19) + 7], "");
        EXPECT_EQ(lines[1 << 20], "end");
        EXPECT_LE(lines.MemoryBytes(), 7 * page.size()) << lines.MemoryBytes();
    }
}

}  // namespace
}  // namespace pelorin
