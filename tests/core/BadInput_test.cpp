// Pages no parser should choke on: whatever they hold, a parse either
// answers or raises the number error, and leaves no half-built row.
#include <gtest/gtest.h>

#include <random>

#include "search/Parsers.h"
#include "settings/Error.h"
#include "tests/core/PageBuilders.h"
#include "tests/core/ParserTestKit.h"

namespace pelorin {
namespace {

using test::TestContext;

// Fragments of the markup around results, so random pages get past a parser's first search. The
// NUL entry needs its explicit length: built from the literal alone, the view would stop at the
// NUL and be empty.
constexpr std::string_view kMarkers[] = {"watch?v=",
                                         "class=vimg",
                                         ".jpg\"",
                                         "<BR",
                                         "\">",
                                         "</A><BR",
                                         "class=runtime>",
                                         "runtime>",
                                         "</SPAN>",
                                         "BeginvidDesc",
                                         "vtagValue>",
                                         "</A>",
                                         "Views:</SPAN> ",
                                         " </DIV><",
                                         "Results for",
                                         "<IMG",
                                         "src=\"",
                                         "href=",
                                         "docid%3D",
                                         "%26",
                                         "<DIV class=snippet>",
                                         "</DIV>",
                                         "results_bottom2>Toplam",
                                         "<STRONG>",
                                         " ",
                                         "results_main",
                                         ".jpg",
                                         "id=",
                                         "\"><",
                                         "<H5>",
                                         "\r\n",
                                         "\n",
                                         "\r",
                                         std::string_view("\0", 1),
                                         "1",
                                         "-",
                                         ",",
                                         "\xC4\xB1",
                                         "amp;"};

using Parser = bool (*)(SearchContext&);
constexpr Parser kParsers[] = {SayfaCoz, Analiz_Google, Analiz_Milliyet};

// Runs every parser over the page; only the number error may come out.
void ParseAll(const test::TempFolder& folder, const std::string& page, bool asLines = false) {
    for (const Parser parser : kParsers) {
        // A fresh context for each parser, so rows or state left by one cannot hide or cause a
        // failure in the next.
        TestContext context(folder);
        if (asLines) {
            context.LoadLines({page});
        } else {
            context.Load(page);
        }
        // The answer is ignored, since true and false are both fine for a broken page. An
        // exception of another type is not caught here and fails the test.
        try {
            parser(context);
        } catch (const PelorinError& e) {
            EXPECT_EQ(e.what()[0], '\'');  // the number error, quoting its text
        }
        // Checked after a caught error too, so a parser that throws halfway through a row must
        // still have ended the edit.
        EXPECT_FALSE(context.Results().Editing());
    }
}

// One result for each source, so that long pages keep every parser busy.
std::string MixedBlock(int n) {
    // Adding to 100000000 keeps the ids distinct and of equal width: n = 1 gives id100000001.
    const std::string id = "id" + std::to_string(100000000 + n);
    return test::YoutubePicture(id, "/vi/" + id + ".jpg") + "\r\n" +
           test::PageText(test::YoutubeResult(id, "1", "T")) +
           test::GoogleResult(id, " T", "<DIV class=snippet>S</DIV>") +
           test::MilliyetResult(id, "T", "D");
}

// The seed is fixed and the numbers come straight from the engine, whose sequence the standard
// defines, so a failing round comes back on the next run. A page has 0 to 59 pieces, and one with
// none tests the empty page.
TEST(BadInput, ArbitraryBytesWithMarkersMixedIn) {
    test::TempFolder folder;
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        std::string page;
        const int pieces = random() % 60;
        for (int i = 0; i < pieces; ++i) {
            if (random() % 2) {
                page += kMarkers[random() % std::size(kMarkers)];
            } else {
                // Adds 0 to 7 bytes. The cast keeps the low byte of each number, so NULs, control
                // bytes and bytes above 127 all turn up.
                for (int k = random() % 8; k > 0; --k) page += static_cast<char>(random());
            }
        }
        ParseAll(folder, page);
        ParseAll(folder, page, true);  // NULs and breaks inside one line, too
    }
}

TEST(BadInput, MarkersAtTheVeryStartAndEnd) {
    test::TempFolder folder;
    for (const std::string_view marker : kMarkers) {
        const std::string m(marker);
        // Covers the marker alone, doubled, and with one character or line break on either side,
        // where a search that steps past a marker could run off the page.
        for (const std::string& page : {m, m + m, "x" + m, m + "x", m + "\n", "\n" + m}) {
            ParseAll(folder, page);
        }
    }
    // Chains cut right after each of their markers, at the page's end.
    const std::string block = MixedBlock(1);
    // The bound is inclusive: the first page is empty and the last is the whole block, with every
    // length between.
    for (size_t cut = 0; cut <= block.size(); ++cut) ParseAll(folder, block.substr(0, cut));
}

TEST(BadInput, NulEndsThePage) {
    test::TempFolder folder;
    TestContext context(folder);
    // The NUL is built by count because appending the literal "\0" would add nothing.
    context.Load(MixedBlock(1) + std::string(1, '\0') + MixedBlock(2));
    EXPECT_EQ(context.Pages().Text().find('\0'), std::string::npos);
    EXPECT_TRUE(SayfaCoz(context));
    // Each block holds one result for this parser, so a single row shows that the second block was
    // left out.
    EXPECT_EQ(context.Results().RowCount(), 1);
}

TEST(BadInput, OneLineWithoutBreaks) {
    test::TempFolder folder;
    std::string line;
    // The size is measured with the breaks still in, so the line ends up a little under 4 MiB once
    // they are erased.
    for (int n = 0; line.size() < (4u << 20); ++n) line += MixedBlock(n);
    std::erase(line, '\n');
    std::erase(line, '\r');
    ParseAll(folder, line);
}

TEST(BadInput, FiftyMegabytePage) {
    test::TempFolder folder;
    // The total stays below 2147483647, the largest 32-bit signed value, so it is big without
    // being a number error.
    std::string page = "results_bottom2>Toplam <STRONG>2000000000 </STRONG>\n";
    for (int n = 0; page.size() < (50u << 20); ++n) page += MixedBlock(n);
    for (const Parser parser : kParsers) {
        TestContext context(folder);
        context.Load(page);
        EXPECT_TRUE(parser(context));
        // Each block gives a parser one row, so passing 50000 rows in 50 MiB needs blocks
        // averaging under about 1048 bytes. A longer MixedBlock could break this without any fault
        // in the parsers.
        EXPECT_GT(context.Results().RowCount(), 50000);
    }
}

}  // namespace
}  // namespace pelorin
