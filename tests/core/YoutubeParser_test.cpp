/*
 * Runs SayfaCoz over result pages held in a TestContext and checks the rows, the running count and
 * the status text it leaves there. A page comes either from a saved example or from lines put
 * together by the page builders, in which a test spoils a single line to see how the parser copes.
 * The page must be loaded, and options set, before SayfaCoz is called. Rows are then read from the
 * context's table, which orders them by view count and not by page order.
 */
#include <gtest/gtest.h>

#include "search/Parsers.h"
#include "settings/Codec.h"
#include "settings/Error.h"
#include "tests/core/PageBuilders.h"
#include "tests/core/ParserTestKit.h"

namespace pelorin {
namespace {

using codec::T;
using test::TestContext;
using test::YoutubePage;
using test::YoutubePicture;
using test::YoutubeResult;

// The folder is declared before the context because the context is built from it; members are
// destroyed in reverse, so the folder also outlives the context.
class YoutubeParser : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    TestContext context_{folder_};
    const ResultTable& Table() { return context_.Results(); }
};

TEST_F(YoutubeParser, WorkedExample) {
    context_.Load(test::Fixture("youtube_example.html"));
    EXPECT_TRUE(SayfaCoz(context_));
    ASSERT_EQ(Table().RowCount(), 2);
    const ResultRow& first = Table().Row(0);
    EXPECT_EQ(first.SOURCE, "Youtube");
    EXPECT_EQ(first.RESIM, "/vi/AbCdEfGhIjK/2.jpg");
    EXPECT_EQ(first.VIDEO, "AbCdEfGhIjK");
    EXPECT_EQ(first.BASLIK, "Kedi oyunu");
    EXPECT_EQ(first.SURE, "3:25");
    EXPECT_EQ(first.TANIM, T("İki kedi oynuyor."));
    EXPECT_EQ(first.TAGS, "kedi,oyun,");
    EXPECT_EQ(first.HIT, 12345);
    EXPECT_EQ(first.IMG, "");
    const ResultRow& second = Table().Row(1);
    EXPECT_EQ(second.RESIM, "/vi/AbCdEfGhIjK/2.jpg");  // no picture line of its own
    EXPECT_EQ(second.VIDEO, "Xy98765432Q");
    EXPECT_EQ(second.BASLIK, T("Köpek"));
    EXPECT_EQ(second.TANIM, T("Havlayan köpek"));
    EXPECT_EQ(second.TAGS, "");
    EXPECT_EQ(second.HIT, 7);
    EXPECT_EQ(context_.TotalFound(), 2);
    EXPECT_EQ(context_.StatusText(), "Bulunan: 2");
    // Asking with a different default shows that the parse stored its label: had the entry been
    // missing, "x" would come back.
    EXPECT_EQ(context_.Settings().ReadOrStoreDefault("LTR", "find", "x"), "Bulunan: ");
    // With the picture option off, parsing neither pumps messages nor asks for a picture.
    EXPECT_EQ(context_.pumps, 0);
    EXPECT_TRUE(context_.pictureAddresses.empty());
}

TEST_F(YoutubeParser, PictureOptionCapturesEachRowAfterItsAddress) {
    context_.SetPictureOption(true);
    context_.Load(test::Fixture("youtube_example.html"));
    SayfaCoz(context_);
    // Two equal addresses, since the second result has no picture line and takes over the first
    // one's; it is captured again for its own row, not skipped as a repeat.
    const std::vector<std::string> expected(2, "/vi/AbCdEfGhIjK/2.jpg");
    EXPECT_EQ(context_.pictureAddresses, expected);
    EXPECT_EQ(Table().Row(1).IMG, "JPEG");
}

TEST_F(YoutubeParser, RowsTakeTheirPlaceByViewCount) {
    // The counts arrive as 5, 500, 1,234,567 and 50. The commas are removed before the number is
    // read, and each row is placed so that the highest count stands first.
    context_.LoadLines(YoutubePage(
        {YoutubeResult("aaaaaaaaaaa", "5"), YoutubeResult("bbbbbbbbbbb", "500"),
         YoutubeResult("ccccccccccc", "1,234,567"), YoutubeResult("ddddddddddd", "50")}));
    EXPECT_TRUE(SayfaCoz(context_));
    std::vector<int> hits;
    for (int i = 0; i < Table().RowCount(); ++i) hits.push_back(Table().Row(i).HIT);
    EXPECT_EQ(hits, (std::vector<int>{1234567, 500, 50, 5}));
}

TEST_F(YoutubeParser, PageWithoutResultsSetsTheUnchangedCount) {
    context_.TotalFound() = 5;
    // One line has the link without a break, the other the break without a link; a title line
    // needs both, so no result starts here.
    context_.LoadLines({"<A href=\"/watch?v=abc\">no break here</A>", "<BR> but no link"});
    EXPECT_FALSE(SayfaCoz(context_));
    EXPECT_EQ(Table().RowCount(), 0);
    // The status text is written even when nothing was found, from the count of 5 that was there
    // before.
    EXPECT_EQ(context_.StatusText(), "Bulunan: 5");
}

TEST_F(YoutubeParser, BadViewCountCancelsTheRowAndKeepsEarlierOnes) {
    context_.TotalFound() = 3;
    context_.SetStatusText("before");
    // A dot is not taken as a thousands separator, so the second result raises an error after its
    // row has been begun. The third is never reached.
    context_.LoadLines(
        YoutubePage({YoutubeResult("aaaaaaaaaaa", "10"), YoutubeResult("bbbbbbbbbbb", "12.345"),
                     YoutubeResult("ccccccccccc", "30")}));
    try {
        SayfaCoz(context_);
        FAIL() << "no error";
    } catch (const PelorinError& e) {
        EXPECT_STREQ(e.what(), "'12.345' is not a valid integer value");
    }
    // The half-filled row must be cancelled on the way out, or the table would be left in editing
    // state.
    EXPECT_FALSE(Table().Editing());
    ASSERT_EQ(Table().RowCount(), 1);
    EXPECT_EQ(Table().Row(0).VIDEO, "aaaaaaaaaaa");
    // The count and the status text keep their old values even though the first row was stored, as
    // the error leaves before they are brought up to date.
    EXPECT_EQ(context_.TotalFound(), 3);
    EXPECT_EQ(context_.StatusText(), "before");
}

TEST_F(YoutubeParser, MissingViewCountLineFailsOnTheLastLine) {
    auto lines = YoutubeResult("aaaaaaaaaaa", "1");
    // The view count is the last line of a built result, so removing it lets the search run to the
    // end of the page.
    lines.pop_back();
    context_.LoadLines(lines);
    EXPECT_THROW(SayfaCoz(context_), PelorinError);  // '' is not a valid integer value
    EXPECT_EQ(Table().RowCount(), 0);
    EXPECT_FALSE(Table().Editing());
}

TEST_F(YoutubeParser, PictureLines) {
    const std::string pic = YoutubePicture("x", "/p/1.jpg");
    const std::string broken = YoutubePicture("x", "/p/2.png");
    const std::string both =
        "<IMG class=vimg120 src=\"/p/3.jpg\"><A href=\"/watch?v=ccccccccccc\">T</A><BR>";
    auto combined = YoutubeResult("ccccccccccc", "1");
    combined[0] = both;
    // A picture line applies to the results after it until another replaces it: none before the
    // first result, 1.jpg for the second, emptied by the .png before the third. The last two
    // results both have one view and keep their page order.
    context_.LoadLines(YoutubePage({YoutubeResult("aaaaaaaaaaa", "3"),
                                    {pic},
                                    YoutubeResult("bbbbbbbbbbb", "2"),
                                    {broken},
                                    YoutubeResult("ddddddddddd", "1"),
                                    combined}));
    EXPECT_TRUE(SayfaCoz(context_));
    ASSERT_EQ(Table().RowCount(), 4);
    EXPECT_EQ(Table().Row(0).RESIM, "");  // first result without a picture line
    EXPECT_EQ(Table().Row(1).RESIM, "/p/1.jpg");
    EXPECT_EQ(Table().Row(2).RESIM, "");          // picture line without ".jpg\"" empties it
    EXPECT_EQ(Table().Row(3).RESIM, "/p/3.jpg");  // picture and title on one line
    EXPECT_EQ(Table().Row(3).VIDEO, "ccccccccccc");
}

TEST_F(YoutubeParser, TitleIdentifierAndDescriptionCuts) {
    auto noQuote = YoutubeResult("aaaaaaaaaaa", "4");
    // The title's start is looked for with a quote before the bracket. When that misses, the cut
    // begins at the line's second character and takes in the tag.
    noQuote[0] = "<A href=/watch?v=aaaaaaaaaaa>Plain</A><BR>";
    auto noEnd = YoutubeResult("bbbbbbbbbbb", "3");
    // With no closing </A> the title has no end, and it comes out empty.
    noEnd[0] = "<A href=\"/watch?v=bbbbbbbbbbb\">Open<BR>";
    auto shortId = YoutubeResult("abc", "2");
    shortId[0] = "<A href=\"/watch?v=abc\">Short</A><BR>";
    auto noClose = YoutubeResult("ddddddddddd", "1");
    noClose[2] = "<DIV id=BeginvidDescddddddddddd>never closed";
    // The short identifier's description search misses and ends on the last
    // line, so that result comes last.
    context_.LoadLines(YoutubePage({noQuote, noEnd, noClose, shortId}));
    EXPECT_TRUE(SayfaCoz(context_));
    ASSERT_EQ(Table().RowCount(), 4);
    EXPECT_EQ(Table().Row(0).BASLIK, "A href=/watch?v=aaaaaaaaaaa>Plain");
    EXPECT_EQ(Table().Row(1).BASLIK, "");
    // Three characters of identifier and the eight that follow it on the line, "\">Short<", make
    // up the eleven.
    EXPECT_EQ(Table().Row(2).VIDEO, "abc\">Short<");  // always the 11 characters
    EXPECT_EQ(Table().Row(3).TANIM, "");              // no "<" after the description
}

// The duration is stored alone, cut to the field's ten characters.
TEST_F(YoutubeParser, DurationIsStoredAloneAndCutToItsField) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<SPAN class=runtime> 3:25</SPAN>", "3:25"},
        {"<SPAN class=runtime> 1:02:03</SPAN>", "1:02:03"},
        {"<SPAN class=runtime> 123:45:67:89</SPAN>", "123:45:67:"},
        {"<SPAN class=runtime> </SPAN>", ""},
    };
    std::vector<std::string> ids;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Ten a's and one varying letter give the eleven characters an identifier is cut to,
        // distinct for each case.
        const std::string id = std::string(10, 'a') + static_cast<char>('a' + i);
        // View counts run down from 4 to 1, so that the table's order matches the order of the
        // cases.
        auto result = YoutubeResult(id, std::to_string(cases.size() - i));
        result[1] = cases[i].first;
        lines.insert(lines.end(), result.begin(), result.end());
        ids.push_back(id);
    }
    context_.LoadLines(lines);
    EXPECT_TRUE(SayfaCoz(context_));
    ASSERT_EQ(Table().RowCount(), static_cast<int>(cases.size()));
    // The table keeps its rows in view order, which is the cases' order.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ResultRow& row = Table().Row(static_cast<int>(i));
        EXPECT_EQ(row.VIDEO, ids[i]);
        EXPECT_EQ(row.SURE, cases[i].second) << cases[i].first;
    }
}

TEST_F(YoutubeParser, IdentifierWithDashFindsItsLineButNotItsText) {
    // The line is found by the identifier without "-"; the cut looks for it
    // with "-", misses, and starts at the line's 12th character.
    auto dashed = YoutubeResult("ab-cdefghij", "1");
    dashed[2] = "<DIV id=BeginvidDescabcdefghij>Text</DIV>";
    context_.LoadLines(dashed);
    SayfaCoz(context_);
    // The first eleven characters, "<DIV id=Beg", are skipped, and the text runs on to the next
    // "<".
    EXPECT_EQ(Table().Row(0).TANIM, "invidDescabcdefghij>Text");
}

}  // namespace
}  // namespace pelorin
