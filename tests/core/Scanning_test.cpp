#include "search/Scanning.h"

#include <gtest/gtest.h>

#include <random>

#include "settings/Codec.h"

namespace pelorin {
namespace {

PageLines Lines(std::vector<std::string> lines) {
    PageLines pages;
    pages.SetLines(std::move(lines));
    return pages;
}

TEST(Scanning, SplitsLinesAtEveryKindOfBreak) {
    using namespace std::string_literals;
    const struct {
        std::string html;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
        {"ab\0cd\ne"s, {"ab"}},
    };
    for (const auto& c : cases) {
        PageLines pages;
        pages.Assign(c.html);
        EXPECT_EQ(pages.Lines(), c.lines) << c.html;
    }
    PageLines pages;
    pages.Assign("ab\ncd");
    EXPECT_EQ(pages.Text(), "ab\r\ncd\r\n");
}

TEST(Scanning, PosAndCut) {
    EXPECT_EQ(Pos("abcabc", "ca"), 3);
    EXPECT_EQ(Pos("abc", "x"), 0);
    EXPECT_EQ(Pos("abc", ""), 0);
    const struct {
        long start, count;
        const char* expected;
    } cases[] = {
        {1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 1, "a"},   {4, 1, "d"},
        {5, 1, ""},    {2, 0, ""},   {2, -3, ""},  {3, 100, "cd"}, {1, 1L << 40, "abcd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cut("abcd", c.start, c.count), c.expected) << c.start << "," << c.count;
}

TEST(Scanning, BulFindsTheFirstLineFromTheStart) {
    const PageLines five = Lines({"x", "y", "mark", "z", "mark"});
    const struct {
        int start;
        const char* marker;
        int expected;
    } cases[] = {
        {2, "mark", 2},                  // on the start line itself
        {3, "mark", 4}, {2, "none", 4},  // a miss gives the last line, like a hit there
        {5, "mark", 4},                  // start at the count: start - 1
        {9, "mark", 8}, {0, "y", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bul(five, c.start, c.marker), c.expected) << c.start << c.marker;
    EXPECT_EQ(Bul(Lines({}), 0, "x"), -1);
}

TEST(Scanning, Bul2SearchesThePageTextFromAPosition) {
    const PageLines pages = Lines({"ab", "cd"});  // a b CR LF c d CR LF
    const struct {
        long start;
        std::string marker;
        long expected;
    } cases[] = {
        {1, "cd", 5}, {1, "b\r\nc", 2}, {2, "ab", 0}, {0, "ab", 1},  {-7, "cd", 5},   {5, "cd", 5},
        {6, "cd", 0}, {8, "\n", 8},     {9, "\n", 0}, {100, "a", 0}, {1, "d\r\n", 6}, {1, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bul2(pages, c.start, c.marker), c.expected) << c.start << c.marker;
    EXPECT_EQ(Bul2(Lines({}), 1, "a"), 0);
}

TEST(Scanning, FindMarkerAgreesWithFindOnRandomText) {
    // Few letters, so that first and last bytes often match without the
    // marker; texts short enough for the byte-by-byte way and long enough
    // for the 16-byte blocks and the last block moved back.
    std::mt19937 random(5);
    const auto text = [&](std::size_t size) {
        std::string s(size, ' ');
        for (char& c : s) c = "ab<>\""[random() % 5];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string page = text(random() % 200);
        const std::string marker = text(random() % 20);
        const std::size_t from = random() % (page.size() + 3);
        ASSERT_EQ(FindMarker(page, marker, from), page.find(marker, from))
            << testing::PrintToString(page) << " " << testing::PrintToString(marker) << " " << from;
    }
}

TEST(Scanning, MetinDuzenleReplacesInItsOrder) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"\xC5\x9F"
         "a",
         "\xFE"
         "a"},
        {"k\xC3\xB6pek \xC3\xA7"
         "ay \xC4\xB1\xC4\xB0\xC3\x96\xC3\xBC\xC3\x9C\xC4\x9F\xC4\x9E\xC5\x9E\xC3\x87",
         "k\xF6pek \xE7"
         "ay \xFD\xDD\xD6\xFC\xDC\xF0\xD0\xDE\xC7"},
        {"Tom &amp;#39;s", "Tom 's"},  // "amp;" goes first, then the entity
        {"<B>Kedi</B> <b>x</b>", "Kedi <b>x</b>"},
        {"AB>C", "AC"},
        {"&amp;&#39;", "&'"},
        {"plain text & <i>", "plain text & <i>"},
        {"ampamp;;", "amp;"},  // produced text is not scanned again
        {"<<B>B>", "<"},       // row 14 leaves "<B>", row 17 takes its "B>"
    };
    for (const auto& c : cases) EXPECT_EQ(MetinDuzenle(c.in), c.out) << c.in;
}

// After the table, the other letters of the code page: every well-formed
// UTF-8 sequence of two to four bytes becomes its byte, or '?'; a byte that
// starts no such sequence stays.
TEST(Scanning, MetinDuzenleDecodesEveryOtherWellFormedSequence) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Tezg\xC3\xA2ha \xC3\xA7\xC4\xB1kan", "Tezg\xE2ha \xE7\xFDkan"},  // â
        {"caf\xC3\xA9 \xC3\xAEle \xE2\x82\xAC", "caf\xE9 \xEEle \x80"},    // é, î, €
        {"\xE2\x80\x9Cq\xE2\x80\x9D \xC2\xA0", "\x93q\x94 \xA0"},          // quotes, no-break space
        {"\xF0\x9F\x98\x80 \xD0\x96 \xE4\xB8\xAD", "? ? ?"},               // none in the code page
        {"\xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF",
         "\xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF"},                          // overlong
        {"\xED\xA0\x80 \xF4\x90\x80\x80", "\xED\xA0\x80 \xF4\x90\x80\x80"},  // surrogate, too high
        {"\xE2\x82 \xC3 \xA2 \xFC\xFD", "\xE2\x82 \xC3 \xA2 \xFC\xFD"},  // cut short, lone bytes
        {"\xE2\xE2\x82\xAC", "\xE2\x80"},  // a broken start, then a whole one
        {"amp;\xC3\xA2&#39;", "\xE2'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MetinDuzenle(c.in), c.out) << testing::PrintToString(c.in);
        std::string into;
        EXPECT_EQ(MetinDuzenleView(c.in, into), c.out) << testing::PrintToString(c.in);
    }
}

// The seventeen replacements done the plain way: each over the whole text,
// in order.
std::string PlainMetinDuzenle(std::string text) {
    const std::pair<std::string, std::string> rows[] = {
        {"\xC4\xB1", "\xFD"}, {"amp;", ""},         {"\xC4\xB0", "\xDD"}, {"\xC3\xB6", "\xF6"},
        {"\xC3\x96", "\xD6"}, {"\xC3\xBC", "\xFC"}, {"\xC3\x9C", "\xDC"}, {"\xC4\x9F", "\xF0"},
        {"\xC4\x9E", "\xD0"}, {"\xC5\x9F", "\xFE"}, {"\xC5\x9E", "\xDE"}, {"\xC3\xA7", "\xE7"},
        {"\xC3\x87", "\xC7"}, {"<B>", ""},          {"</B>", ""},         {"&#39;", "'"},
        {"B>", ""},
    };
    for (const auto& [from, to] : rows) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            at += to.size();
        }
    }
    // Then the other sequences, one position at a time.
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const codec::Utf8Char letter = codec::ReadUtf8(text, at);
        if (letter.valid && letter.length >= 2) {
            out += codec::ByteOf(letter.codePoint);
            at += letter.length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

TEST(Scanning, MetinDuzenleAgreesWithThePlainReplacementsOnRandomText) {
    // Pieces of the patterns, so that replacements meet, overlap and build
    // new patterns out of what earlier ones left; a long run of plain
    // letters puts them anywhere in the blocks the text is looked at in.
    const std::string pieces[] = {"\xC4",  "\xC3",
                                  "\xC5",  "\xB1",
                                  "\xB0",  "\x9F",
                                  "\xA7",  "\x87",
                                  "amp;",  "am",
                                  "p;",    "<",
                                  "B>",    "</",
                                  "&#39;", "&#",
                                  "39;",   "B",
                                  ">",     "x",
                                  " ",     std::string(23, 'k'),
                                  "\xA2",  "\xE2\x82",
                                  "\xAC",  "\xF0\x9F\x98",
                                  "\xE0",  "\x80"};
    std::mt19937 random(3);
    std::string into;  // one buffer for every stretch, as a page's results share one
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int n = random() % 12; n > 0; --n) text += pieces[random() % std::size(pieces)];
        const std::string plain = PlainMetinDuzenle(text);
        ASSERT_EQ(MetinDuzenle(text), plain) << testing::PrintToString(text);
        const std::string_view view = MetinDuzenleView(text, into);
        ASSERT_EQ(view, plain) << testing::PrintToString(text);
        // A stretch left as it is comes back itself, not as a copy.
        if (view.data() != into.data()) {
            ASSERT_EQ(view.data(), text.data());
        }
    }
}

TEST(Scanning, TabCozCollectsLinkTexts) {
    const struct {
        std::string line, out;
    } cases[] = {
        {"<A href=\"/a\">kedi</A> <A href=\"/b\">k\xF6pek</A>", "kedi,k\xF6pek,"},
        {"<A href=\"/a\">kedi", ""},  // no closing tag after it
        {"\"></A>", ","},             // empty item
        {"\">a\">b</A>", "a\">b,"},   // runs to the first close tag
        {"x\">", ""},                 // opener in the last two characters
        {"\">a</A>\">b", "a,"},       // the unclosed second item ends the scan
        {"", ""},
        {"no links here", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TabCoz(c.line), c.out) << c.line;
}

}  // namespace
}  // namespace pelorin
