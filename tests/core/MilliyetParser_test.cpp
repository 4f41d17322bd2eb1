/*
 * Runs Analiz_Milliyet over built and stored result pages, and StrToInt over good and bad numbers.
 * A page is loaded into the context, the parser appends rows to its result table and updates the
 * counters and status text, and the return value says whether another page is wanted. Rows and
 * counters live in the context and carry over from one Load to the next, so later expectations
 * within a test build on earlier pages. A total that is not a number surfaces as the PelorinError
 * thrown by StrToInt.
 */
#include <gtest/gtest.h>

#include "search/Parsers.h"
#include "settings/Error.h"
#include "settings/text/Codec.h"
#include "tests/core/PageBuilders.h"
#include "tests/core/ParserTestKit.h"

namespace pelorin {
namespace {

using codec::T;
using test::MilliyetPage;
using test::MilliyetResult;
using test::MilliyetResults;
using test::TestContext;

class MilliyetParser : public ::testing::Test {
  protected:
    // Must stay above context_, which is built from it. Members are destroyed in reverse order, so
    // the folder also outlives the context.
    test::TempFolder folder_;
    TestContext context_{folder_};
    const ResultTable& Table() { return context_.Results(); }
};

TEST_F(MilliyetParser, WorkedExampleOverTwoPages) {
    context_.Load(test::Fixture("milliyet_example.html"));
    // True asks for the next page: two results are taken so far and the announced total is three.
    EXPECT_TRUE(Analiz_Milliyet(context_));
    ASSERT_EQ(Table().RowCount(), 2);
    const ResultRow& first = Table().Row(0);
    EXPECT_EQ(first.RESIM, "/resim/101.jpg");
    EXPECT_EQ(first.BASLIK, "Kedi oyunu");
    EXPECT_EQ(first.VIDEO, "101");
    EXPECT_EQ(first.TANIM, T("İki kedi"));
    EXPECT_EQ(first.SURE, "");
    EXPECT_EQ(first.SOURCE, "Milliyet");
    EXPECT_EQ(first.HIT, 0);
    const ResultRow& second = Table().Row(1);
    EXPECT_EQ(second.RESIM, "/resim/102.jpg");
    EXPECT_EQ(second.BASLIK, T("Köpek"));
    EXPECT_EQ(second.VIDEO, "102");
    EXPECT_EQ(second.TANIM, T("Havlayan köpek"));
    EXPECT_EQ(context_.MilliyetTaken(), 2);
    EXPECT_EQ(context_.StatusText(), "Bulunan2");
    EXPECT_EQ(context_.pumps, 6);

    context_.Load(test::Fixture("milliyet_page2.html"));
    EXPECT_FALSE(Analiz_Milliyet(context_));  // the third result reaches the total
    // The table is not cleared between pages, so the third result becomes row 2 behind the two
    // from the first page.
    ASSERT_EQ(Table().RowCount(), 3);
    EXPECT_EQ(Table().Row(2).VIDEO, "103");
    EXPECT_EQ(context_.MilliyetTaken(), 3);
    EXPECT_EQ(context_.TotalFound(), 3);
    EXPECT_EQ(context_.StatusText(), "Bulunan3");
}

TEST_F(MilliyetParser, NoAnnouncedTotalYieldsNothingAndTouchesNothing) {
    const std::string two = MilliyetResults(1, 2);
    std::string noMarker = MilliyetPage("3", two);
    // The 15 characters replaced are the whole marker, which leaves the total and the results in
    // place but without the text that announces them.
    noMarker.replace(noMarker.find("results_bottom2"), 15, "results_bottom3");
    for (const std::string& page :
         {MilliyetPage("0", two), MilliyetPage("", two), noMarker, std::string()}) {
        // Set to recognisable values before each page, so that a parser which wrote 0 or a new
        // status before giving up would be noticed.
        context_.TotalFound() = 7;
        context_.SetStatusText("before");
        context_.Load(page);
        EXPECT_FALSE(Analiz_Milliyet(context_));
        EXPECT_EQ(Table().RowCount(), 0);
        EXPECT_EQ(context_.TotalFound(), 7);
        EXPECT_EQ(context_.StatusText(), "before");
        EXPECT_EQ(context_.pumps, 0);
    }
}

TEST_F(MilliyetParser, BadTotalFailsBeforeAnyRow) {
    // The dot in 1.234 is not accepted as a thousands separator. In the second page the closing
    // tag is followed directly by a blank, and the quoted text shows that the number is read up to
    // that blank, tag included.
    const struct {
        std::string page, message;
    } cases[] = {
        {MilliyetPage("1.234", MilliyetResults(1, 2)), "'1.234' is not a valid integer value"},
        {"results_bottom2>Toplam <STRONG>3</STRONG> video\n",
         "'3</STRONG>' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        context_.Load(c.page);
        try {
            Analiz_Milliyet(context_);
            // FAIL leaves the test at once, so the second page is not tried if the first raises no
            // error.
            FAIL() << "no error";
        } catch (const PelorinError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(Table().RowCount(), 0);
    }
}

TEST_F(MilliyetParser, TotalsDecideWhenToStop) {
    context_.Load(
        MilliyetPage("-1", MilliyetResults(1, 3)));  // not 0: one row, then the total is passed
    EXPECT_FALSE(Analiz_Milliyet(context_));
    EXPECT_EQ(Table().RowCount(), 1);

    // The comparison with the total comes after a row is added: one more result is taken, 6
    // against 4, and the parser stops. The table grows from one row to two.
    context_.MilliyetTaken() = 5;  // a later page announcing fewer than taken
    context_.Load(MilliyetPage("4", MilliyetResults(1, 3)));
    EXPECT_FALSE(Analiz_Milliyet(context_));
    EXPECT_EQ(Table().RowCount(), 2);

    context_.MilliyetTaken() = 0;
    context_.Load(MilliyetPage("3", ""));  // a total but no result
    EXPECT_FALSE(Analiz_Milliyet(context_));
    // Still 2, for the rows of the two pages before, although MilliyetTaken was set back to 0.
    EXPECT_EQ(context_.StatusText(), "Bulunan2");
}

TEST_F(MilliyetParser, IdentifierAndDescriptionAreTidied) {
    // The announced total of 9 is far from reached, so one result still yields true. In the
    // description the two UTF-8 bytes C3 A7 become the single byte E7, and the entity is decoded
    // as well.
    context_.Load(MilliyetPage("9", MilliyetResult("a&amp;b", "Title", "\xC3\xA7&amp;")));
    EXPECT_TRUE(Analiz_Milliyet(context_));
    ASSERT_EQ(Table().RowCount(), 1);
    EXPECT_EQ(Table().Row(0).VIDEO, "a&b");
    EXPECT_EQ(Table().Row(0).TANIM, "\xE7&");
}

TEST_F(MilliyetParser, PictureRunsToTheNextJpg) {
    std::string page = MilliyetPage("9", MilliyetResults(1, 2));
    // The end of the picture is searched for as .jpg. With none in the first result the search
    // runs on into the second, so the picture spans both and the title after it is the second
    // one's. The total of 9 rules out that the total ended the loop after one row.
    page.replace(page.find("/r/1.jpg"), 8, "/r/1.png");
    context_.Load(page);
    Analiz_Milliyet(context_);
    ASSERT_EQ(Table().RowCount(), 1);  // the first result's chain continues in the second
    EXPECT_EQ(Table().Row(0).BASLIK, "Title 2");
    EXPECT_EQ(Table().Row(0).RESIM.substr(0, 8), "/r/1.png");
    EXPECT_EQ(Table().Row(0).RESIM.substr(Table().Row(0).RESIM.size() - 8), "/r/2.jpg");
}

TEST(StrToInt, AcceptsOnlySignAndDigitsInRange) {
    // The lowest value is written as -2147483647 - 1 because the minus is not part of a C++
    // literal, and 2147483648 by itself does not fit 32 bits. Leading zeros do not mean octal.
    const struct {
        const char* text;
        std::int32_t value;
    } good[] = {{"0", 0},
                {"+7", 7},
                {"-7", -7},
                {"007", 7},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1}};
    for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    // Includes the first value beyond each limit, and a twenty-digit number that would overflow a
    // 64-bit sum too.
    for (const char* bad : {"", "-", "+", " 1", "1 ", "1,000", "12.345", "0x10", "$10",
                            "2147483648", "-2147483649", "99999999999999999999", "1e3", "--1"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const PelorinError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

// The text comes from a page: a long stretch is cut, control bytes are
// written out, so the error box neither runs on nor carries them.
TEST(StrToInt, ErrorQuotesPageTextCutAndWithoutControlBytes) {
    const std::string longText = "12 " + std::string(200, 'x');
    // The text with a NUL inside is built with its length, 6, or it would end after the a. At most
    // 60 characters are quoted: 60 nines and an x make 61, so the x gives way to the dots.
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"1\x1B[31m2", "1\\x1B[31m2"},
        {std::string("a\0b\x7F\r\n", 6), "a\\x00b\\x7F\\x0D\\x0A"},
        {longText, longText.substr(0, 60) + "..."},
        {std::string(60, '9') + "x", std::string(60, '9') + "..."},
    };
    for (const auto& c : cases) {
        try {
            StrToInt(c.text);
            ADD_FAILURE() << c.text;
        } catch (const PelorinError& e) {
            EXPECT_EQ(e.what(), "'" + c.quoted + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace pelorin
