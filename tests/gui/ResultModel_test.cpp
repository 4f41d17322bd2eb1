// The result grid's model over the result table.
#include "search/qt/ResultModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>

#include "search/ResultTable.h"
#include "search/qt/ResultGrid.h"
#include "settings/Codec.h"
#include "settings/qt/QtText.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Checks the result model directly over a result table, without the main window, and adds a grid
// only where the view's own behaviour is at stake. The tests change the table and then ask the
// model, so what they check is that the model follows the table and sends the right signals. The
// table has to be opened before rows are stored, and opening it again starts a new, empty search.
// Focus runs the other way too: a row focused through the model becomes the table's current row.
class ResultModelTest : public ::testing::Test {
  protected:
    // A row's fields are set between Insert() and Post(). Where the row appears depends on its
    // views and not on when it was stored; an empty jpeg means a row without a picture.
    void Store(const std::string& title, std::int64_t hit, const std::string& jpeg = {}) {
        table.Insert();
        table.SetString(ResultField::BASLIK, title);
        table.SetString(ResultField::TANIM, "about " + title);
        table.SetInteger(ResultField::HIT, hit);
        table.SetString(ResultField::IMG, jpeg);
        table.Post();
    }
    QString Title(int row) const {
        return model.data(model.index(row, ResultModel::BASLIK)).toString();
    }

    // The order of these members matters: the model refers to the table and the tester to the
    // model, so they are built in this order and destroyed in reverse.
    ResultTable table;
    ResultModel model{table};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Stored with 5, 500 and 50 views, the rows must read 500, 50, 5.
TEST_F(ResultModelTest, RowsAppearInViewOrderWithTheirColumns) {
    table.Open();
    Store("five", 5);
    Store("five hundred", 500);
    Store("fifty", 50);

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Title(0), QStringLiteral("five hundred"));
    EXPECT_EQ(Title(1), QStringLiteral("fifty"));
    EXPECT_EQ(Title(2), QStringLiteral("five"));
    const QModelIndex hit = model.index(0, ResultModel::HIT);
    EXPECT_EQ(model.data(hit).toString(), QStringLiteral("500"));
    // The edit role gives the plain number, while the display role gives text that carries
    // separators in larger counts.
    EXPECT_EQ(model.data(hit, Qt::EditRole).toLongLong(), 500);
    EXPECT_EQ(model.data(hit, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.headerData(ResultModel::IMG, Qt::Horizontal).toString(),
              QStringLiteral("Önizleme"));
    EXPECT_FALSE(model.flags(hit) & Qt::ItemIsEditable);
}

TEST_F(ResultModelTest, TurkishTitlesAndPicturesCrossToQt) {
    table.Open();
    Store(codec::T("Çay ve şeker"), 1, "\xFF\xD8jpeg");
    Store("no picture", 0);
    EXPECT_EQ(Title(0), QStringLiteral("Çay ve şeker"));
    EXPECT_EQ(
        model.data(model.index(0, ResultModel::IMG), ResultModel::ImageBytesRole).toByteArray(),
        QByteArray("\xFF\xD8jpeg"));
    // A row with a picture asks for a height of 90. The row without one gives no size hint at all,
    // which leaves its height to the view.
    EXPECT_EQ(model.data(model.index(0, ResultModel::IMG), Qt::SizeHintRole).toSize().height(), 90);
    EXPECT_TRUE(model.data(model.index(1, ResultModel::IMG), ResultModel::ImageBytesRole)
                    .toByteArray()
                    .isEmpty());
    EXPECT_FALSE(model.data(model.index(1, ResultModel::IMG), Qt::SizeHintRole).isValid());
}

// Until a row is picked, the first row is the focused one whatever is
// stored; a picked row keeps the focus wherever storing moves it.
TEST_F(ResultModelTest, FirstRowHasTheFocusUntilARowIsPicked) {
    QSignalSpy moved(&model, &ResultModel::focusedRowChanged);
    table.Open();
    Store("middle", 50);
    EXPECT_EQ(model.FocusedRow(), 0);
    // last() may not be called on an empty list, so the test stops here if no signal came.
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 0);

    Store("top", 100);   // above the focused row
    Store("bottom", 1);  // below it
    // The focus is held by position: "top" has pushed "middle" down to row 1, and row 0 is now
    // "top".
    EXPECT_EQ(model.FocusedRow(), 0);
    EXPECT_EQ(table.CurrentIndex(), 0);
    EXPECT_EQ(model.Description(model.FocusedRow()), QStringLiteral("about top"));
    EXPECT_FALSE(model.RowChosen());

    // Row 2 is "bottom", with 1 view. A row with 200 views then goes in above it, so "bottom"
    // moves to row 3 and the focus goes along, with no signal since the row is the same.
    model.SetFocusedRow(2);  // picked
    EXPECT_TRUE(model.RowChosen());
    EXPECT_EQ(table.CurrentIndex(), 2);
    const int moves = moved.count();
    Store("new top", 200);
    EXPECT_EQ(model.FocusedRow(), 3);
    EXPECT_EQ(table.AsString(ResultField::BASLIK), "bottom");
    EXPECT_EQ(moved.count(), moves) << "posting never moves the grid off a picked row";

    // Such a move does not undo the earlier pick either; only the new search below does.
    model.SetFocusedRow(1, false);  // moved by the program: no pick
    EXPECT_TRUE(model.RowChosen());
    table.Open();
    EXPECT_FALSE(model.RowChosen()) << "a new search has no row picked";
    Store("again", 1);
    Store("above", 2);
    // With the pick forgotten, the focus is back on the first row, so the second row stored, which
    // has more views, takes it from "again".
    EXPECT_EQ(table.AsString(ResultField::BASLIK), "above");
}

// The grid is told as well: its current index becomes invalid and its last signal carries -1, the
// value for no row.
TEST_F(ResultModelTest, EmptyingTheTableResetsTheGrid) {
    table.Open();
    Store("one", 1);
    Store("two", 2);
    ResultGrid grid(&model);
    QSignalSpy focus(&grid, &ResultGrid::focusedRowChanged);
    table.Close();
    table.Open();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.FocusedRow(), -1);
    EXPECT_FALSE(grid.currentIndex().isValid());
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.last().at(0).toInt(), -1);
}

TEST_F(ResultModelTest, GridRowsGrowForPictures) {
    table.Open();
    ResultGrid grid(&model);
    grid.resize(560, 400);
    Store("with picture", 2, "\xFF\xD8jpeg");
    Store("plain", 1);
    // Heights are set row by row: the first makes room for its picture, while the plain one stays
    // below 40.
    EXPECT_GE(grid.rowHeight(0), 90);
    EXPECT_LT(grid.rowHeight(1), 40);
    EXPECT_EQ(grid.columnWidth(ResultModel::HIT), 89);
    EXPECT_EQ(grid.columnWidth(ResultModel::IMG), 109);
    EXPECT_FALSE(grid.showGrid());
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(ResultModelTest, ViewCountsGetTheLanguagesThousandsSeparator) {
    table.Open();
    const std::pair<std::int64_t, const char*> counts[] = {
        {15873002, "15.873.002"},      {1000, "1.000"}, {999, "999"}, {0, "0"}, {-12345, "-12.345"},
        {5000000000, "5.000.000.000"},
    };
    // Each title is the count as Turkish writes it, so a row carries its own expected text and can
    // be checked wherever sorting by views has put it.
    for (const auto& [hit, shown] : counts) Store(shown, hit);
    // Made after the rows are stored, so that it counts only the signals of the language changes.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const auto shownCounts = [&](char separator) {
        for (int row = 0; row < model.rowCount(); ++row) {
            QString expected = Title(row);
            expected.replace(QLatin1Char('.'), QLatin1Char(separator));
            EXPECT_EQ(model.data(model.index(row, ResultModel::HIT)).toString(), expected);
        }
    };
    shownCounts('.');
    model.SetLanguage("ENG");
    shownCounts(',');
    // One signal covers all rows. Repeating the language in small letters counts as no change and
    // sends none.
    EXPECT_EQ(changed.count(), 1);
    model.SetLanguage("eng");  // the same language
    EXPECT_EQ(changed.count(), 1);
    model.SetLanguage("TR");
    shownCounts('.');
}

TEST_F(ResultModelTest, RowsOfSeveralSourcesAndPicturesAreNoticed) {
    model.SetSourceCaptions({{QStringLiteral("YoutubeLive"), QStringLiteral("YouTube (canlı)")}});
    QSignalSpy shown(&model, &ResultModel::shownColumnsChanged);
    // The views are left unset, so the rows tie and stay in the order stored: rows 0 and 1 are the
    // live ones and row 2 is from Google.
    const auto storeFrom = [&](const char* source, const std::string& jpeg = {}) {
        table.Append();
        table.SetString(ResultField::SOURCE, source);
        table.SetString(ResultField::IMG, jpeg);
        table.Post();
    };
    table.Open();
    storeFrom("YoutubeLive");
    storeFrom("YoutubeLive");
    EXPECT_FALSE(model.MixedSources());
    EXPECT_FALSE(model.HasPictures());
    EXPECT_EQ(shown.count(), 0);
    storeFrom("Google");
    EXPECT_TRUE(model.MixedSources());
    EXPECT_EQ(model.data(model.index(0, ResultModel::SOURCE)).toString(),
              QStringLiteral("YouTube (canlı)"));
    EXPECT_EQ(model.data(model.index(2, ResultModel::SOURCE)).toString(), QStringLiteral("Google"))
        << "a name without a caption shows as it is";
    EXPECT_TRUE(table.SetPicture(table.Row(1).key, "\xFF\xD8jpeg"));
    EXPECT_TRUE(model.HasPictures());
    // One signal came when the second source appeared and one with the first picture; two rows of
    // one source sent none.
    EXPECT_EQ(shown.count(), 2);

    // A new search forgets both findings, so a single row with a picture brings back only the one
    // about pictures.
    table.Open();
    EXPECT_FALSE(model.MixedSources());
    EXPECT_FALSE(model.HasPictures());
    storeFrom("Google", "\xFF\xD8jpeg");
    EXPECT_TRUE(model.HasPictures()) << "a row stored with its picture";
    EXPECT_FALSE(model.MixedSources());
}

// Sorting moves the views' persistent indexes with their rows.
TEST_F(ResultModelTest, SortingKeepsPersistentIndexesOnTheirRows) {
    table.Open();
    Store("beta", 3);
    Store("alpha", 2);
    Store("gamma", 1);
    const QPersistentModelIndex gamma = model.index(2, ResultModel::SURE);
    model.SetFocusedRow(2);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    EXPECT_TRUE(model.SortBy(ResultModel::BASLIK));
    EXPECT_EQ(Title(0), QStringLiteral("alpha"));
    EXPECT_EQ(gamma.row(), 2);
    EXPECT_EQ(gamma.column(), ResultModel::SURE);
    EXPECT_TRUE(model.SortBy(ResultModel::BASLIK));  // the other way
    EXPECT_EQ(Title(0), QStringLiteral("gamma"));
    EXPECT_EQ(gamma.row(), 0);
    EXPECT_EQ(model.FocusedRow(), 0);
    EXPECT_EQ(table.CurrentRow().BASLIK, "gamma");
    EXPECT_FALSE(model.SortBy(ResultModel::SOURCE));
    // The refused sort by source sent no signal, so only the two real sorts are counted.
    EXPECT_EQ(layout.count(), 2);
}

// A live row's channel and day: the day of its published time in the
// local zone, in the language's form, whatever form the service wrote it
// in; the "Yayın" header sorts by that time, newest first; rows of other
// sources leave the two columns hidden.
TEST_F(ResultModelTest, ALiveRowsChannelAndDay) {
    table.Open();
    ResultGrid grid(&model);
    Store("plain", 1);
    EXPECT_TRUE(grid.isColumnHidden(ResultModel::KANAL));
    EXPECT_TRUE(grid.isColumnHidden(ResultModel::YAYIN));
    // Three forms of the published time: a written date, a count of seconds and a word that is no
    // time at all. Each also serves as its row's title, so the tests of the order below can tell
    // the rows apart.
    const struct {
        const char* published;
        std::int64_t views;
    } rows[] = {{"2024-05-01T12:20:30.000Z", 3}, {"1699963200", 2}, {"yesterday", 4}};
    for (const auto& r : rows) {
        table.Insert();
        table.SetString(ResultField::BASLIK, r.published);
        table.SetString(ResultField::KANAL, codec::T("Kedi Dünyası"));
        table.SetString(ResultField::YAYIN, r.published);
        table.SetInteger(ResultField::HIT, r.views);
        table.Post();
    }
    EXPECT_FALSE(grid.isColumnHidden(ResultModel::KANAL));
    EXPECT_FALSE(grid.isColumnHidden(ResultModel::YAYIN));
    const auto day = [&](int row) {
        return model.data(model.index(row, ResultModel::YAYIN)).toString();
    };
    // By views: yesterday (4), 2024 (3), 2023 (2), plain (1); the days are
    // at noon UTC, the same day in any zone within 11 hours.
    EXPECT_EQ(model.data(model.index(1, ResultModel::KANAL)).toString(), u"Kedi Dünyası");
    EXPECT_EQ(day(1), u"01.05.2024");
    EXPECT_EQ(day(2), u"14.11.2023");
    EXPECT_EQ(day(0), u"yesterday") << "as it came";
    // The tooltip keeps the text as the service wrote it, even where the cell shows a day.
    EXPECT_EQ(model.data(model.index(1, ResultModel::YAYIN), Qt::ToolTipRole).toString(),
              u"2024-05-01T12:20:30.000Z");
    model.SetLanguage("ENG");
    EXPECT_EQ(day(1), u"1 May 2024");
    EXPECT_EQ(day(2), u"14 Nov 2023");
    // The days change with the language here, but these two captions do not.
    EXPECT_EQ(model.headerData(ResultModel::YAYIN, Qt::Horizontal).toString(), u"Yayın");
    EXPECT_EQ(model.headerData(ResultModel::KANAL, Qt::Horizontal).toString(), u"Kanal");

    // Only 2024 and 2023 have a time that can be read, so they come first, the newer one on top.
    EXPECT_TRUE(model.SortBy(ResultModel::YAYIN));
    EXPECT_EQ(Title(0), u"2024-05-01T12:20:30.000Z");
    EXPECT_EQ(Title(1), u"1699963200");
    EXPECT_TRUE(model.SortBy(ResultModel::YAYIN));  // oldest first, the unknown still last
    EXPECT_EQ(Title(0), u"1699963200");
    // Reversing swaps only the rows with a known time. The one without a time and the one that
    // cannot be read stay below them in both directions.
    EXPECT_EQ(Title(2), u"plain");
    EXPECT_EQ(Title(3), u"yesterday");
    EXPECT_FALSE(model.SortBy(ResultModel::KANAL));
}

}  // namespace
}  // namespace pelorin::test
