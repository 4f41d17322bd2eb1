// The favourites in the whole window: a video is added once, the group rows
// name their source as the tree does, and the grid's keys play and delete
// (after asking), as "Sil" does.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "settings/IniFile.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

using Kind = DialogRecorder::Kind;

// Runs the whole window over a demo server whose address replaces the shipped hosts. Tests search,
// add results with the "cxButton4" button, then compare the store, the model's group rows and the
// boxes that the recorder kept.
class FavouritesWindowTest : public MainWindowTest {
  protected:
    // The settings go to disk first, because the program that Open starts is to read the demo
    // server's address from them.
    void SetUp() override {
        WriteSettings(ShippedSettings(server.HostPort()));
        Open();
    }

    QTreeWidget* Tree() const { return Find<QTreeWidget>("Tree1"); }
    // Searches `text` in the source of the tree's node `node`; the first
    // result is focused after the run.
    void SearchIn(int node, const QString& text) {
        ClickNode(Tree(), NodeAt(Tree(), node));
        auto* edit = Find<QLineEdit>("Edit1");
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // An ASSERT leaves only this helper: the failure is recorded, but the calling test goes on
        // to its next line.
        ASSERT_TRUE(WaitForSearchEnd(*window));
        ASSERT_GT(window->Session().Results().RowCount(), 1);
    }
    void AddResult(int row) {
        window->Grid()->setCurrentIndex(window->ListModel()->index(row, 0));
        QTest::mouseClick(Find<QPushButton>("cxButton4"), Qt::LeftButton);
    }
    // The tree's node 0 comes before the sources, so the source at index i is node i + 1: a live
    // source at index 2 gives 3.
    static int LiveNode() {
        const auto live = std::find_if(Sources().begin(), Sources().end(),
                                       [](const Source& s) { return s.kind == SourceKind::Api; });
        return 1 + static_cast<int>(live - Sources().begin());
    }
    // The node just after the last source: with three sources these are nodes 1 to 3, and the
    // favourites are node 4.
    static int FavouritesNode() { return 1 + static_cast<int>(Sources().size()); }
    FavoritesStore& Store() const { return window->Favourites().Store(); }
    QStringList GroupTitles() const {
        const FavoritesModel* model = window->Favourites().Model();
        QStringList titles;
        for (int g = 0; g < model->rowCount(); ++g) titles << model->index(g, 0).data().toString();
        return titles;
    }

    DemoServer server;
};

// The list of boxes is compared whole, so a third box or another order fails too. The last step
// adds a different row, to show that it is the video that is refused and not every later add.
TEST_F(FavouritesWindowTest, TheSameVideoTwiceIsSaidToBeThereAndAddedOnce) {
    SearchIn(1, QStringLiteral("kedi"));
    AddResult(0);
    AddResult(0);
    EXPECT_EQ(Store().RowCount(), 1);
    EXPECT_EQ(dialogs.boxes,
              (std::vector<std::pair<Kind, QString>>{
                  {Kind::Message, QStringLiteral("Favori Listenize Eklendi")},
                  {Kind::Message, QStringLiteral("Bu video Favori Listenizde zaten var")}}));
    AddResult(1);
    EXPECT_EQ(Store().RowCount(), 2) << "another video";
}

TEST_F(FavouritesWindowTest, GroupRowsNameTheSourceAsTheTreeDoes) {
    SearchIn(1, QStringLiteral("kedi"));
    AddResult(0);
    SearchIn(LiveNode(), QStringLiteral("kedi"));
    AddResult(0);
    EXPECT_EQ(GroupTitles(), (QStringList{QStringLiteral("Kaynak : Youtube"),
                                          QStringLiteral("Kaynak : YouTube (canlı)")}));
    // The titles follow the language while the window stays open: "cxButton22" turns them to
    // English and "cxButton5" back to Turkish, and the favourites are not added again.
    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(GroupTitles(), (QStringList{QStringLiteral("Source : Youtube"),
                                          QStringLiteral("Source : YouTube (live)")}));
    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);
    EXPECT_EQ(GroupTitles().value(0), QStringLiteral("Kaynak : Youtube"));
}

// The favourites grid's columns fill its width, as the window is resized.
TEST_F(FavouritesWindowTest, TheGridsColumnsFillItsWidth) {
    ClickNode(Tree(), NodeAt(Tree(), FavouritesNode()));
    QTreeView* grid = window->Favourites().Grid();
    for (const int width : {900, 1200}) {
        window->resize(width, window->height());
        // The header may take its new length only when later events are handled, so each width is
        // waited for rather than read right after the resize.
        EXPECT_TRUE(WaitUntil([&] {
            return grid->header()->length() == grid->viewport()->width();
        })) << width
            << ": " << grid->header()->length() << " of " << grid->viewport()->width();
    }
}

TEST_F(FavouritesWindowTest, GridKeysPlayAndDeleteAfterAskingAsSilDoes) {
    SearchIn(1, QStringLiteral("kedi"));
    // Four favourites leave enough rows for the whole table below: the two refusals keep 4, the
    // two deletions go to 3 and then 2, so each round has a current row to ask about.
    for (int row = 0; row < 4; ++row) AddResult(row);
    ClickNode(Tree(), NodeAt(Tree(), FavouritesNode()));
    QTreeView* grid = window->Favourites().Grid();
    grid->setFocus();

    // Enter plays the current favourite, where Ch2 says.
    window->Ch2()->setChecked(true);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return window->Page1()->currentWidget() == window->Tab(2); }));
    // Playing brought another tab to the front, so the favourites are opened again before their
    // keys and button are used.
    ClickNode(Tree(), NodeAt(Tree(), FavouritesNode()));

    // Each way of deleting is tried with "no" before "yes", so a delete that ignores the answer is
    // caught while all the rows are still there.
    const struct {
        const char* how;
        bool yes;
    } deletes[] = {{"Delete", false}, {"Sil", false}, {"Delete", true}, {"Sil", true}};
    for (const auto& d : deletes) {
        SCOPED_TRACE(std::string(d.how) + (d.yes ? " yes" : " no"));
        const int before = Store().RowCount();
        // The caption is copied before the delete, since afterwards the current row may be another
        // favourite, and the question has to name this one.
        const std::string caption = Store().CurrentRow().caption;
        // Drops the messages left by the adds and by the round before, so that exactly one box can
        // be demanded below.
        dialogs.boxes.clear();
        dialogs.nextAnswer = d.yes;
        if (std::string(d.how) == "Delete") {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Delete);
        } else {
            QTest::mouseClick(window->Favourites().findChild<QPushButton*>("cxButton3"),
                              Qt::LeftButton);
        }
        // The size is asserted first because the next line reads boxes[0], which does not exist if
        // no question was asked.
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0],
                  std::make_pair(Kind::Question, QStringLiteral("Bu favori silinsin mi?\n\n") +
                                                     ToQString(caption)));
        EXPECT_EQ(Store().RowCount(), before - (d.yes ? 1 : 0));
    }
}

// A slow live search (every API answer late): a favourite added from its
// first rows says so in a modal message, and the search's rows keep coming
// while the message is open.
class SlowSearchFavouriteTest : public FavouritesWindowTest {
  protected:
    // Two servers run here: the inherited one answers for the shipped hosts, and this one only for
    // the live source's API, with its delay given in the arguments.
    SlowSearchFavouriteTest() : slow({"--api-delay", "150"}) {}
    void SetUp() override {
        WriteSettings(ShippedSettings(server.HostPort()));
        Open();
        // The live source's API on the slow server, three pages a search.
        IniFile ini(SettingsPath());
        ini.WriteIni("YOUTUBEAPI", "Host", "http://" + slow.HostPort());
        ini.WriteIni("YOUTUBEAPI", "Key", "demo");
        ini.WriteIni("YOUTUBEAPI", "Pages", "3");
        // The window is already open when these keys are written, so the session is told that its
        // settings changed before the search starts.
        window->Session().SettingsChanged();
    }
    DemoServer slow;
};

// The first rows inserted queue an add, and its message runs whileMessageOpen, which handles
// events until more rows come. Row counts taken at the message's opening, at its closing and after
// the search show that the three moments differ.
TEST_F(SlowSearchFavouriteTest, RowsKeepArrivingWhileAMessageIsOpen) {
    int rowsWhenOpened = -1, rowsWhenClosed = -1;
    dialogs.whileMessageOpen = [&] {
        // The result of this wait is not checked here: if no row comes in ten seconds, both counts
        // stay equal and the EXPECT_GT after the search fails.
        rowsWhenOpened = window->Session().Results().RowCount();
        // Open as a modal box stays: the window's events go on meanwhile.
        WaitUntil([&] { return window->Session().Results().RowCount() > rowsWhenOpened; }, 10000);
        rowsWhenClosed = window->Session().Results().RowCount();
    };
    bool added = false;
    QObject::connect(window->ListModel(), &QAbstractItemModel::rowsInserted, window, [&] {
        // rowsInserted comes again for later rows. std::exchange returns the old value, false the
        // first time and true from then on, so only one add is queued.
        if (std::exchange(added, true)) return;
        // The click waits for the event loop, so the message does not open inside the model's own
        // insert signal, with the other receivers still to be told.
        QTimer::singleShot(0, window, [&] { AddResult(0); });
    });
    ClickNode(Tree(), NodeAt(Tree(), LiveNode()));
    auto* edit = Find<QLineEdit>("Edit1");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("kedi"));
    QTest::keyClick(edit, Qt::Key_Return);
    // This wait handles the queued click, so the message's own wait runs nested inside it and both
    // serve the same search.
    ASSERT_TRUE(WaitForSearchEnd(*window));

    // The count starts at -1, so a value above 0 proves both that the message opened and that rows
    // were there by then.
    ASSERT_GT(rowsWhenOpened, 0) << "the message opened during the search";
    EXPECT_GT(rowsWhenClosed, rowsWhenOpened);
    EXPECT_LT(rowsWhenOpened, window->Session().Results().RowCount());
    EXPECT_EQ(Store().RowCount(), 1);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::pair<Kind, QString>>{
                                 {Kind::Message, QStringLiteral("Favori Listenize Eklendi")}}));
}

}  // namespace
}  // namespace pelorin::test
