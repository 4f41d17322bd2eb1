#include <gtest/gtest.h>

#include "search/Parsers.h"
#include "settings/Codec.h"
#include "tests/core/ParserTestKit.h"

namespace pelorin {
namespace {

using codec::T;
using test::TestContext;

std::string Result(const std::string& id, const std::string& linkText,
                   const std::string& snippet = "<DIV class=snippet>About</DIV>") {
    return "<A href=/v><IMG src=\"/t/" + id + ".jpg\"></A>\n<A href=\"/url?q=videoplay%3Fdocid%3D" +
           id + "%26hl%3Dtr\">" + linkText + "</A>\n" + snippet + "\n";
}

class GoogleParser : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    TestContext context_{folder_};
    const ResultTable& Table() { return context_.Results(); }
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
    context_.Load(Result("1", " one") + Result("2", " two"));
    EXPECT_TRUE(Analiz_Google(context_));
    EXPECT_EQ(Column(&ResultRow::VIDEO), (std::vector<std::string>{"1", "2"}));
}

TEST_F(GoogleParser, TheCharacterAfterTheLinkTagIsDropped) {
    context_.Load("Results for x\n" + Result("1", " blank") +
                  Result("2", "<B>bold</B> &amp;#39;s") + Result("3", "letter") + Result("4", "x") +
                  Result("5", "a\xC3\xA7\xC4\xB1"));
    EXPECT_TRUE(Analiz_Google(context_));
    EXPECT_EQ(Column(&ResultRow::BASLIK),
              (std::vector<std::string>{"blank", "bold 's", "etter", "", "\xE7\xFD"}));
}

TEST_F(GoogleParser, MissingSnippetTakesTheNextOneAndLosesThatResult) {
    context_.Load(Result("1", " one", "no snippet") +
                  Result("2", " two", "<DIV class=snippet>second</DIV>") +
                  Result("3", " three", "<DIV class=snippet>third</DIV>"));
    EXPECT_TRUE(Analiz_Google(context_));
    EXPECT_EQ(Column(&ResultRow::VIDEO), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column(&ResultRow::TANIM), (std::vector<std::string>{"second", "third"}));
}

TEST_F(GoogleParser, DescriptionIsNotTidied) {
    context_.Load(Result("1", " x", "<DIV class=snippet>a&amp;b \xC3\xA7</DIV>"));
    Analiz_Google(context_);
    EXPECT_EQ(Table().Row(0).TANIM, "a&amp;b \xC3\xA7");
}

TEST_F(GoogleParser, IncompleteChainEndsThePageQuietly) {
    context_.TotalFound() = 4;
    for (const std::string& page :
         {std::string(), Result("1", " x").substr(0, 60), std::string("<IMG src=\"a\">")}) {
        context_.Load(page);
        EXPECT_FALSE(Analiz_Google(context_));
        EXPECT_EQ(Table().RowCount(), 0);
        EXPECT_EQ(context_.StatusText(), "Bulunan4");
    }
}

}  // namespace
}  // namespace pelorin
