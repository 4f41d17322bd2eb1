#include "search/ResultTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "settings/Error.h"

namespace pelorin {
namespace {

using F = ResultField;

void Add(ResultTable& table, const std::string& video, std::int64_t hit, bool insert = false) {
    insert ? table.Insert() : table.Append();
    table.SetString(F::VIDEO, video);
    table.SetInteger(F::HIT, hit);
    table.Post();
}

std::string Order(const ResultTable& table) {
    std::string out;
    for (int i = 0; i < table.RowCount(); ++i) out += table.Row(i).VIDEO + " ";
    return out;
}

ResultTable OpenTable() {
    ResultTable table;
    table.Open();
    return table;
}

TEST(ResultTable, LongTextIsCutToItsFieldWidth) {
    // Once from a text the table copies, once from one it takes over.
    for (const bool handOver : {false, true}) {
        ResultTable table = OpenTable();
        table.Append();
        const std::string longText(400, 'x');
        for (const F field :
             {F::VIDEO, F::BASLIK, F::SURE, F::TANIM, F::TAGS, F::RESIM, F::IMG, F::SOURCE}) {
            if (handOver) {
                table.SetString(field, std::string(longText));
            } else {
                table.SetString(field, longText);
            }
        }
        table.SetString(F::SURE, "Duration: 3:25");
        table.Post();
        const ResultRow& row = table.Row(0);
        EXPECT_EQ(row.VIDEO.size(), 30u);
        EXPECT_EQ(row.BASLIK.size(), 120u);
        EXPECT_EQ(row.SURE, "Duration: ");
        EXPECT_EQ(row.TANIM.size(), 400u);  // memo
        EXPECT_EQ(row.TAGS.size(), 150u);
        EXPECT_EQ(row.RESIM.size(), 255u);
        EXPECT_EQ(row.IMG.size(), 400u);
        EXPECT_EQ(row.SOURCE.size(), 25u);
    }
}

TEST(ResultTable, SortedByHitLargestFirstWithEqualHitsInStoredOrder) {
    for (const bool insert : {true, false}) {
        ResultTable table = OpenTable();
        Add(table, "a5", 5, insert);
        Add(table, "b500", 500, insert);
        Add(table, "c0", 0, insert);
        Add(table, "d50", 50, insert);
        Add(table, "e5", 5, insert);
        Add(table, "f500", 500, insert);
        Add(table, "g0", 0, insert);
        Add(table, "h-1", -1, insert);
        EXPECT_EQ(Order(table), "b500 f500 d50 a5 e5 c0 g0 h-1 ") << insert;
        EXPECT_EQ(table.CurrentIndex(), 7);  // the row just posted
    }
}

// Random view counts, and view counts that mostly fall or stay equal (as on
// Google Video and Milliyet pages, where every row has the same), with now
// and then a larger one.
// View counts of a live source pass 2^31: the order holds beyond 32 bits.
TEST(ResultTable, ViewCountsBeyond32BitsSortAndReadBack) {
    ResultTable table = OpenTable();
    Add(table, "small", 2'147'483'647);
    Add(table, "huge", 9'000'000'000);
    Add(table, "big", 3'000'000'000);
    EXPECT_EQ(Order(table), "huge big small ");
    table.SetCurrent(0);
    EXPECT_EQ(table.AsInteger(F::HIT), 9'000'000'000);
    EXPECT_EQ(table.AsString(F::HIT), "9000000000");
}

// Each order is written into a new table and into one emptied after the
// orders before it, whose rows and sorted order are written again in place.
TEST(ResultTable, ManyRowsKeepAStableOrder) {
    std::mt19937 random(11);
    const std::function<int(int)> hits[] = {
        [&](int) { return static_cast<int>(random() % 40) - 5; },
        [&](int n) { return random() % 50 == 0 ? static_cast<int>(random() % 900) : 1000 - n / 7; },
        [&](int) { return 0; },
    };
    ResultTable reused = OpenTable();
    for (const auto& hitOf : hits) {
        ResultTable fresh = OpenTable();
        reused.Open();
        std::vector<std::pair<int, std::string>> expected;  // (-HIT, VIDEO), in storing order
        for (int n = 0; n < 5000; ++n) {
            const int hit = hitOf(n);
            const std::string video = std::to_string(n);
            for (ResultTable* table : {&fresh, &reused}) {
                Add(*table, video, hit, n % 2 == 0);
                ASSERT_EQ(table->Row(table->CurrentIndex()).VIDEO, video);  // where the post put it
            }
            expected.emplace_back(-hit, video);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const ResultTable* table : {&fresh, &reused}) {
            ASSERT_EQ(table->RowCount(), 5000);
            for (int i = 0; i < table->RowCount(); ++i)
                ASSERT_EQ(table->Row(i).VIDEO, expected[i].second) << i;
        }
    }
}

TEST(ResultTable, ClosedTableTakesNoRowsAndOpenEmptiesIt) {
    ResultTable table;
    EXPECT_THROW(table.Insert(), PelorinError);
    EXPECT_THROW(table.Append(), PelorinError);
    table.Open();
    Add(table, "x", 1);
    table.Close();
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_THROW(table.Append(), PelorinError);
    table.Open();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_FALSE(table.HasCurrent());
}

// An emptied table writes its next rows where the old ones stood; nothing of
// an old row, nor of a dropped one, may show in a new row.
TEST(ResultTable, NewRowsStartEmptyAfterTheTableWasEmptied) {
    ResultTable table = OpenTable();
    for (int i = 0; i < 70; ++i) {  // more than one block of rows
        table.Append();
        for (const F field :
             {F::VIDEO, F::BASLIK, F::SURE, F::TANIM, F::TAGS, F::RESIM, F::IMG, F::SOURCE}) {
            table.SetString(field, std::string(40, 'o'));
        }
        table.SetInteger(F::HIT, 100 + i);
        table.Post();
    }
    table.Close();
    table.Open();
    table.Append();
    table.SetString(F::TAGS, "dropped");
    table.Cancel();
    for (int i = 0; i < 70; ++i) Add(table, "n" + std::to_string(i), 0);
    ASSERT_EQ(table.RowCount(), 70);
    for (int i = 0; i < 70; ++i) {
        const ResultRow& row = table.Row(i);
        EXPECT_EQ(row.VIDEO, "n" + std::to_string(i));
        for (const std::string* text :
             {&row.BASLIK, &row.SURE, &row.TANIM, &row.TAGS, &row.RESIM, &row.IMG, &row.SOURCE}) {
            EXPECT_EQ(*text, "") << i;
        }
        EXPECT_EQ(row.HIT, 0);
    }
}

TEST(ResultTable, CancelDropsOnlyTheRowBeingWritten) {
    ResultTable table = OpenTable();
    Add(table, "kept", 3);
    table.Insert();
    table.SetString(F::VIDEO, "half");
    EXPECT_EQ(table.AsString(F::VIDEO), "half");  // the current row while writing
    EXPECT_EQ(table.RowCount(), 1);               // and not among the stored ones
    table.Cancel();
    EXPECT_FALSE(table.Editing());
    EXPECT_EQ(Order(table), "kept ");
    EXPECT_EQ(table.AsString(F::VIDEO), "kept");
    EXPECT_THROW(table.SetString(F::VIDEO, "x"), PelorinError);
    EXPECT_THROW(table.Post(), PelorinError);
    Add(table, "next", 1);  // nothing of the dropped row comes back
    EXPECT_EQ(Order(table), "kept next ");
    EXPECT_EQ(table.Row(1).VIDEO, "next");
}

TEST(ResultTable, CurrentRowAndConversions) {
    ResultTable table = OpenTable();
    EXPECT_EQ(table.AsString(F::VIDEO), "");
    EXPECT_EQ(table.AsInteger(F::HIT), 0);
    Add(table, "12", 7);
    Add(table, "a", 9);
    table.SetCurrent(1);
    EXPECT_EQ(table.AsString(F::VIDEO), "12");
    EXPECT_EQ(table.AsString(F::HIT), "7");
    EXPECT_EQ(table.AsInteger(F::VIDEO), 12);
    table.SetCurrent(0);
    EXPECT_THROW(table.AsInteger(F::VIDEO), PelorinError);
    table.SetCurrent(99);
    EXPECT_EQ(table.CurrentIndex(), 1);
}

struct Recorder : ResultTableListener {
    std::vector<std::string> events;
    void RowsCleared() override { events.push_back("cleared"); }
    void RowStored(int index) override { events.push_back("stored " + std::to_string(index)); }
    void CurrentChanged(int index) override {
        events.push_back("current " + std::to_string(index));
    }
    void RowChanged(int index) override { events.push_back("changed " + std::to_string(index)); }
    void RowsReordering() override { events.push_back("reordering"); }
    void RowsReordered() override { events.push_back("reordered"); }
};

TEST(ResultTable, ListenersHearStoredRowsClearsAndCurrentChanges) {
    ResultTable table = OpenTable();
    Recorder recorder;
    table.AddListener(&recorder);
    Add(table, "a", 1);
    Add(table, "b", 2);
    table.Insert();
    table.Cancel();  // nothing to tell
    table.SetCurrent(1);
    table.Close();
    table.Open();  // already empty
    table.RemoveListener(&recorder);
    Add(table, "c", 3);
    const std::vector<std::string> expected = {"stored 0",  "current 0", "stored 0",  "current 0",
                                               "current 1", "cleared",   "current -1"};
    EXPECT_EQ(recorder.events, expected);

    // Emptying a table whose only row is still being written clears no
    // stored row.
    ResultTable writing = OpenTable();
    Recorder quiet;
    writing.AddListener(&quiet);
    writing.Append();
    writing.Close();
    EXPECT_EQ(quiet.events, std::vector<std::string>{});
}

// Rows a, b, c, d: title, duration and views each rank them differently, and
// "b" and "d" share their views and their duration.
void AddSortable(ResultTable& table) {
    const struct {
        const char* video;
        const char* title;
        const char* duration;
        std::int64_t hit;
    } rows[] = {
        {"a",
         "\xC7"
         "ay",
         "1:02:03", 50},  // Çay
        {"b", "cevap", "3:25", 7},
        {"c", "Zebra", "", 900},
        {"d",
         "\xFD"
         "s\xFDk",
         "3:25", 7},  // ışık
    };
    for (const auto& row : rows) {
        table.Append();
        table.SetString(F::VIDEO, row.video);
        table.SetString(F::BASLIK, row.title);
        table.SetString(F::SURE, row.duration);
        table.SetInteger(F::HIT, row.hit);
        table.Post();
    }
}

TEST(ResultTable, OtherOrdersSortTheRowsAndKeepTheCurrentOne) {
    const struct {
        ResultOrder order;
        const char* expected;
    } cases[] = {
        {{F::HIT, true}, "c a b d "},    // the table's own order
        {{F::HIT, false}, "b d a c "},   // equal views stay in stored order
        {{F::SURE, false}, "c b d a "},  // no duration first
        {{F::SURE, true}, "a b d c "},
        {{F::BASLIK, false}, "b a d c "},  // c, ç, ı, z; letter case aside
        {{F::BASLIK, true}, "c d a b "},
    };
    for (const auto& test : cases) {
        ResultTable table = OpenTable();
        AddSortable(table);
        table.SetCurrent(1);  // "a", second by views
        table.SetOrder(test.order);
        EXPECT_EQ(Order(table), test.expected)
            << int(test.order.field) << " " << test.order.descending;
        EXPECT_EQ(table.CurrentRow().VIDEO, "a");
        EXPECT_EQ(table.Order(), test.order);
    }
}

TEST(ResultTable, RowsStoredLaterTakeTheirPlaceInTheChosenOrder) {
    ResultTable table = OpenTable();
    Recorder recorder;
    table.AddListener(&recorder);
    table.SetOrder({F::BASLIK, false});  // an empty table: nothing moves
    AddSortable(table);
    EXPECT_EQ(Order(table), "b a d c ");
    table.Append();
    table.SetString(F::VIDEO, "e");
    table.SetString(F::BASLIK,
                    "\xE7"
                    "orba");  // çorba: after Çay
    table.Post();
    EXPECT_EQ(Order(table), "b a e d c ");
    EXPECT_EQ(table.CurrentIndex(), 2);

    recorder.events.clear();
    table.SetOrder({F::BASLIK, false});  // the same order: nothing to tell
    table.SetOrder({F::VIDEO, true});    // no order of its own: by the views
    EXPECT_EQ(Order(table), "c a b d e ");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"reordering", "reordered"}));
    table.SetOrder({F::SURE, true});
    table.Open();
    EXPECT_EQ(table.Order(), (ResultOrder{F::SURE, true})) << "emptying keeps the order";
    table.RemoveListener(&recorder);
}

TEST(ResultTable, DurationsAndTitlesCompareAsPeopleReadThem) {
    const std::pair<const char*, std::int64_t> durations[] = {
        {"3:25", 205}, {"1:02:03", 3723},  {"45", 45},        {"0:00", 0},
        {"", -1},      {"Duration: ", -1}, {"12:07 HD", 727},
    };
    for (const auto& [text, seconds] : durations) EXPECT_EQ(DurationSeconds(text), seconds) << text;

    // Each title sorts before the next one.
    const char* titles[] = {"",
                            "1. part",
                            "abc",
                            "Abd",
                            "cz",
                            "\xE7"
                            "a",
                            "\xC7"
                            "am",
                            "Istanbul",
                            "\xDD"
                            "zmir",
                            "\xF6"
                            "rnek",
                            "zz"};
    for (std::size_t i = 1; i < std::size(titles); ++i) {
        EXPECT_TRUE(TitleLess(titles[i - 1], titles[i])) << titles[i - 1] << " < " << titles[i];
        EXPECT_FALSE(TitleLess(titles[i], titles[i - 1])) << titles[i];
    }
    EXPECT_TRUE(TitleLess("ABC", "abc")) << "equal letters: by their bytes";
    EXPECT_FALSE(TitleLess("abc", "abc"));
}

// A picture that arrives later finds its row by key, wherever the rows that
// came meanwhile have moved it; a row that is gone (cancelled, or emptied
// with its search) takes nothing, and no key is given twice.
TEST(ResultTable, PicturesFindTheirRowByKey) {
    ResultTable table = OpenTable();
    Recorder recorder;
    table.AddListener(&recorder);
    table.Append();
    const std::uint64_t first = table.CurrentRow().key;
    table.SetString(F::VIDEO, "first");
    table.SetInteger(F::HIT, 5);
    table.Post();
    table.Append();
    const std::uint64_t cancelled = table.CurrentRow().key;
    table.Cancel();
    Add(table, "more", 50);
    Add(table, "most", 500);
    ASSERT_EQ(table.IndexOf(first), 2);
    EXPECT_EQ(table.IndexOf(cancelled), -1);
    EXPECT_NE(cancelled, first);

    recorder.events.clear();
    EXPECT_TRUE(table.SetPicture(first, "JPEG"));
    EXPECT_EQ(table.Row(2).IMG, "JPEG");
    EXPECT_FALSE(table.SetPicture(cancelled, "JPEG"));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"changed 2"});

    table.Open();
    Add(table, "next search", 5);
    EXPECT_EQ(table.IndexOf(first), -1);
    EXPECT_FALSE(table.SetPicture(first, "JPEG"));
    EXPECT_TRUE(table.Row(0).IMG.empty());
    EXPECT_GT(table.Row(0).key, first);
    table.RemoveListener(&recorder);
}

}  // namespace
}  // namespace pelorin
