// The library in the window: the history and resume as the program's own
// player plays (a player that the test moves by hand, and the real one on
// a local file), the watch queue playing on, and the followed channels
// fetched from the demo server without a message box.
#include "library/qt/LibraryWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "library/feeds/ChannelFiles.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "settings/IniFile.h"
#include "settings/qt/WebView.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/TestMedia.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// A player whose state the test sets; it counts the seeks asked of it.
class HandPlayer : public LocalPlayer {
  public:
    using LocalPlayer::LocalPlayer;
    // Length and callbacks are left alone, so a test may set length_ before or after this call.
    // Nothing is reported to the library here; it learns of the new file when WatchPlayer next
    // looks at the player.
    void Play(const QString& file) override {
        file_ = file;
        position_ = 0;
        playing_ = true;
        show();
    }
    void PlayRemote(const RemoteVideo& video) override {
        // The watch address takes the place of the file name, so File() later gives the library
        // the address by which it finds the row.
        Play(QString::fromStdString(video.watch));
    }
    void SetStreamFinder(StreamFinder*) override {}
    void SetTexts(const PlayerTexts&) override {}
    void SetPaused(bool paused) override { playing_ = !paused; }
    // Depends on the file and not on playing_: a paused or ended video is still active, a stopped
    // one is not.
    bool Active() const override { return !file_.isEmpty(); }
    QString Still() const override { return {}; }
    double Speed() const override { return 1; }
    void SetSpeed(double) override {}
    bool Muted() const override { return false; }
    int Quality() const override { return 1080; }
    bool FullScreen() const override { return false; }
    void TogglePause() override { playing_ = !playing_; }
    // The position is kept while the file name is cleared, so afterwards the player can no longer
    // say which video the position belonged to.
    void Stop() override {
        playing_ = false;
        file_.clear();
    }
    bool Playing() const override { return playing_; }
    void Seek(qint64 ms) override {
        // Each seek is noted, so a test can tell a resume (one entry) from a plain start (none),
        // which the position alone would not show.
        seeks.push_back(ms);
        position_ = ms;
    }
    qint64 Position() const override { return position_; }
    qint64 Length() const override { return length_; }
    QString File() const override { return file_; }
    QString Message() const override { return {}; }
    QString Notice() const override { return {}; }
    int FramesPainted() const override { return 0; }

    // The callback comes last, when File() is already empty. The library therefore has to know
    // from an earlier WatchPlayer which video was closed, and the tests make that call before
    // Close.
    void Close() {
        Stop();
        hide();
        if (onClose) onClose();
    }
    // The file stays set, so File() still names the ended video until something else is played.
    // length_ has to be set first, or the end lies at position 0.
    void End() {
        position_ = length_;
        playing_ = false;
        if (onEnded) onEnded();
    }

    QString file_;
    // Both are in milliseconds, while the history keeps whole seconds.
    qint64 position_ = 0, length_ = 0;
    bool playing_ = false;
    std::vector<qint64> seeks;
};

// Shown as the active window, so that its keys reach it as a user's do.
void Activate(QWidget* widget, QWidget* focus) {
    widget->show();
    widget->activateWindow();
    // Focus counts only in the active window, so the wait comes before setFocus. The function
    // returns void because ASSERT_TRUE leaves it with a plain return.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    focus->setFocus();
}

// Gives each test a folder of its own with a settings file and a library file, and stands in for
// the program around the library: the host's functions write down what they are asked to play and
// answer the file dialogues. The library is a local of the test, so it is gone before the members
// its host functions refer to.
class LibraryWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // Feeds on a loopback port where nothing listens: no test asks the
        // real services.
        std::ofstream(folder / "pelorin.Ini")
            << "[YOUTUBEAPI]\nFeed=http://127.0.0.1:9/feeds?channel_id=\n[DAILYMOTION]\nHost="
               "http://127.0.0.1:9\n[LIBRARY]\nRefreshMinutes=0\n";
        // The stream above is a temporary that closes at the end of its statement, so the text is
        // on disk before the settings are read.
        ini = std::make_unique<IniFile>(folder / "pelorin.Ini");
    }

    // Calling this twice in a test opens the same library.sqlite again, which is how the tests act
    // out a restart. The earlier library has to be destroyed first.
    std::unique_ptr<LibraryWindow> Open(std::function<LocalPlayer*()> player) {
        LibraryHost host;
        host.settings = [this]() -> const IniFile& { return *ini; };
        host.langCode = [] { return std::string("TR"); };
        host.dialogs = &dialogs;
        // Only the id is noted and no player starts. A test that needs the remote video to play
        // has to call PlayRemote itself.
        host.play = [this](const LibraryVideo& v) { played.push_back(v.video); };
        host.playFile = [this](const QString& file) {
            playedFiles.push_back(file);
            if (filePlayer) filePlayer(file);
        };
        // A function and not a pointer, because the player may not exist yet when the library
        // opens; with the real player page it appears only after a file has been played.
        host.player = std::move(player);
        // Each call gives a later time than the one before, 1001 being the first, so no two
        // records share a time however fast the test runs.
        host.now = [this] { return ++clock; };
        host.openFile = [this](QWidget*, const QString&) { return chosenFile; };
        host.saveFile = [this](QWidget*, const QString&) { return chosenFile; };
        return std::make_unique<LibraryWindow>(folder / "library.sqlite", std::move(host));
    }

    test::TempFolder folder;
    std::unique_ptr<IniFile> ini;
    test::DialogRecorder dialogs;
    std::vector<std::string> played;
    std::vector<QString> playedFiles;
    // Empty unless a test sets it; then a file the library asks for really starts in the test's
    // player.
    std::function<void(const QString&)> filePlayer;
    std::int64_t clock = 1000;
    QString chosenFile;  // what the file dialogues answer
};

TEST_F(LibraryWindowTest, APlayIsRecordedAndResumedWhereItWasLeft) {
    // Declared before the library, so it is destroyed after it. The library holds a function that
    // returns this player's address.
    HandPlayer player;
    player.resize(400, 300);
    const QString file = QString::fromStdString((folder / "film.mkv").string());
    {
        auto library = Open([&] { return &player; });
        player.length_ = 600'000;
        player.Play(file);
        // The tests call this by hand instead of waiting for the library's timer. The first look
        // at a new file makes its history entry.
        library->WatchPlayer();
        const auto entry = library->History()->Find(kLocalFileSource, file.toStdString());
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->video.title, "film.mkv");
        EXPECT_TRUE(player.seeks.empty());  // nothing to resume the first time

        // A pause saves the position at once.
        player.position_ = 95'000;
        // The first look sees the video playing at 95 seconds, the second one sees that it has
        // stopped. That change is what writes the position without waiting for the 5 second save.
        library->WatchPlayer();
        player.playing_ = false;
        library->WatchPlayer();
        EXPECT_EQ(library->History()->Find(kLocalFileSource, file.toStdString())->position, 95);

        // So does "Kapat".
        player.playing_ = true;
        player.position_ = 130'000;
        // Has to come before Close, which clears the file name before the library is called back.
        library->WatchPlayer();
        player.Close();
        EXPECT_EQ(library->History()->Find(kLocalFileSource, file.toStdString())->position, 130);
        EXPECT_EQ(library->History()->Find(kLocalFileSource, file.toStdString())->video.duration,
                  600);

        // Played again: it starts where it was left, and says so for 5 s.
        player.Play(file);
        library->WatchPlayer();
        // The stored 130 seconds come back as 130'000 milliseconds. The list holds just this one
        // seek, so the first play and the pause caused none.
        EXPECT_THAT(player.seeks, testing::ElementsAre(130'000));
        ASSERT_NE(library->ResumeBar(), nullptr);
        EXPECT_TRUE(library->ResumeBar()->isVisible());
        // 130 seconds are two minutes and ten seconds.
        EXPECT_EQ(library->ResumeBar()->findChild<QLabel*>("ResumeText")->text(),
                  u"Kaldığı yerden: 2:10");
        QPushButton* fromStart = library->ResumeBar()->findChild<QPushButton*>("ResumeFromStart");
        EXPECT_EQ(fromStart->text(), u"Baştan");
        QTest::mouseClick(fromStart, Qt::LeftButton);
        EXPECT_EQ(player.seeks.back(), 0);
        EXPECT_FALSE(library->ResumeBar()->isVisible());

        // The program closes while it plays: the position is kept.
        player.position_ = 200'000;
        library->WatchPlayer();
        // The video is still playing and was never paused, so closing the library itself has to
        // write the 200 seconds. The block then ends and frees the database file for the second
        // Open.
        library->Close();
    }
    auto library = Open([&] { return &player; });
    EXPECT_EQ(library->History()->Find(kLocalFileSource, file.toStdString())->position, 200);
    auto* grid = library->HistoryPage()->findChild<QTableView*>("HistoryGrid");
    // One row after two plays: playing the same file again updates its entry instead of adding
    // one.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), u"film.mkv");
    // 200 seconds are three minutes and twenty seconds.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u"3:20");
}

// A row played in the program's own player is known by its watch address:
// its entry is the row's, and the next play resumes it.
TEST_F(LibraryWindowTest, ARemoteVideoIsRecordedAsItsRowAndResumed) {
    HandPlayer player;
    auto library = Open([&] { return &player; });
    const LibraryVideo row{"YoutubeLive",
                           "0B4KaEEhRh2",
                           "http://demo/stream/watch?v=0B4KaEEhRh2",
                           "Komik kediler",
                           "Pelorin Demo",
                           "http://demo/vi/0B4KaEEhRh2.jpg",
                           252};
    for (int play = 0; play < 2; ++play) {
        // Comes before the player starts, so that the library already knows the row when
        // WatchPlayer meets its watch address.
        library->Played(row);
        RemoteVideo remote;
        // The player is given only the address. The channel checked below can therefore only come
        // from the row passed to Played.
        remote.watch = row.watch;
        player.length_ = 252'000;
        player.PlayRemote(remote);
        library->WatchPlayer();
        if (play == 0) {
            player.position_ = 61'000;
            library->WatchPlayer();
            player.Close();
        }
    }
    // Only the second play seeks, since the first had no position to go back to. The 61'000
    // milliseconds match the 61 seconds kept in the entry.
    EXPECT_THAT(player.seeks, testing::ElementsAre(61'000));
    const auto entries = library->History()->List();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].video.source, "YoutubeLive");
    EXPECT_EQ(entries[0].video.video, "0B4KaEEhRh2");
    EXPECT_EQ(entries[0].video.channel, "Pelorin Demo");
    EXPECT_EQ(entries[0].position, 61);
}

// Remote entries of the queue play on too: the player names them by the
// watch page the settings make, which holds their id.
TEST_F(LibraryWindowTest, RemoteEntriesOfTheQueuePlayOn) {
    HandPlayer player;
    auto library = Open([&] { return &player; });
    // The entries carry addresses that differ from the one the player reports below. Only the id
    // at the end is common to both, so the match has to be made by the id.
    for (const char* id : {"aaaaaaaaaaa", "bbbbbbbbbbb"})
        library->AddToQueue(
            {"YoutubeLive", id, std::string("https://y/watch?v=") + id, id, "", "", 0});
    played.clear();
    ASSERT_TRUE(library->PlayNext());
    // played.back() is used next and would be undefined on an empty list.
    ASSERT_EQ(played.size(), 1u);
    RemoteVideo remote;
    remote.watch = "http://demo/stream/watch?v=" + played.back();
    player.length_ = 9000;
    player.PlayRemote(remote);
    // Lets the library see which entry of the queue is playing; End then makes it go on from that
    // entry.
    library->WatchPlayer();
    player.End();
    EXPECT_TRUE(test::WaitUntil([&] { return played.size() == 2; }));
    EXPECT_EQ(played.back(), "bbbbbbbbbbb");
}

TEST_F(LibraryWindowTest, NoResumeNearEitherEndAndThePositionIsSavedEveryFiveSeconds) {
    HandPlayer player;
    auto library = Open([&] { return &player; });
    player.length_ = 100'000;
    // The video is 100 seconds long and is left once at 20 and once at 80 seconds. The second
    // round's play tests the first position, and the play after the loop tests the second. Any
    // resume would leave an entry in seeks, so one check at the end covers both.
    for (const qint64 left : {20'000, 80'000}) {
        player.Play(QStringLiteral("/v/a.mp4"));
        library->WatchPlayer();
        player.position_ = left;
        library->WatchPlayer();
        player.Close();
    }
    player.Play(QStringLiteral("/v/a.mp4"));
    library->WatchPlayer();
    EXPECT_TRUE(player.seeks.empty());

    // While it plays, the timer keeps the position every 5 s.
    player.position_ = 42'000;
    // WatchPlayer is not called here, so only the library's own timer can bring the 42 seconds
    // into the history.
    EXPECT_TRUE(test::WaitUntil(
        [&] { return library->History()->Find(kLocalFileSource, "/v/a.mp4")->position == 42; }));
}

TEST_F(LibraryWindowTest, TheHistoryPausedRecordsNothing) {
    HandPlayer player;
    auto library = Open([&] { return &player; });
    library->HistoryPage()->findChild<QCheckBox*>("PauseHistory")->setChecked(true);
    // The box takes effect in the settings at once, without closing the library.
    EXPECT_EQ(ini->Lookup("LIBRARY", "PauseHistory"), "1");
    player.Play(QStringLiteral("/v/a.mp4"));
    library->WatchPlayer();
    // Both ways into the history are tried: a file seen in the player and a row reported as
    // played.
    library->Played({"YoutubeLive", "id1", "", "t", "", "", 0});
    EXPECT_TRUE(library->History()->List().empty());
}

TEST_F(LibraryWindowTest, TheQueuePlaysOnAndStepsBothWays) {
    HandPlayer player;
    // Makes the library's requests for local files start the hand player, so that PlayNext and the
    // queue's buttons can be followed through player.File().
    filePlayer = [&](const QString& file) { player.Play(file); };
    {
        auto library = Open([&] { return &player; });
        for (const char* name : {"/v/1.mp4", "/v/2.mp4", "/v/3.mp4"})
            library->AddToQueue({kLocalFileSource, name, "", name, "", "", 0});
        library->AddToQueue({"YoutubeLive", "remote1", "https://w/remote1", "R", "", "", 0});
        // The last one first: drag order stands in the list as the queue keeps it.
        auto* list = library->QueuePage()->findChild<QListWidget*>("QueueList");
        ASSERT_EQ(list->count(), 4);
        Activate(library->QueuePage(), list);
        // The entry climbs from row 3 to row 0 in three key presses. This works only if the
        // selection moves along with the entry.
        list->setCurrentRow(3);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(library->Queue()->List()[0].video.video, "remote1");
        // A drop moves the list's rows: the queue takes the list's order.
        ASSERT_TRUE(list->model()->moveRow({}, 3, {}, 1));  // /v/3 after remote1
        // moveRow puts the row in front of the given one, counted before the row is taken out.
        // Moving 1 to 4 in a list of four therefore ends at index 3, and moving 0 to 2 ends at
        // index 1.
        ASSERT_TRUE(list->model()->moveRow({}, 1, {}, 4));  // and to the end again
        EXPECT_EQ(library->Queue()->List()[3].video.video, "/v/3.mp4");
        ASSERT_TRUE(list->model()->moveRow({}, 0, {}, 2));  // remote1 after /v/1
        EXPECT_EQ(library->Queue()->List()[1].video.video, "remote1");
        // Restores the order that the second library is expected to read back after the restart.
        ASSERT_TRUE(list->model()->moveRow({}, 1, {}, 0));  // and first again
    }
    // After a restart: the same order, and playing on from the first.
    auto library = Open([&] { return &player; });
    std::vector<std::string> order;
    for (const auto& e : library->Queue()->List()) order.push_back(e.video.video);
    EXPECT_THAT(order, testing::ElementsAre("remote1", "/v/1.mp4", "/v/2.mp4", "/v/3.mp4"));
    // Nothing is playing after the restart, so the next entry is the first one.
    EXPECT_TRUE(library->HasNext());
    EXPECT_TRUE(library->PlayNext());
    EXPECT_THAT(played, testing::ElementsAre("remote1"));  // as a result row plays
    // The remote entry was only noted by the host and never reached the player. The step to
    // /v/1.mp4 therefore has to come from the queue's own place and not from what the player
    // shows.
    EXPECT_TRUE(library->PlayNext());
    // Has to run before End, so that the library knows that the video which ends belongs to the
    // queue.
    library->WatchPlayer();
    EXPECT_EQ(player.File(), u"/v/1.mp4");
    player.length_ = 10'000;
    player.End();
    EXPECT_TRUE(test::WaitUntil([&] { return player.File() == u"/v/2.mp4"; }));
    library->WatchPlayer();
    // "Sonraki" over the picture, while a video of the queue plays.
    auto* next = player.findChild<QPushButton*>("QueueBarNext");
    ASSERT_NE(next, nullptr);
    // Asks whether the button would show with its player, so the answer does not depend on the
    // player itself being on screen.
    EXPECT_TRUE(next->isVisibleTo(&player));
    EXPECT_EQ(next->text(), u"Sonraki");
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(player.File(), u"/v/3.mp4");
    library->WatchPlayer();
    // The button's state is brought up to date by the WatchPlayer call above.
    EXPECT_FALSE(next->isEnabled());  // the last one
    QTest::mouseClick(player.findChild<QPushButton*>("QueueBarPrevious"), Qt::LeftButton);
    EXPECT_EQ(player.File(), u"/v/2.mp4");
    library->WatchPlayer();
    // N and P on the player.
    Activate(&player, &player);
    QTest::keyClick(&player, Qt::Key_N);
    EXPECT_EQ(player.File(), u"/v/3.mp4");
    // WatchPlayer is not called between the two keys, so stepping back relies on the place the
    // queue itself keeps.
    QTest::keyClick(&player, Qt::Key_P);
    EXPECT_EQ(player.File(), u"/v/2.mp4");
    // Without play-on, the end is the end.
    library->QueuePage()->findChild<QCheckBox*>("PlayOn")->setChecked(false);
    library->WatchPlayer();
    player.End();
    // That nothing happens can only be checked after giving the event loop time to do it. End
    // leaves the file name set, so the player still shows /v/2.mp4.
    QTest::qWait(50);
    EXPECT_EQ(player.File(), u"/v/2.mp4");
    EXPECT_EQ(ini->Lookup("LIBRARY", "PlayOn"), "0");
}

// The real player on a local file: a position is kept and the next play
// starts there.
TEST_F(LibraryWindowTest, ALocalFileResumesInTheProgramsPlayer) {
    // At 5 frames a second, a key frame at least every 10 frames means one every 2 seconds. The 90
    // seconds leave the position used below, 50 seconds, well away from both ends.
    const fs::path made = test::MediaFile(
        {"resume.mkv", "-f lavfi -i testsrc2=size=64x48:rate=5:duration=90 -c:v mpeg4 -g 10"});
    test::TempFolder exe;
    fs::copy_file(made, exe / "resume.mkv");
    auto* web4 = new WebView(test::SharedProfile());
    FlvPlayerPage page(web4, exe.Path(), QCoreApplication::applicationDirPath().toStdString(),
                       dialogs);
    page.resize(600, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto library = Open([&] { return page.Player(); });
    const QString file = QString::fromStdString((exe / "resume.mkv").string());
    page.PlayFile(file);  // once the folder is listed
    // The page creates its player only when the file starts, so the pointer is waited for before
    // it is taken.
    ASSERT_TRUE(test::WaitUntil([&] { return page.Player() != nullptr; }, 20000));
    LocalPlayer* player = page.Player();
    // The length becomes known once the file has been opened; seeking waits for that.
    ASSERT_TRUE(test::WaitUntil([&] { return player->Length() > 0; }, 20000));
    player->Seek(50'000);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            library->WatchPlayer();
            return player->Position() >= 50'000;
        },
        10000));
    QTest::mouseClick(test::FindWidget<QWidget>(player, "PlayerClose"), Qt::LeftButton);
    library->WatchPlayer();
    const auto kept = library->History()->Find(kLocalFileSource, file.toStdString());
    ASSERT_TRUE(kept);
    // The video plays on between the seek and the click on the close button, so up to five seconds
    // more are accepted.
    EXPECT_GE(kept->position, 50);
    EXPECT_LE(kept->position, 55);
    EXPECT_EQ(kept->video.duration, 90);

    page.PlayFile(file);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            library->WatchPlayer();
            // The bar does not exist until there has been something to resume, hence the test for
            // null first.
            return library->ResumeBar() && library->ResumeBar()->isVisible();
        },
        20000));
    // The position is allowed to be one second short of the 50 reached before. The pointer taken
    // at the first play is used again, so the page has to keep the same player.
    EXPECT_TRUE(test::WaitUntil([&] { return player->Position() >= 49'000; }, 10000));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(LibraryWindowTest, ChannelsFromTheDemoServerWithAFailingOneInItsLine) {
    test::DemoServer demo;
    // Replaces the file written by SetUp, while the IniFile object made there stays in use. The
    // demo's addresses count only if that object reads the file again.
    std::ofstream(folder / "pelorin.Ini")
        << "[YOUTUBEAPI]\nHost=http://" << demo.HostPort() << "\nWatch=" << demo.Url("/watch?v=")
        << "\n[DAILYMOTION]\nHost=http://" << demo.HostPort() << "\n[LIBRARY]\nRefreshMinutes=0\n";
    // There is no player here, and the library has to work with a null one.
    auto library = Open([] { return nullptr; });
    // Starts at -1, so that a missing signal cannot be taken for a count of 0.
    int unseen = -1;
    QObject::connect(library.get(), &LibraryWindow::unseenChanged, [&](int n) { unseen = n; });
    int refreshes = 0;
    QObject::connect(library.get(), &LibraryWindow::refreshed, [&] { ++refreshes; });
    EXPECT_TRUE(library->Follow("YoutubeLive", "UCkediDunyasi0000000000", ""));
    // Each channel is followed only after the refresh of the one before, which keeps the order of
    // the lines fixed for the checks by row below.
    ASSERT_TRUE(test::WaitUntil([&] { return refreshes == 1; }));
    EXPECT_TRUE(library->Follow("Dailymotion", "x2muzik", ""));
    EXPECT_TRUE(test::WaitUntil([&] { return refreshes == 2; }));
    // The server answers this channel with an error, and the refresh still finishes. The fault
    // ends up in the channel's own line and not in a message box.
    EXPECT_TRUE(library->Follow("YoutubeLive", "UCgone", ""));
    EXPECT_TRUE(test::WaitUntil([&] { return refreshes == 3; }));
    EXPECT_FALSE(library->Follow("Google", "x", ""));  // no channels there: said once

    auto* feed = library->SubscriptionsPage()->findChild<QTableView*>("FeedGrid");
    const int rows = feed->model()->rowCount();
    EXPECT_GT(rows, 30);
    // Nothing has been watched yet, so each video in the list counts as unseen.
    EXPECT_EQ(unseen, rows);
    auto* channels = library->SubscriptionsPage()->findChild<QTableWidget*>("ChannelList");
    ASSERT_EQ(channels->rowCount(), 3);
    EXPECT_EQ(channels->item(0, 2)->text(), u"Kedi Dünyası");  // the feed's own name
    EXPECT_EQ(channels->item(2, 3)->text(), u"Kanal listesi hatası 404");
    EXPECT_EQ(channels->item(0, 3)->text(), u"");
    ASSERT_EQ(dialogs.boxes.size(), 1u);  // the refused Google channel only

    // Playing a video marks it seen; "Mark all seen" the rest.
    Activate(library->SubscriptionsPage(), feed);
    feed->setCurrentIndex(feed->model()->index(0, 1));
    QTest::keyClick(feed, Qt::Key_Return);
    EXPECT_EQ(played.size(), 1u);
    // Playing one video takes exactly that one off the count; with 40 rows, 39 would be left.
    EXPECT_EQ(unseen, rows - 1);
    QTest::mouseClick(library->SubscriptionsPage()->findChild<QPushButton*>("FeedMarkSeen"),
                      Qt::LeftButton);
    EXPECT_EQ(unseen, 0);
    // Unfollowed from its line, with its videos.
    channels->setCurrentCell(1, 0);
    QTest::mouseClick(library->SubscriptionsPage()->findChild<QPushButton*>("ChannelDelete"),
                      Qt::LeftButton);
    EXPECT_EQ(channels->rowCount(), 2);
    EXPECT_LT(feed->model()->rowCount(), rows);
}

// Import and export from the page: a file that cannot be read says why and
// changes nothing; what is exported reads back.
TEST_F(LibraryWindowTest, ImportAndExportFromThePage) {
    auto library = Open([] { return nullptr; });
    std::ofstream(folder / "subs.csv")
        << "Channel Id,Channel Url,Channel Title\nUCa,u,A\nUCb,u,B\n";
    std::ofstream(folder / "bad.opml") << "<opml><body>";
    auto* page = library->SubscriptionsPage();
    auto* channels = page->findChild<QTableWidget*>("ChannelList");
    auto importFile = [&](const fs::path& file) {
        // The host's file dialogue answers with this path, so it has to be set before the click.
        chosenFile = QString::fromStdString(file.string());
        QTest::mouseClick(page->findChild<QPushButton*>("FeedImport"), Qt::LeftButton);
    };
    importFile(folder / "bad.opml");
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(u"not well-formed XML"));
    // The import that failed has left no channel behind.
    EXPECT_EQ(channels->rowCount(), 0);
    importFile(folder / "subs.csv");
    EXPECT_EQ(channels->rowCount(), 2);
    importFile(folder / "subs.csv");  // the same again: nothing new
    EXPECT_EQ(channels->rowCount(), 2);
    // The message counts the channels that were new. Both were there already, so the second import
    // reports 0 and not 2.
    EXPECT_EQ(page->findChild<QLabel*>("SubscriptionsStatus")->text(), u"İçe aktarılan kanal: 0");

    chosenFile = QString::fromStdString((folder / "out.opml").string());
    QTest::mouseClick(page->findChild<QPushButton*>("FeedExport"), Qt::LeftButton);
    const ChannelFile back = ReadChannelFile(folder / "out.opml");
    EXPECT_EQ(back.error, "");
    // The exported file is read by the program's own reader, so the check covers writing and
    // reading together.
    EXPECT_EQ(back.channels.size(), 2u);
}

TEST_F(LibraryWindowTest, ALockedLibraryLeavesThePagesEmptyWithOneMessage) {
    {
        // Creates the database and closes it again. The connection below is opened without the
        // flag that creates a file, so the file has to exist by then.
        auto first = Open([] { return nullptr; });
    }
    SqliteConnection other;
    ASSERT_EQ(other.Open(folder / "library.sqlite", SQLITE_OPEN_READWRITE), SQLITE_OK);
    // The transaction is never finished, so the lock lasts as long as the connection stays open.
    // The exclusive locking mode is there because, in SQLite's WAL mode, BEGIN EXCLUSIVE alone
    // would still let others read.
    sqlite3_exec(other.Handle(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                 nullptr, nullptr);
    auto library = Open([] { return nullptr; });
    EXPECT_FALSE(library->Available());
    // The message is in a single-byte Turkish encoding, where FE is the letter ş. The k after it
    // is no hexadecimal digit, so the escape ends where it should.
    EXPECT_THAT(library->OpenMessage(), testing::HasSubstr("ba\xFEka bir program"));
    // Without a library each of these calls has to do nothing and return quietly. The reason is
    // left in OpenMessage, and no box is shown from here.
    library->AddToQueue({"YoutubeLive", "a", "", "", "", "", 0});
    EXPECT_FALSE(library->PlayNext());
    EXPECT_FALSE(library->Follow("YoutubeLive", "UCx", ""));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(library->QueuePage()->findChild<QLabel*>("LibraryOff")->text(),
              u"Kitaplık bu oturumda yok.");
}

}  // namespace
}  // namespace pelorin
