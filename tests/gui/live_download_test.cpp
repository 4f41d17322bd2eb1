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
#include "library/ProcessSpawn.h"
#include "library/SafeVideoFileName.h"
#include "library/qt/DownloadController.h"
#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "search/ResultTable.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"
#include "tests/core/DemoServer.h"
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
        program = StartProgram(exe.Path(), dialogs, launcher, desktop);
        Panel().SetDownloadClearDelay(300ms);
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
    DialogRecorder dialogs;
    RecordingLauncher launcher;
    FakeDesktop desktop;
    std::unique_ptr<Program> program;
};

// The title proposed as the name, the tool's progress in the panel with its
// cancel button, the demo's file byte for byte, "play now" on the FLV
// Player page with its tree node current, and the panel cleared later.
TEST_F(LiveDownloadTest, ALiveResultIsSavedByTheTool) {
    SetWatch("/watch?slow=100&v=");
    const ResultRow row = StartWithALiveRow();
    ASSERT_FALSE(row.VIDEO.empty());
    // The demo's videos are FLV: the file takes that extension.
    const fs::path target = saves / "canlı video.flv";
    dialogs.nextFileName = QString::fromStdString((saves / "canlı video.mp4").string());
    const QString saved = QString::fromStdString(target.string());
    QSignalSpy done(&Downloads(), &DownloadController::downloadDone);
    Click("cxButton1");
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
                  QStringLiteral("\nVideo FLV olduğu için dosyası FLV uzantısını aldı."
                                 "\n\nŞimdi oynatılsın mı?"));
    EXPECT_FALSE(Panel().DownloadCancel()->isVisible());

    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(4));
    EXPECT_EQ(Tree()->currentItem(), NodeAt(Tree(), static_cast<int>(Sources().size()) + 2));
    EXPECT_EQ(Tree()->currentItem()->text(0), QStringLiteral("FLV Player"));
    EXPECT_TRUE(WaitUntil([&] { return !Main().FlvPlayer().Listing(); }));  // then it plays
    // The page plays the file once its folder is listed, off the window's thread.
    EXPECT_TRUE(WaitUntil([&] {
        return Main().FlvPlayer().FileName() == codec::Cp1254FromUtf8(target.string());
    })) << Main().FlvPlayer().FileName();

    EXPECT_EQ(Panel().DownloadText(), QStringLiteral("Video kaydedildi: ") + saved);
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
    ASSERT_EQ(DownloadEnd(done), dialogs.nextFileName);
    EXPECT_EQ(ReadFileBytes(target), DemoFile(row.VIDEO));
    EXPECT_EQ(EntriesIn(saves.Path()), 1) << "no temporary folder is left";
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

// Cancel in the panel, mid-way: the file being replaced stays as it was and
// nothing of the download is left. A second "İndir" meanwhile only says so.
TEST_F(LiveDownloadTest, CancelMidwayLeavesTheTargetAsItWas) {
    SetWatch("/watch?slow=1000&v=");
    StartWithALiveRow();
    const fs::path target = saves / "kept.mp4";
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

    Click("cxButton1");
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::SaveFile, Kind::Question, Kind::Message}));
    EXPECT_EQ(dialogs.boxes[2].second, Text("onedownload"));
    EXPECT_TRUE(done.isEmpty()) << "the running download goes on";

    EXPECT_EQ(Panel().DownloadCancel()->text(), QStringLiteral("İptal"));
    QTest::mouseClick(Panel().DownloadCancel(), Qt::LeftButton);
    EXPECT_EQ(DownloadEnd(done), QString());
    EXPECT_FALSE(Downloads().ToolBusy());
    EXPECT_EQ(ReadFileBytes(target), "the old video");
    EXPECT_EQ(EntriesIn(saves.Path()), 1) << "no temporary folder is left";
    EXPECT_EQ(Panel().DownloadText(), QStringLiteral("İndirme iptal edildi"));
    EXPECT_FALSE(Panel().DownloadCancel()->isVisible());
    EXPECT_EQ(dialogs.boxes.size(), 3u) << "a cancel the user asked for asks nothing";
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
