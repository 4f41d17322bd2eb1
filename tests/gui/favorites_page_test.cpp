// The favourites tab: the grid grouped by source over a real database file,
// the buttons, and start-up with a missing or broken file.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "settings/Codec.h"
#include "settings/Error.h"
#include "settings/IniFile.h"
#include "settings/qt/QtText.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::DialogRecorder;
using test::TempFolder;

// HIT is fixed and fields not set here keep their ResultRow defaults, so two rows differ just in
// what a test passes. `img` carries raw picture bytes, not a path.
ResultRow Result(std::string title, std::string source, std::string video = "v1",
                 std::string img = {}) {
    ResultRow r;
    r.BASLIK = std::move(title);
    r.SOURCE = std::move(source);
    r.VIDEO = std::move(video);
    r.HIT = 42;
    r.IMG = std::move(img);
    return r;
}

class FavoritesPageTest : public ::testing::Test {
  protected:
    // The ASSERT is fatal: if the database file can't be made, the test body doesn't run. The file
    // lies in this test's own temporary folder, so no favourites carry over between tests.
    void SetUp() override { ASSERT_TRUE(test::MakeFavoritesFile(db())); }

    fs::path db() const { return exe / "Tarvesk.sys"; }

    // The page as the window has it: its store opened, with a model tester
    // watching.
    std::unique_ptr<FavoritesPage> OpenPage() {
        auto page = std::make_unique<FavoritesPage>(favorites, dialogs);
        // Attached before Open below, so the model's changes during loading are checked too. A
        // broken model rule aborts the run at once instead of being logged. A second OpenPage
        // replaces the tester, which from then on watches the newer page's model.
        tester = std::make_unique<QAbstractItemModelTester>(
            page->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The store belongs to the fixture's Favorites, not to the page, so a page built earlier
        // has to pick up the rows when the store opens.
        favorites.Store().Open(db());
        page->resize(560, 400);
        page->show();
        return page;
    }

    void Add(FavoritesPage& page, const ResultRow& row) { page.AddFromResult(row, settings, "TR"); }

    // "Source: title, title | Source: title" as the grid shows it.
    static QString Shown(FavoritesPage& page) {
        // Reads the model, not the view: top-level rows are groups, their children the favourites.
        // Titles come from column 0, the source from the SOURCE column that the grid hides. Titles
        // "a" and "c" under Youtube give "Youtube: a, c"; an empty model gives an empty string.
        const FavoritesModel* model = page.Model();
        QStringList groups;
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            QStringList titles;
            for (int r = 0; r < model->rowCount(group); ++r) {
                titles << model->index(r, 0, group).data().toString();
            }
            groups << model->index(g, FavoritesModel::SOURCE).data().toString() +
                          QStringLiteral(": ") + titles.join(QStringLiteral(", "));
        }
        return groups.join(QStringLiteral(" | "));
    }

    // True for an empty grid as well, so callers check the rows separately.
    static bool AllExpanded(FavoritesPage& page) {
        for (int g = 0; g < page.Model()->rowCount(); ++g) {
            if (!page.Grid()->isExpanded(page.Model()->index(g, 0))) return false;
        }
        return true;
    }

    // Member order matters: `settings` takes its path from `exe`, and `favorites` is built with
    // `results`, so both must be declared after what they use.
    TempFolder exe;
    IniFile settings{exe / "pelorin.Ini"};
    DialogRecorder dialogs;
    ResultTable results;
    Favorites favorites{results, [](std::uint64_t) { return false; }};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FavoritesPageTest, GridLayoutAndTexts) {
    auto page = OpenPage();
    QTreeView* grid = page->findChild<QTreeView*>("cxFav");
    ASSERT_EQ(grid, page->Grid());
    // The title takes the width the other columns leave.
    EXPECT_EQ(grid->header()->sectionResizeMode(FavoritesModel::CAPTION), QHeaderView::Stretch);
    EXPECT_EQ(grid->columnWidth(FavoritesModel::DATE), 85);
    EXPECT_EQ(grid->columnWidth(FavoritesModel::IMG), 83);
    // The source is already shown by the group rows, so its own column stays out of sight while
    // the model still supplies it.
    EXPECT_TRUE(grid->isColumnHidden(FavoritesModel::SOURCE));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto* remove = page->findChild<QPushButton*>("cxButton3");
    auto* download = page->findChild<QPushButton*>("cxButton12");
    // Fatal, because both pointers are dereferenced below.
    ASSERT_TRUE(remove && download);
    EXPECT_EQ(remove->width(), 155);
    EXPECT_GT(remove->x(), download->x());
    EXPECT_EQ(download->text(), u"Video İndir");

    page->SetInterfaceText(TextTargets::FavouritesCaption, QStringLiteral("Title"));
    page->SetInterfaceText(TextTargets::FavouritesDate, QStringLiteral("Date"));
    page->SetInterfaceText(TextTargets::FavouritesThumbnail, QStringLiteral("Preview"));
    page->SetInterfaceText(TextTargets::FavouritesDelete, QStringLiteral("Delete"));
    page->SetInterfaceText(TextTargets::FavouritesDownload, QStringLiteral("Download Video"));
    // Columns 0, 1 and 2 are the caption, date and thumbnail whose texts were just replaced.
    const QStringList headers = {page->Model()->headerData(0, Qt::Horizontal).toString(),
                                 page->Model()->headerData(1, Qt::Horizontal).toString(),
                                 page->Model()->headerData(2, Qt::Horizontal).toString()};
    EXPECT_EQ(headers, (QStringList{"Title", "Date", "Preview"}));
    EXPECT_EQ(remove->text(), u"Delete");
    EXPECT_EQ(download->text(), u"Download Video");
}

TEST_F(FavoritesPageTest, AddGroupsBySourceAndSurvivesReopening) {
    {
        // The inner scope destroys this page before the second one opens, so what the later page
        // shows was loaded by opening the file again.
        auto page = OpenPage();
        // The 120-letter title is over the limit: the caption is expected back with 100 letters.
        // The picture bytes are not valid text, so they show that the image passes through
        // unchanged.
        Add(*page, Result(std::string(120, 'a'), "Youtube", "y1", "\xFF\xD8jpeg"));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].second, u"Favori Listenize Eklendi");
        EXPECT_EQ(page->Store().CurrentRow().caption, std::string(100, 'a'));

        Add(*page, Result(codec::T("Şarkı"), "Milliyet", "m1"));  // a new source: a new group
        // Milliyet stands first although it was added second: groups don't follow the order of
        // adding.
        EXPECT_EQ(Shown(*page), QStringLiteral("Milliyet: Şarkı | Youtube: ") + QString(100, u'a'));
        EXPECT_TRUE(AllExpanded(*page));
        Add(*page, Result("second", "Youtube", "y2"));
        // The row just added becomes the current one in the grid, even inside a group that already
        // existed.
        EXPECT_EQ(page->Grid()->currentIndex().data().toString(), u"second");
    }
    auto page = OpenPage();
    EXPECT_EQ(Shown(*page), QStringLiteral("Milliyet: Şarkı | Youtube: ") + QString(100, u'a') +
                                QStringLiteral(", second"));
    EXPECT_TRUE(AllExpanded(*page));
    // The first favourite is current after opening, and the grid shows it.
    EXPECT_EQ(page->Store().CurrentRow().video, "y1");
    // Store rows keep the order of adding, not the grid's: row 0 is "y1", although its Youtube
    // group is shown below Milliyet.
    EXPECT_EQ(page->Model()->StoreRow(page->Grid()->currentIndex()), 0);
    const QModelIndex picture = page->Grid()->currentIndex().siblingAtColumn(FavoritesModel::IMG);
    EXPECT_EQ(picture.data(FavoritesModel::ImageBytesRole).toByteArray(),
              QByteArray("\xFF\xD8jpeg"));
}

TEST_F(FavoritesPageTest, GridAndStoreShareTheCurrentRow) {
    auto page = OpenPage();
    Add(*page, Result("one", "Youtube", "y1"));
    Add(*page, Result("two", "Google", "g1"));
    const QModelIndex one = page->Model()->IndexOfStoreRow(0);
    // visualRect gives viewport coordinates, so the click has to go to the viewport, not to the
    // grid. Adding "two" had made it current, so this click really changes the row.
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {},
                      page->Grid()->visualRect(one).center());
    EXPECT_EQ(page->Store().CurrentRow().video, "y1");
    // A group row is no favourite.
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {},
                      page->Grid()->visualRect(page->Model()->index(0, 0)).center());
    EXPECT_FALSE(page->Store().HasCurrent());
    // With no current row this must do nothing; both favourites are still counted below.
    page->DeleteCurrent();
    EXPECT_EQ(page->Store().RowCount(), 2);
}

TEST_F(FavoritesPageTest, DeleteTheSingleRowThenNothing) {
    {
        auto page = OpenPage();
        Add(*page, Result("only", "Youtube"));
    }
    auto page = OpenPage();
    ASSERT_TRUE(page->Store().HasCurrent());
    QTest::mouseClick(page->findChild<QPushButton*>("cxButton3"), Qt::LeftButton);
    EXPECT_EQ(page->Model()->rowCount(), 0);  // the group went with its last row
    EXPECT_FALSE(page->Store().HasCurrent());
    QTest::mouseClick(page->findChild<QPushButton*>("cxButton3"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.boxes.size() == 2u) << "the add message and one question";
    // Opens the same file again while the first page still exists, to show that the deletion
    // reached the disk.
    auto again = OpenPage();
    EXPECT_EQ(again->Store().RowCount(), 0);
}

TEST_F(FavoritesPageTest, DeleteMovesToTheNextRow) {
    auto page = OpenPage();
    // The title doubles as the video value, which keeps the three rows distinct.
    for (const char* t : {"a", "b", "c"}) Add(*page, Result(t, "Youtube", t));
    // Store row 1 is "b". Deleting it moves on to "c"; deleting "c", which has no row after it,
    // falls back to "a".
    page->Store().SetCurrent(1);
    page->DeleteCurrent();
    EXPECT_EQ(Shown(*page), u"Youtube: a, c");
    EXPECT_EQ(page->Grid()->currentIndex().data().toString(), u"c");
    page->DeleteCurrent();
    EXPECT_EQ(page->Grid()->currentIndex().data().toString(), u"a");
}

TEST_F(FavoritesPageTest, SignalsForPlayAndDownload) {
    auto page = OpenPage();
    Add(*page, Result("one", "Youtube"));
    int plays = 0, downloads = 0;
    QObject::connect(page.get(), &FavoritesPage::playRequested, [&] { ++plays; });
    QObject::connect(page.get(), &FavoritesPage::downloadRequested, [&] { ++downloads; });
    const QModelIndex row = page->Model()->IndexOfStoreRow(0);
    test::DoubleClick(page->Grid()->viewport(), page->Grid()->visualRect(row).center());
    // Row 0 at the top level is the Youtube group. The play count is read after both
    // double-clicks, so a total of 1 means this one added nothing.
    test::DoubleClick(page->Grid()->viewport(),
                      page->Grid()->visualRect(page->Model()->index(0, 0)).center());
    QTest::mouseClick(page->findChild<QPushButton*>("cxButton12"), Qt::LeftButton);
    EXPECT_EQ(plays, 1) << "a group row does not play";
    EXPECT_EQ(downloads, 1);
}

// Start-up with a broken store: one error, and the page stays usable.
TEST_F(FavoritesPageTest, MissingOrCorruptFileThrowsOnceAndStaysUsable) {
    // SetUp has made a good file; removing it gives the missing-file case.
    fs::remove(db());
    test::WriteFileBytes(exe / "corrupt.sys", "this is not a database, just some text\n");
    for (const fs::path& file : {db(), exe / "corrupt.sys"}) {
        SCOPED_TRACE(file.string());
        // Both rounds share one Favorites, so the second also shows that an earlier failed Open
        // leaves it fit for another try.
        FavoritesPage page(favorites, dialogs);
        EXPECT_THROW(favorites.Store().Open(file), PelorinError);
        EXPECT_EQ(page.Model()->rowCount(), 0);
        page.DeleteCurrent();  // no current favourite: nothing
        // The failed Open left no store to write to, so adding throws as well, before any message
        // box is shown.
        EXPECT_THROW(page.AddFromResult(Result("x", "Youtube"), settings, "TR"), PelorinError);
        EXPECT_TRUE(dialogs.boxes.empty()) << "no addfav message after a failed add";
    }
}

}  // namespace
}  // namespace pelorin
