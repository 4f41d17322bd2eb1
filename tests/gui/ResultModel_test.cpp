// The result grid's model over the result table.
#include "search/qt/ResultModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "search/ResultTable.h"
#include "search/qt/ResultGrid.h"
#include "settings/qt/QtText.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Rows go in through the table alone, and the tests read them back through the model, or through a
// grid set on top of it, so each check covers how the model follows the table. The member order
// matters: the model holds on to the table and the tester to the model, so both must be built
// after, and destroyed before, what they watch. The tester runs in Fatal mode, so a breach of Qt's
// model contract during any store or reset ends the test program even where no expectation looks
// for it.
class ResultModelTest : public ::testing::Test {
  protected:
    void Store(const std::string& title, int hit, const std::string& jpeg = {}) {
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

    ResultTable table;
    ResultModel model{table};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Stored as 5, 500, 50 and read back as 500, 50, 5: the hit count, highest first, decides the row,
// not the order of posting.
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
    EXPECT_EQ(model.data(hit).toInt(), 500);
    EXPECT_EQ(model.data(hit, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Önizleme"));
    EXPECT_FALSE(model.flags(hit) & Qt::ItemIsEditable);
}

TEST_F(ResultModelTest, TurkishTitlesAndPicturesCrossToQt) {
    table.Open();
    // Hit 1 against 0 keeps the picture in row 0. The picture is six bytes, FF D8 and the letters
    // "jpeg", so the 90 pixel height below cannot come from decoding an image.
    Store(codec::T("Çay ve şeker"), 1, "\xFF\xD8jpeg");
    Store("no picture", 0);
    EXPECT_EQ(Title(0), QStringLiteral("Çay ve şeker"));
    EXPECT_EQ(
        model.data(model.index(0, ResultModel::IMG), ResultModel::ImageBytesRole).toByteArray(),
        QByteArray("\xFF\xD8jpeg"));
    EXPECT_EQ(model.data(model.index(0, ResultModel::IMG), Qt::SizeHintRole).toSize().height(), 90);
    EXPECT_TRUE(model.data(model.index(1, ResultModel::IMG), ResultModel::ImageBytesRole)
                    .toByteArray()
                    .isEmpty());
    EXPECT_FALSE(model.data(model.index(1, ResultModel::IMG), Qt::SizeHintRole).isValid());
}

TEST_F(ResultModelTest, FirstRowTakesTheFocusAndKeepsIt) {
    QSignalSpy moved(&model, &ResultModel::focusedRowChanged);
    table.Open();
    Store("middle", 50);
    EXPECT_EQ(model.FocusedRow(), 0);
    ASSERT_EQ(moved.count(), 1);

    // Hits 100 and 1 land on either side of 50, so "middle" slides from row 0 to row 1. The focus
    // follows the record, not the row number, and that shift is not reported as a move.
    Store("top", 100);   // above the focused row
    Store("bottom", 1);  // below it
    EXPECT_EQ(model.FocusedRow(), 1);
    EXPECT_EQ(table.CurrentIndex(), 1);
    EXPECT_EQ(model.Description(model.FocusedRow()), QStringLiteral("about middle"));
    EXPECT_EQ(moved.count(), 1) << "posting never moves the grid";

    model.SetFocusedRow(2);
    EXPECT_EQ(table.CurrentIndex(), 2);
    // Hit 200 goes in above everything and pushes "bottom" from row 2 to row 3. The table must be
    // back on that record after the post, as AsString reads the current one.
    Store("new top", 200);
    EXPECT_EQ(model.FocusedRow(), 3);
    EXPECT_EQ(table.AsString(ResultField::BASLIK), "bottom");
}

TEST_F(ResultModelTest, EmptyingTheTableResetsTheGrid) {
    table.Open();
    Store("one", 1);
    Store("two", 2);
    ResultGrid grid(&model);
    // Attached after the grid is built over two rows, so the spy holds only what closing and
    // reopening the table causes.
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
    // Built while the table is empty, so the row heights have to be set as rows arrive.
    ResultGrid grid(&model);
    grid.resize(560, 400);
    Store("with picture", 2, "\xFF\xD8jpeg");
    Store("plain", 1);
    EXPECT_GE(grid.rowHeight(0), 90);
    EXPECT_LT(grid.rowHeight(1), 40);
    EXPECT_EQ(grid.columnWidth(0), 325);
    EXPECT_EQ(grid.columnWidth(1), 89);
    EXPECT_EQ(grid.columnWidth(2), 109);
    EXPECT_FALSE(grid.showGrid());
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
}

}  // namespace
}  // namespace pelorin::test
