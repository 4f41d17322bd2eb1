// The library in the whole program: its three nodes and pages, a live row
// queued with Q and its channel followed with "Kanala abone ol", and a live
// row played in the program's own player with the real tool on the demo's
// stream pages, which the history records with the position reached.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "app/Program.h"
#include "app/TfMain.h"
#include "desktop/qt/DesktopServices.h"
#include "desktop/qt/LocalPlayerControls.h"
#include "library/FavoritesStore.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/LibraryWindow.h"
#include "library/qt/LocalPlayer.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin {
namespace {

using namespace test;

// Runs the whole main window against the demo server and checks that its library follows what is
// done in the result list. SetUp points the settings at the server and opens the window;
// SearchLive then chooses the live source, types a search, waits for rows and makes the first one
// current. The tests queue, follow or play that row through the window's own keys and buttons and
// read the outcome from the library's queue, channels and history. The damaged library test uses
// the plain window fixture instead, because its broken file has to be in place before Open.
class LibraryInWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // The settings have to be on disk before Open. The server is a member, so it exists and
        // knows its port by the time SetUp runs.
        WriteSettings(ShippedSettings(server.HostPort()));
        Open();
    }
    QTreeWidget* Tree() const { return Find<QTreeWidget>("Tree1"); }
    QTreeWidgetItem* NodeNamed(const QString& text) const {
        // The prefix match finds a node even when a count follows its name, as in "Abonelikler
        // (3)". The search goes through all levels of the tree.
        const auto found = Tree()->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void SearchLive(const QString& text) {
        const auto live = std::find_if(Sources().begin(), Sources().end(),
                                       [](const Source& s) { return s.name == "YoutubeLive"; });
        // The node is worked out from the source's place in the list, plus one: a source at index
        // 3 is clicked as node 4. The tree has to keep the order of Sources() for this to hold.
        ClickNode(Tree(), NodeAt(Tree(), 1 + static_cast<int>(live - Sources().begin())));
        auto* edit = Find<QLineEdit>("Edit1");
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The rows arrive later through the event loop, so the search is polled for instead of
        // being checked right after Return.
        ASSERT_TRUE(WaitUntil([&] { return window->Session().Results().RowCount() > 1; }));
        // The tests go on with Results().CurrentRow(), so a row has to be current when this
        // returns.
        window->Grid()->setCurrentIndex(window->ListModel()->index(0, 0));
    }

    DemoServer server;
};

TEST_F(LibraryInWindowTest, NodesBeforeTheSettingsShowTheirPages) {
    const struct {
        const char* node;
        const char* page;
    } nodes[] = {{"Geçmiş", "HistoryPage"},
                 {"İzleme listesi", "QueuePage"},
                 {"Abonelikler", "SubscriptionsPage"}};
    for (const auto& n : nodes) {
        QTreeWidgetItem* node = NodeNamed(QString::fromUtf8(n.node));
        ASSERT_NE(node, nullptr) << n.node;
        ClickNode(Tree(), node);
        // The page is known by its object name, which does not change with the language or the
        // order of the tabs.
        EXPECT_EQ(window->Page1()->currentWidget()->objectName(), QLatin1String(n.page));
    }
    // The settings node stays the last.
    QTreeWidgetItem* last = nullptr;
    // The iterator walks the tree from top to bottom, so the last item it reaches is the lowest
    // node, whatever its level.
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) last = *it;
    EXPECT_EQ(last->text(0), u"Ayarlar");
    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_NE(NodeNamed(QStringLiteral("History")), nullptr);
    EXPECT_NE(NodeNamed(QStringLiteral("Watch queue")), nullptr);
}

TEST_F(LibraryInWindowTest, ALiveRowQueuedWithQAndItsChannelFollowed) {
    SearchLive(QStringLiteral("kedi"));
    // A copy of the row, so later changes to the results cannot alter what the queue and the
    // channel list are compared with.
    const ResultRow row = window->Session().Results().CurrentRow();
    window->activateWindow();
    // A key reaches the grid as a user's would only when the window is active and the grid has the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->Grid()->setFocus();
    QTest::keyClick(window->Grid(), Qt::Key_Q);
    const auto queue = window->Library().Queue()->List();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].video.source, "YoutubeLive");
    EXPECT_EQ(queue[0].video.video, row.VIDEO);

    // A favourite goes into the queue from the favourites' page too.
    QTest::mouseClick(Find<QPushButton>("cxButton4"), Qt::LeftButton);
    ASSERT_EQ(window->Favourites().Store().RowCount(), 1);
    ClickNode(Tree(), Tree()->topLevelItem(1));
    window->Favourites().Store().SetCurrent(0);
    QTest::mouseClick(Find<QPushButton>("FavouriteQueueAdd"), Qt::LeftButton);
    // The favourite was made from the row already queued with Q, so the same video now stands in
    // the queue twice: the queue does not merge duplicates.
    EXPECT_EQ(window->Library().Queue()->List().size(), 2u);
    dialogs.boxes.clear();  // "Favori Listenize Eklendi"

    QTest::mouseClick(Find<QPushButton>("FollowChannel"), Qt::LeftButton);
    const auto channels = window->Library().Channels()->List();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channel, row.KANALID);
    // Its videos come from the demo's feed, and the node counts the new ones.
    ASSERT_TRUE(WaitUntil([&] { return window->Library().Unseen() > 0; }));
    EXPECT_THAT(NodeNamed(QStringLiteral("Abonelikler"))->text(0).toStdString(),
                testing::MatchesRegex("Abonelikler \\([0-9]+\\)"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The desktop's media controls step through the watch queue.
TEST_F(LibraryInWindowTest, TheMediaControlsGoThroughTheQueue) {
    LocalPlayerControls& controls = program->Desktop().Controls();
    // With an empty queue there is nothing to step to.
    EXPECT_FALSE(controls.CanGoNext());
    window->Library().AddToQueue({"YoutubeLive", "0B4KaEEhRh2", "", "a", "", "", 0});
    window->Library().AddToQueue({"YoutubeLive", "OfUJ-SZNlZs", "", "b", "", "", 0});
    EXPECT_TRUE(controls.CanGoNext());
    EXPECT_FALSE(controls.CanGoPrevious());
    // Nothing has been played yet, so the first step goes to the first entry and not to the
    // second.
    controls.Next();
    EXPECT_EQ(window->Library().Queue()->Current()->video.video, "0B4KaEEhRh2");
    controls.Next();
    EXPECT_TRUE(controls.CanGoPrevious());
    // The second entry is the last one, and the queue does not wrap round to the first.
    EXPECT_FALSE(controls.CanGoNext());
    controls.Previous();
    EXPECT_EQ(window->Library().Queue()->Current()->video.video, "0B4KaEEhRh2");
}

TEST_F(LibraryInWindowTest, ALiveRowPlayedNativelyIsRecordedWithItsPosition) {
    SearchLive(QStringLiteral("kedi"));
    const ResultRow row = window->Session().Results().CurrentRow();
    // Ch2 has to be ticked before the double-click, since the rest of the test follows the play in
    // InnerPlayer.
    window->Ch2()->setChecked(true);
    window->cxlistCellDblClick();
    LocalPlayer* inner = window->InnerPlayer();
    // A message ends the wait as well as a painted frame, so a failed play is reported at once by
    // the next check instead of after the full 60 seconds.
    ASSERT_TRUE(WaitUntil([&] { return inner->FramesPainted() > 0 || !inner->Message().isEmpty(); },
                          60000));
    ASSERT_TRUE(inner->Message().isEmpty()) << inner->Message().toStdString();
    inner->Seek(4000);
    ASSERT_TRUE(WaitUntil([&] { return inner->Position() >= 4000; }, 20000));
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The library is told to look at the player on each poll, so the entry does not depend
            // on when its own timer fires.
            window->Library().WatchPlayer();
            return window->Library().History()->Find("YoutubeLive", row.VIDEO).has_value();
        },
        5000));
    QTest::mouseClick(FindWidget<QWidget>(inner, "PlayerClose"), Qt::LeftButton);
    const auto entry = window->Library().History()->Find("YoutubeLive", row.VIDEO);
    ASSERT_TRUE(entry);
    // The player counts in milliseconds and the history in seconds: the seek to 4000 becomes 4.
    // The video may have played on before it was closed, so a later position is accepted.
    EXPECT_GE(entry->position, 4);
    EXPECT_EQ(entry->video.channel, row.KANAL);
    EXPECT_FALSE(entry->video.title.empty());
    EXPECT_EQ(window->Library().History()->List().size(), 1u);  // one entry a video
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// A damaged library at start-up: set aside, a new one made, and said once;
// the program works with the new one.
using LibraryStartTest = test::MainWindowTest;

TEST_F(LibraryStartTest, ADamagedLibraryIsSetAsideWithOneMessage) {
    test::DemoServer server;
    WriteSettings(test::ShippedSettings(server.HostPort()));
    // 4096 bytes of "x" lack the header of an SQLite file, so the file cannot be opened as a
    // database. It is written before Open, which is when the library looks at it.
    test::WriteFileBytes(exe / "library.sqlite", std::string(4096, 'x'));
    Open();
    ASSERT_TRUE(test::WaitUntil([&] { return !dialogs.boxes.empty(); }));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].second.startsWith(u"Kitaplık dosyası bozuktu"))
        << dialogs.boxes[0].second.toStdString();
    EXPECT_TRUE(window->Library().Available());
    bool setAside = false;
    // What follows "damaged-" in the name is not fixed, so only the start of the name is compared.
    for (const auto& entry : std::filesystem::directory_iterator(exe.Path()))
        setAside |= entry.path().filename().string().starts_with("library.sqlite.damaged-");
    EXPECT_TRUE(setAside);
}

}  // namespace
}  // namespace pelorin
