// "İndir" on the live source's rows, through the whole program: the real
// download tool (Debian's yt-dlp, scripts/deps.sh installs it) against the
// demo server's watch pages, the save dialogue answered by the test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "app/Program.h"
#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "library/FavoritesStore.h"
#include "library/desktop/ProcessSpawn.h"
#include "library/download/SafeVideoFileName.h"
#include "library/qt/DownloadController.h"
#include "library/qt/DownloadList.h"
#include "library/qt/DownloadsPage.h"
#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "search/ResultTable.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/BusStandIns.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = DialogRecorder::Kind;

// A live search that finds a few videos.
const QString kFewResults = QStringLiteral("yavru");

class LiveDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        ASSERT_FALSE(FindProgram("yt-dlp", path ? path : "").empty())
            << "yt-dlp missing: run scripts/deps.sh";
        WriteFileBytes(exe / "pelorin.Ini", ShippedSettings(server.HostPort()));
        ASSERT_TRUE(MakeFavoritesFile(exe / "Tarvesk.sys"));
    }
    void TearDown() override { program.reset(); }

    // The watch pages' start, as Watch of the source's section.
    void SetWatch(const std::string& path, const char* section = "YOUTUBEAPI") {
        IniFile(exe / "pelorin.Ini").WriteIni(section, "Watch", server.Url(path));
    }

    TfMain& Main() const { return program->fMain(); }
    StatusBar& Panel() const { return *Main().Status1(); }
    DownloadController& Downloads() const { return Main().Session().Downloads(); }
    QTreeWidget* Tree() const { return FindWidget<QTreeWidget>(&Main(), "Tree1"); }

    // The program started, the live node chosen, a search run and its first
    // row focused; that row.
    ResultRow StartWithALiveRow(int node = 4, const char* source = "YoutubeLive") {
        program = StartProgram(exe.Path(), dialogs, launcher, desktop, true, {}, seams);
        ClickNode(Tree(), NodeAt(Tree(), node));
        EXPECT_EQ(Main().Session().SearchSource(), source);
        auto* edit = FindWidget<QLineEdit>(&Main(), "Edit1");
        edit->setFocus();
        QTest::keyClicks(edit, kFewResults);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(WaitForSearchEnd(Main()));
        const ResultTable& tv = Main().Session().Results();
        EXPECT_GT(tv.RowCount(), 0);
        if (tv.RowCount() == 0) return {};
        ResultGrid* grid = Main().Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(Main().ListModel()->index(0, 0)).center());
        EXPECT_EQ(tv.CurrentIndex(), 0);
        return tv.Row(0);
    }

    void Click(const char* button) {
        QTest::mouseClick(FindWidget<QAbstractButton>(&Main(), button), Qt::LeftButton);
    }

    // Waits until the tool's download has ended; the file saved, or empty.
    QString DownloadEnd(QSignalSpy& done) {
        if (done.isEmpty() && !done.wait(120000)) return QStringLiteral("(no end)");
        return done.at(0).at(0).toString();
    }

    bool ProgressShown() const {
        return Panel().DownloadCancel()->isVisible() &&
               Panel().DownloadText().contains(QRegularExpression(
                   QStringLiteral("^İndiriliyor: [1-9][0-9]?% - \\S+/s( - kalan \\S+)?$")));
    }

    std::string DemoFile(const std::string& video) const {
        return HttpGetBytes(server.Url("/file/" + video + ".flv"));
    }

    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const auto& box : dialogs.boxes) kinds.push_back(box.first);
        return kinds;
    }

    static QString Text(const char* key) { return ToQString(LangDefault(key)); }

    DemoServer server;
    TempFolder exe;
    TempFolder saves;
    SeamsChange seams;  // the program's seams changed, when set
    DialogRecorder dialogs;
    RecordingLauncher launcher;
    FakeDesktop desktop;
    std::unique_ptr<Program> program;
};

// The choice of quality first, then the title proposed as the name, the
// tool's progress in the panel with its cancel button, the demo's file byte
// for byte under its container's extension (FLV), "play now" on the FLV
// Player page with its tree node current, and the panel cleared later.
TEST_F(LiveDownloadTest, ALiveResultIsSavedByTheTool) {
    SetWatch("/watch?slow=100&v=");
    const ResultRow row = StartWithALiveRow();
    ASSERT_FALSE(row.VIDEO.empty());
    Panel().SetDownloadClearDelay(300ms);  // instead of ten seconds
    // The demo's videos are FLV: the file takes that extension.
    const fs::path target = saves / "canlı video.flv";
    dialogs.nextFileName = QString::fromStdString((saves / "canlı video.mp4").string());
    const QString saved = QString::fromStdString(target.string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
    ASSERT_EQ(dialogs.forms.size(), 1u) << "the choice comes before the save dialogue";
    ASSERT_EQ(Kinds(), std::vector<Kind>{Kind::SaveFile}) << "no notice, no question";
    EXPECT_EQ(QFileInfo(dialogs.boxes[0].second).fileName().toStdString(),
              VideoFilePath("/", row.BASLIK).filename().string());

    EXPECT_TRUE(WaitUntil([&] { return ProgressShown() || !done.isEmpty(); }, 60000));
    EXPECT_TRUE(done.isEmpty()) << "ended before any progress showed";
    ASSERT_EQ(DownloadEnd(done), saved);
    EXPECT_EQ(ReadFileBytes(target), DemoFile(row.VIDEO));
    EXPECT_EQ(EntriesIn(saves.Path()), 1) << "no temporary folder is left";
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::SaveFile, Kind::Question}));
    EXPECT_EQ(dialogs.boxes[1].second,
              QStringLiteral("Video kaydedildi: ") + saved +
                  QStringLiteral("\nVideo FLV biçiminde olduğu için adının uzantısı değişti."
                                 "\n\nŞimdi oynatılsın mı?"));
    EXPECT_FALSE(Panel().DownloadCancel()->isVisible());
    // Read before the waits below, which may outlast the panel's delay.
    EXPECT_EQ(Panel().DownloadText(), QStringLiteral("Video kaydedildi: ") + saved);

    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(4));
    EXPECT_EQ(Tree()->currentItem(), NodeAt(Tree(), static_cast<int>(Sources().size()) + 2));
    EXPECT_EQ(Tree()->currentItem()->text(0), QStringLiteral("FLV Player"));
    EXPECT_TRUE(WaitUntil([&] { return !Main().FlvPlayer().Listing(); }));  // then it plays
    // The page plays the file once its folder is listed, off the window's thread.
    EXPECT_TRUE(WaitUntil([&] {
        return Main().FlvPlayer().FileName() == codec::Cp1254FromUtf8(target.string());
    })) << Main().FlvPlayer().FileName();

    EXPECT_TRUE(WaitUntil([&] { return Panel().DownloadText().isEmpty(); }))
        << "the panel clears after the delay";
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

// A Dailymotion row goes the same way, from its own watch page.
TEST_F(LiveDownloadTest, ADailymotionResultIsSavedByTheTool) {
    SetWatch("/video/", "DAILYMOTION");
    const ResultRow row = StartWithALiveRow(5, "Dailymotion");
    ASSERT_FALSE(row.VIDEO.empty());
    const fs::path target = saves / "dailymotion.flv";  // the FLV's own extension, chosen
    dialogs.nextFileName = QString::fromStdString(target.string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
    ASSERT_EQ(DownloadEnd(done), QString::fromStdString(target.string()));
    EXPECT_EQ(ReadFileBytes(target), DemoFile(row.VIDEO));
    EXPECT_EQ(EntriesIn(saves.Path()), 1) << "no temporary folder is left";
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

// Cancel in the panel, mid-way: the file being replaced stays as it was and
// nothing of the download is left.
TEST_F(LiveDownloadTest, CancelMidwayLeavesTheTargetAsItWas) {
    SetWatch("/watch?slow=1000&v=");
    StartWithALiveRow();
    const fs::path target = saves / "kept.flv";
    WriteFileBytes(target, "the old video");
    dialogs.nextFileName = QString::fromStdString(target.string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::SaveFile, Kind::Question}));
    // Part-way: the tool has told of some of the file, not all of it.
    const QRegularExpression partWay(QStringLiteral("^İndiriliyor: [1-9][0-9]?% "));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Panel().DownloadText().contains(partWay) &&
                   Panel().DownloadCancel()->isVisible();
        },
        60000))
        << Panel().DownloadText().toStdString();

    EXPECT_EQ(Panel().DownloadCancel()->text(), QStringLiteral("İptal"));
    QTest::mouseClick(Panel().DownloadCancel(), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil(
        [&] { return Panel().DownloadText() == QStringLiteral("İndirme iptal edildi"); }));
    EXPECT_TRUE(done.isEmpty()) << "a cancel the user asked for is no ending to report";
    EXPECT_EQ(ReadFileBytes(target), "the old video");
    EXPECT_EQ(EntriesIn(saves.Path()), 1) << "no temporary folder is left";
    EXPECT_FALSE(Panel().DownloadCancel()->isVisible());
    EXPECT_EQ(dialogs.boxes.size(), 2u) << "a cancel the user asked for asks nothing";
    const DownloadItem& line = Main().Session().DownloadsList().Queue().Items().back();
    EXPECT_EQ(line.state, DownloadState::Cancelled);
}

// A further "İndir" joins the list: with one download at a time the second
// waits its turn, the panel says how many run and wait, and both arrive. The
// same title twice: the second name gets " (2)".
TEST_F(LiveDownloadTest, ASecondDownloadWaitsItsTurnAndATakenNameGetsANumber) {
    SetWatch("/watch?slow=50&v=");
    WriteFileBytes(exe / "pelorin.Ini", ShippedSettings(server.HostPort()));
    IniFile(exe / "pelorin.Ini").WriteIni("DOWNLOAD", "Parallel", "1");
    IniFile(exe / "pelorin.Ini").WriteIni("DOWNLOAD", "Folder", saves.Path().string());
    SetWatch("/watch?slow=50&v=");
    const ResultRow row = StartWithALiveRow();
    ASSERT_FALSE(row.VIDEO.empty());
    dialogs.nextAnswer = false;  // not played now
    // The proposal is taken as it is.
    dialogs.whileSaveFileOpen = [&] { dialogs.nextFileName = dialogs.boxes.back().second; };
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
    Click("cxButton1");
    const DownloadQueue& queue = Main().Session().DownloadsList().Queue();
    ASSERT_EQ(queue.Items().size(), 2u);
    EXPECT_EQ(queue.CountIn(DownloadState::Running), 1);
    EXPECT_EQ(queue.CountIn(DownloadState::Waiting), 1);
    EXPECT_EQ(Panel().DownloadText(), QStringLiteral("1 indiriliyor, 1 bekliyor"));
    ASSERT_TRUE(WaitUntil([&] { return done.count() == 2; }, 120000));
    fs::path first = VideoFilePath(saves.Path(), row.BASLIK).replace_extension(".flv");
    fs::path second = first;
    second.replace_filename(first.stem().string() + " (2).flv");
    EXPECT_EQ(done.at(0).at(0).toString().toStdString(), first.string());
    EXPECT_EQ(done.at(1).at(0).toString().toStdString(), second.string());
    EXPECT_EQ(ReadFileBytes(first), DemoFile(row.VIDEO));
    EXPECT_EQ(ReadFileBytes(second), DemoFile(row.VIDEO));

    // The downloads page lists both as done; a line plays its file and opens its folder.
    const QList<QTreeWidgetItem*> nodes =
        Tree()->findItems(QStringLiteral("İndirilenler"), Qt::MatchExactly);
    ASSERT_EQ(nodes.size(), 1);
    ClickNode(Tree(), nodes.front());
    DownloadsPage& page = *Main().Downloads();
    ASSERT_EQ(Main().Page1()->currentWidget(), &page);
    ASSERT_EQ(page.Model()->rowCount(), 2);
    EXPECT_EQ(page.Model()->index(0, DownloadsModel::State).data().toString(), "bitti");
    EXPECT_EQ(page.Model()->index(0, DownloadsModel::Source).data().toString(), "YoutubeLive");
    QWidget* buttons = page.LineButtons(queue.Items()[1].id);
    ASSERT_NE(buttons, nullptr);
    EXPECT_FALSE(buttons->findChild<QPushButton*>("cancel")->isEnabled());
    EXPECT_FALSE(buttons->findChild<QPushButton*>("retry")->isEnabled());
    QTest::mouseClick(buttons->findChild<QPushButton*>("openFolder"), Qt::LeftButton);
    if (FindProgram("xdg-open", std::getenv("PATH")).empty()) {
        EXPECT_EQ(dialogs.boxes.back().second, QString::fromStdString(saves.Path().string()));
    } else {
        ASSERT_FALSE(launcher.launches.empty());
        EXPECT_EQ(launcher.launches.back().second, "file://" + saves.Path().string());
    }
    QTest::mouseClick(buttons->findChild<QPushButton*>("play"), Qt::LeftButton);
    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(4));
    EXPECT_TRUE(WaitUntil([&] {
        return Main().FlvPlayer().FileName() == codec::Cp1254FromUtf8(second.string());
    })) << "the page plays the file once its folder is listed";
}

// The list is kept in the library: a download running when the program
// closes is there at the next start and goes on to its end.
TEST_F(LiveDownloadTest, TheListSurvivesARestartAndGoesOn) {
    SetWatch("/watch?slow=300&v=");
    const ResultRow row = StartWithALiveRow();
    ASSERT_FALSE(row.VIDEO.empty());
    const fs::path target = saves / "kept.flv";
    dialogs.nextFileName = QString::fromStdString(target.string());
    Click("cxButton1");
    const DownloadQueue* queue = &Main().Session().DownloadsList().Queue();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !queue->Items().empty() &&
                   queue->Items().back().progress.percent.value_or(0) > 0;
        },
        60000));
    program.reset();  // closed mid-way
    EXPECT_FALSE(fs::exists(target));

    program = StartProgram(exe.Path(), dialogs, launcher, desktop);
    Main().StartEngine();  // the downloads go on once the engine's part of the window is there
    queue = &Main().Session().DownloadsList().Queue();
    ASSERT_EQ(queue->Items().size(), 1u) << "the line came back";
    EXPECT_TRUE(
        WaitUntil([&] { return queue->Items().back().state == DownloadState::Done; }, 120000));
    EXPECT_EQ(ReadFileBytes(target), DemoFile(row.VIDEO));
}

// Without ffmpeg on the program's PATH, sound only is offered greyed, with
// the reason; the tool named by its path still runs.
TEST_F(LiveDownloadTest, WithoutFfmpegSoundOnlyIsGreyedWithTheReason) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    IniFile(exe / "pelorin.Ini").WriteIni("DOWNLOAD", "Tool", FindProgram("yt-dlp", saved));
    struct PathBack {
        std::string path;
        ~PathBack() { ::setenv("PATH", path.c_str(), 1); }
    } back{saved};
    ::setenv("PATH", saves.Path().c_str(), 1);  // the program starts with this PATH
    StartWithALiveRow();
    dialogs.nextFileName.clear();  // the save dialogue is cancelled
    Click("cxButton1");
    ASSERT_EQ(dialogs.forms.size(), 1u);
    ASSERT_EQ(dialogs.forms[0].size(), 3u);
    EXPECT_FALSE(dialogs.forms[0][1].enabled);
    EXPECT_TRUE(dialogs.forms[0][1].reason.contains(QStringLiteral("ffmpeg")));
    EXPECT_TRUE(dialogs.forms[0][0].enabled) << "a height needs no merge without ffmpeg";
}

// A watch page the server does not have: the tool's own error line, as
// plain text. The tool missing: how to get it, and nothing else.
TEST_F(LiveDownloadTest, TheToolsErrorOrItsAbsenceIsSaid) {
    SetWatch("/no-such-page/");
    StartWithALiveRow();
    dialogs.nextFileName = QString::fromStdString((saves / "none.mp4").string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
    EXPECT_EQ(DownloadEnd(done), QString());
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::SaveFile, Kind::Message}));
    const QString said = dialogs.boxes[1].second;
    EXPECT_TRUE(said.startsWith(QStringLiteral("Video indirilemedi: ERROR: ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("404"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QChar(0x1B))) << "no terminal escapes";
    EXPECT_EQ(Panel().DownloadText(), said);
    EXPECT_EQ(EntriesIn(saves.Path()), 0);

    dialogs.boxes.clear();
    Main().Session().Settings().WriteIni("DOWNLOAD", "Tool", (saves / "no-such-tool").string());
    Click("cxButton1");
    ASSERT_EQ(Kinds(), std::vector<Kind>{Kind::Message});
    EXPECT_EQ(dialogs.boxes[0].second, Text("toolmissing"));
    EXPECT_EQ(done.count(), 1) << "nothing started";
    EXPECT_EQ(dialogs.forms.size(), 1u) << "no choice is asked for without the tool";
    EXPECT_EQ(EntriesIn(saves.Path()), 0);
}

// A favourite of the live source whose title holds a slash, "..", a leading
// "-" and Turkish letters: the name proposed stays one plain file name, and
// the file is saved under it.
TEST_F(LiveDownloadTest, AnAwkwardTitleFromTheFavouritesStaysOneFileName) {
    const std::string video = "uR2gFqJ0Dpd";
    {
        FavoritesStore store;
        store.Open(exe / "Tarvesk.sys");
        ASSERT_TRUE(store.Active());
        ResultRow row;
        row.VIDEO = video;
        row.BASLIK = codec::T("-Kedi oyuncağı/../yapımı: ÇĞİÖŞÜ");
        row.SOURCE = "YoutubeLive";
        store.Add(row);
    }
    SetWatch("/watch?v=");  // the demo's FLV file, whose container names the extension
    program = StartProgram(exe.Path(), dialogs, launcher, desktop);
    ClickNode(Tree(), Tree()->topLevelItem(1));  // Favoriler
    FavoritesPage& page = Main().Favourites();
    QTreeView* grid = page.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(page.Model()->IndexOfStoreRow(0)).center());
    ASSERT_TRUE(page.Store().HasCurrent());

    const std::string name = "_Kedi oyuncağı_.._yapımı: ÇĞİÖŞÜ.mp4";
    dialogs.nextFileName = QString::fromStdString((saves / name).string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    dialogs.nextAnswer = false;  // not played now
    QTest::mouseClick(page.findChild<QPushButton*>("cxButton12"), Qt::LeftButton);
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(QFileInfo(dialogs.boxes[0].second).fileName().toStdString(), name);
    const fs::path saved = fs::path(saves / name).replace_extension(".flv");
    ASSERT_EQ(DownloadEnd(done), QString::fromStdString(saved.string()));
    EXPECT_EQ(ReadFileBytes(saved), DemoFile(video));
    EXPECT_EQ(EntriesIn(saves.Path()), 1);
}

// The desktop is told of each end in its notifications, before any box: the
// saved file's name, or the tool's error.
TEST_F(LiveDownloadTest, TheDesktopHearsOfTheEnd) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    NotificationsStandIn notifications(bus.Connection());
    seams = [&](ProgramSeams& s) { s.sessionBus = bus.Address(); };
    SetWatch("/video/", "DAILYMOTION");
    StartWithALiveRow(5, "Dailymotion");
    const fs::path target = saves / "klip.mp4";
    dialogs.nextFileName = QString::fromStdString(target.string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
    // Saved with the container's extension.
    const QString saved = DownloadEnd(done);
    ASSERT_TRUE(saved.startsWith(QString::fromStdString((saves / "klip.").string())))
        << saved.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return notifications.notices.size() == 1; }));
    EXPECT_EQ(notifications.notices[0].summary, Text("notifydone"));
    EXPECT_EQ(notifications.notices[0].body, QFileInfo(saved).fileName());

    // A row keeps the watch page its search gave it: the failing page takes a new search.
    SetWatch("/no-such-page/", "DAILYMOTION");
    StartWithALiveRow(5, "Dailymotion");
    QSignalSpy failed(&Downloads(), &DownloadController::downloadDone);
    dialogs.nextFileName = QString::fromStdString((saves / "none.mp4").string());
    Click("cxButton1");
    EXPECT_EQ(DownloadEnd(failed), QString());
    ASSERT_TRUE(WaitUntil([&] { return notifications.notices.size() == 2; }));
    EXPECT_EQ(notifications.notices[1].summary, Text("notifyfailed"));
    EXPECT_FALSE(notifications.notices[1].body.isEmpty());
}

// A title with double quotes, wildcards, a bar and a colon: the dialogue is
// offered it whole (no quoted part it would read as the name), the file is
// saved under it, with its container's extension, and "play now" plays it.
TEST_F(LiveDownloadTest, AQuotedTitleIsSavedWholeAndPlayedNow) {
    const std::string video = "uR2gFqJ0Dpd";
    const std::string title = "Kedi \"alıntı\" *yıldız* ? küçük | boru: iki nokta";
    {
        FavoritesStore store;
        store.Open(exe / "Tarvesk.sys");
        ASSERT_TRUE(store.Active());
        ResultRow row;
        row.VIDEO = video;
        row.BASLIK = codec::T(title);
        row.SOURCE = "YoutubeLive";
        store.Add(row);
    }
    IniFile(exe / "pelorin.Ini").WriteIni("DOWNLOAD", "Folder", saves.Path().string());
    SetWatch("/watch?v=");  // the demo's FLV file, whose container names the extension
    program = StartProgram(exe.Path(), dialogs, launcher, desktop);
    ClickNode(Tree(), Tree()->topLevelItem(1));  // Favoriler
    FavoritesPage& page = Main().Favourites();
    QTreeView* grid = page.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(page.Model()->IndexOfStoreRow(0)).center());
    ASSERT_TRUE(page.Store().HasCurrent());

    // The dialogue's answer is its proposal, as a user who only clicks Save.
    dialogs.whileSaveFileOpen = [&] { dialogs.nextFileName = dialogs.boxes.back().second; };
    dialogs.nextAnswer = true;  // play now
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    QTest::mouseClick(page.findChild<QPushButton*>("cxButton12"), Qt::LeftButton);
    ASSERT_FALSE(dialogs.boxes.empty());
    const std::string proposed = "Kedi 'alıntı' *yıldız* ? küçük | boru: iki nokta.mp4";
    EXPECT_EQ(dialogs.boxes[0].second.toStdString(), (saves / proposed).string());
    const fs::path saved = saves / "Kedi 'alıntı' *yıldız* ? küçük | boru: iki nokta.flv";
    ASSERT_EQ(DownloadEnd(done), QString::fromStdString(saved.string()));
    EXPECT_EQ(ReadFileBytes(saved), DemoFile(video));
    EXPECT_EQ(EntriesIn(saves.Path()), 1);

    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(4)) << "the FLV Player page";
    // The page plays the file once its folder is listed, off the window's thread.
    EXPECT_TRUE(WaitUntil([&] {
        return Main().FlvPlayer().FileName() == codec::Cp1254FromUtf8(saved.string());
    })) << Main().FlvPlayer().FileName();
}

// A favourite of PeerTube and one of the Internet Archive, kept earlier
// with their rows' watch pages: each plays from its source's player and is
// saved by the tool from the watch page it kept.
TEST_F(LiveDownloadTest, FavouritesOfTheKeylessSourcesPlayAndDownloadLater) {
    const std::string video = "uR2gFqJ0Dpd";
    const struct {
        const char* source;
        std::string id, watch, embed;
    } kept[] = {
        {"PeerTube", video, server.Url("/w/" + video), server.Url("/videos/embed/")},
        {"Archive", "pelorin-film-" + video, server.Url("/details/pelorin-film-" + video),
         server.Url("/embed/")},
    };
    {
        FavoritesStore store;
        store.Open(exe / "Tarvesk.sys");
        for (const auto& favourite : kept) {
            ResultRow row;
            row.VIDEO = favourite.id;
            row.BASLIK = std::string(favourite.source) + " kedi";
            row.SOURCE = favourite.source;
            row.IZLE = favourite.watch;
            row.KANAL = "Pelorin Demo";
            store.Add(row);
        }
    }
    // The sites' own pages here; the program's own player is tested with the stream pages.
    IniFile(exe / "pelorin.Ini").WriteIni("PLAYER", "Mode", "page");
    program = StartProgram(exe.Path(), dialogs, launcher, desktop);
    Main().Ch2()->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kept[i].source);
        ClickNode(Tree(), Tree()->topLevelItem(1));  // Favoriler
        FavoritesPage& page = Main().Favourites();
        QTreeView* grid = page.Grid();
        const QRect place = grid->visualRect(page.Model()->IndexOfStoreRow(i));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, place.center());
        ASSERT_TRUE(page.Store().HasCurrent());
        ASSERT_EQ(page.Store().CurrentRow().watch, kept[i].watch);
        DoubleClick(grid->viewport(), place.center());
        EXPECT_TRUE(WaitForAddress(Main().Web2(), kept[i].embed + kept[i].id + "?autoplay=1"))
            << Main().Web2()->LocationURL();

        ClickNode(Tree(), Tree()->topLevelItem(1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, place.center());
        // The demo's file is FLV: it keeps its container's extension.
        const fs::path target = saves / (std::string(kept[i].source) + ".flv");
        dialogs.boxes.clear();
        dialogs.nextFileName =
            QString::fromStdString((saves / (std::string(kept[i].source) + ".mp4")).string());
        dialogs.nextAnswer = false;  // not played now
        QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
        QTest::mouseClick(page.findChild<QPushButton*>("cxButton12"), Qt::LeftButton);
        ASSERT_EQ(DownloadEnd(done), QString::fromStdString(target.string()))
            << (dialogs.boxes.empty() ? "" : dialogs.boxes.back().second.toStdString());
        EXPECT_EQ(ReadFileBytes(target), DemoFile(video));
    }
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

}  // namespace
}  // namespace pelorin::test
