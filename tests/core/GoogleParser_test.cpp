/*
 * Loads pages into a TestContext, runs Analiz_Google on it and checks the rows, the total, the
 * status text and the return value. Pages come from a stored fixture or are joined from
 * GoogleResult blocks, each with a video id, the text after the link tag and, where given, the
 * snippet part. The context lasts for a whole test, so a total set before a run is still there
 * after it.
 */
#include <gtest/gtest.h>

#include "search/Parsers.h"
#include "settings/text/Codec.h"
#include "tests/core/PageBuilders.h"
#include "tests/core/ParserTestKit.h"

namespace pelorin {
namespace {

using codec::T;
using test::GoogleResult;
using test::TestContext;

class GoogleParser : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    // Built from folder_, so it must be declared after it.
    TestContext context_{folder_};
    const ResultTable& Table() { return context_.Results(); }
    // Takes a pointer to a member: Column(&ResultRow::VIDEO) gives that field of each row, in
    // table order.
    std::vector<std::string> Column(std::string ResultRow::*field) {
        std::vector<std::string> out;
        for (int i = 0; i < Table().RowCount(); ++i) out.push_back(Table().Row(i).*field);
        return out;
    }
};

TEST_F(GoogleParser, WorkedExample) {
    context_.Load(test::Fixture("google_example.html"));
    EXPECT_TRUE(Analiz_Google(context_));
    ASSERT_EQ(Table().RowCount(), 2);
    const ResultRow& first = Table().Row(0);
    EXPECT_EQ(first.RESIM, "/t/1.jpg");
    EXPECT_EQ(first.BASLIK, "Kedi oyunu");
    EXPECT_EQ(first.VIDEO, "-4242");
    EXPECT_EQ(first.SOURCE, "Google");
    EXPECT_EQ(first.TANIM, T("İki kedi oynuyor."));
    EXPECT_EQ(first.SURE, "");
    EXPECT_EQ(first.HIT, 0);
    EXPECT_EQ(first.TAGS, "");
    const ResultRow& second = Table().Row(1);
    EXPECT_EQ(second.RESIM, "/t/2.jpg");
    EXPECT_EQ(second.BASLIK, T("Köpek"));
    EXPECT_EQ(second.VIDEO, "77");
    EXPECT_EQ(second.TANIM, T("Havlayan köpek"));
    EXPECT_EQ(context_.TotalFound(), 2);
    EXPECT_EQ(context_.StatusText(), "Bulunan2");
    EXPECT_EQ(context_.pumps, 6);  // twice before each of the three passes
}

TEST_F(GoogleParser, PageWithoutResultsForIsScannedFromItsStart) {
    context_.Load(GoogleResult("1", " one") + GoogleResult("2", " two"));
    EXPECT_TRUE(Analiz_Google(context_));
    EXPECT_EQ(Column(&ResultRow::VIDEO), (std::vector<std::string>{"1", "2"}));
}

TEST_F(GoogleParser, TheCharacterAfterTheLinkTagIsDropped) {
    context_.Load("Results for x\n" + GoogleResult("1", " blank") +
                  GoogleResult("2", "<B>bold</B> &amp;#39;s") + GoogleResult("3", "letter") +
                  GoogleResult("4", "x") + GoogleResult("5", "a\xC3\xA7\xC4\xB1"));
    EXPECT_TRUE(Analiz_Google(context_));
    // "letter" loses its l and "x" its only character, which still leaves a row. "&amp;#39;" is
    // decoded twice, first to "&#39;" and then to an apostrophe.
    EXPECT_EQ(Column(&ResultRow::BASLIK),
              (std::vector<std::string>{"blank", "bold 's", "etter", "", "\xE7\xFD"}));
}

TEST_F(GoogleParser, MissingSnippetTakesTheNextOneAndLosesThatResult) {
    context_.Load(GoogleResult("1", " one", "no snippet") +
                  GoogleResult("2", " two", "<DIV class=snippet>second</DIV>") +
                  GoogleResult("3", " three", "<DIV class=snippet>third</DIV>"));
    EXPECT_TRUE(Analiz_Google(context_));
    // Result 1 has no snippet, so the search runs on into result 2 and takes "second". Scanning
    // goes on after that point, past the link of result 2, so the next row is 3.
    EXPECT_EQ(Column(&ResultRow::VIDEO), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column(&ResultRow::TANIM), (std::vector<std::string>{"second", "third"}));
}

// The description is tidied as the title is: tags, entities and UTF-8 pairs.
TEST_F(GoogleParser, DescriptionIsTidiedAsTheTitle) {
    context_.Load(
        GoogleResult("1", " x", "<DIV class=snippet>a&amp;b <B>\xC3\xA7\xC4\xB1</B>kamayan</DIV>"));
    Analiz_Google(context_);
    EXPECT_EQ(Table().Row(0).TANIM, "a&b \xE7\xFDkamayan");
}

TEST_F(GoogleParser, IncompleteChainEndsThePageQuietly) {
    // A total from earlier pages; "Bulunan4" after each bad page shows that it is reported but not
    // changed.
    context_.TotalFound() = 4;
    // An empty page, a result cut off after 60 bytes, and an image tag with nothing after it.
    for (const std::string& page :
         {std::string(), GoogleResult("1", " x").substr(0, 60), std::string("<IMG src=\"a\">")}) {
        context_.Load(page);
        EXPECT_FALSE(Analiz_Google(context_));
        EXPECT_EQ(Table().RowCount(), 0);
        EXPECT_EQ(context_.StatusText(), "Bulunan4");
    }
}

}  // namespace
}  // namespace pelorin
