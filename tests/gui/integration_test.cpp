// The whole program as its start builds it, in a temporary executable folder
// against the demo server: thumbnails, favourites, playback, links, the FLV
// player's Web4, downloads, languages, and closing during long work.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <utility>

#include "app/LiveChoices.h"
#include "app/Program.h"
#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "demo/SearchPages.h"
#include "library/desktop/ProcessSpawn.h"
#include "library/player/PlayerAddress.h"
#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "search/qt/ThumbnailCapture.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/QtText.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;
using Kind = test::DialogRecorder::Kind;

// Demo searches: a few videos, quickly, and more than one YouTube page holds
// (how many each finds is DemoMatches of it).
const QString kFewResults = QStringLiteral("yavru");
const QString kManyResults = QStringLiteral("kedi");

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFileBytes(exe / "pelorin.Ini", ShippedSettings(server.HostPort()));
    }
    void TearDown() override { program.reset(); }

    void MakeFavouritesFile() { ASSERT_TRUE(MakeFavoritesFile(exe / "Tarvesk.sys")); }

    Program& Start() {
        program = StartProgram(exe.Path(), dialogs,
                               realBrowser ? static_cast<Launcher&>(spawner) : recorder, desktop);
        return *program;
    }

    TfMain& Main() const { return program->fMain(); }

    template <class Widget>
    Widget* Find(const char* name) const {
        return FindWidget<Widget>(&Main(), name);
    }

    // Types the text into the search box and presses Enter; the run has
    // ended when this returns.
    void Search(const QString& text, bool pictures) {
        Main().Ch1()->setChecked(pictures);
        auto* edit = Find<QLineEdit>("Edit1");
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(WaitForSearchEnd(Main()));
    }

    // Waits until every picture asked for has come (or failed).
    bool PicturesDone() {
        ThumbnailCapture& pictures = Main().Session().Pictures();
        return WaitUntil([&] { return pictures.Waiting() == 0 && pictures.Running() == 0; }, 60000);
    }

    // A click on a result row, as a user focuses it.
    void FocusResult(int row) {
        ResultGrid* grid = Main().Grid();
        grid->scrollTo(Main().ListModel()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(Main().ListModel()->index(row, 0)).center());
        ASSERT_EQ(Main().Session().Results().CurrentIndex(), row);
    }

    void Click(const char* button) {
        QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
    }

    int PicturePageLoads() const { return Occurrences(server.Log(), "GET /resim.asp?"); }

    // A search from a live source with pictures: every row its source's, with
    // a picture fetched straight from the larger picture's address
    // (`pictureRequest` in the demo server's log) and kept at 240 x 180, twice
    // the cell (the cell's size for a source that names no larger picture),
    // and no picture page.
    void SearchWithDirectPictures(const std::string& source, const std::string& pictureRequest,
                                  QSize kept = QSize(240, 180)) {
        Search(kFewResults, true);
        ASSERT_TRUE(WaitUntil([&] { return !Main().Session().PicturesPending(); }, 60000));
        const ResultTable& tv = Main().Session().Results();
        ASSERT_GE(tv.RowCount(), 2);
        for (int r = 0; r < tv.RowCount(); ++r) {
            EXPECT_EQ(tv.Row(r).SOURCE, source);
            const QImage picture = DecodeJpeg(tv.Row(r).IMG);
            EXPECT_EQ(picture.size(), kept) << "row " << r;
            EXPECT_GT(Colours(picture), 20) << "row " << r << " looks blank";
        }
        EXPECT_EQ(PicturePageLoads(), 0);
        EXPECT_EQ(Occurrences(server.Log(), pictureRequest), tv.RowCount());
    }

    // The second row kept as a favourite, with its source, picture and views,
    // and played from the favourites the same way as from the results.
    // (The embedded page: [PLAYER] Mode "page".)
    void KeepAndPlayAFavourite(const std::string& embed) {
        Main().Session().Settings().WriteIni("PLAYER", "Mode", "page");
        FocusResult(1);
        const ResultRow chosen = Main().Session().Results().Row(1);
        Click("cxButton4");
        const Favorite& stored = program->fMain().Favourites().Store().Row(0);
        EXPECT_EQ(stored.source, chosen.SOURCE);
        EXPECT_EQ(stored.img, chosen.IMG);
        EXPECT_EQ(stored.views, chosen.HIT);
        auto* tree = Find<QTreeWidget>("Tree1");
        ClickNode(tree, tree->topLevelItem(1));
        QTreeView* cxFav = program->fMain().Favourites().Grid();
        const QModelIndex favourite = program->fMain().Favourites().Model()->IndexOfStoreRow(0);
        DoubleClick(cxFav->viewport(), cxFav->visualRect(favourite).center());
        EXPECT_TRUE(ShowsAddress(Main().Web2(), embed + chosen.VIDEO + "?autoplay=1"));
    }

    // The inner page shows `address`: the embedded player's page, framed. What
    // the site's page does inside its frame is the site's, and under the
    // sanitizers the frame's own load may outlast any wait.
    static bool ShowsAddress(WebView* view, const std::string& address) {
        return WaitUntil([&] { return view->LocationURL() == address; }, 60000);
    }

    // A double-click on the first row plays it in the inner page from `embed`
    // + its id + "?autoplay=1"; the link under the player opens `watch` + id.
    // (The embedded page: [PLAYER] Mode "page".)
    void PlayFromTheEmbedAddress(const std::string& embed, const std::string& watch) {
        Main().Session().Settings().WriteIni("PLAYER", "Mode", "page");
        const std::string id = Main().Session().Results().Row(0).VIDEO;
        Main().Ch2()->setChecked(true);
        ResultGrid* grid = Main().Grid();
        DoubleClick(grid->viewport(), grid->visualRect(Main().ListModel()->index(0, 0)).center());
        EXPECT_TRUE(ShowsAddress(Main().Web2(), embed + id + "?autoplay=1"))
            << Main().Web2()->LocationURL();
        QTest::mouseClick(Find<ClickLabel>("Label4"), Qt::LeftButton);
        ASSERT_FALSE(recorder.Urls().empty());
        EXPECT_EQ(recorder.Urls().back(), watch + id);
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].second.toStdString();
    }

    // The player address of a row, as the browser shows it once loaded.
    std::string PlayerAddressOf(const ResultRow& row) const {
        return PlayerAddress(Main().Session().Texts().PlayerPageURL(), row.VIDEO, row.SOURCE,
                             row.BASLIK);
    }

    // Each group row of the favourites grid with the titles under it.
    QStringList FavouriteGroups() const {
        const FavoritesModel* model = program->fMain().Favourites().Model();
        QStringList groups;
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            QStringList titles;
            for (int r = 0; r < model->rowCount(group); ++r) {
                titles << model->index(r, FavoritesModel::CAPTION, group).data().toString();
            }
            groups << group.data().toString() + QStringLiteral(": ") + titles.join(u", ");
        }
        return groups;
    }

    DemoServer server;
    TempFolder exe;
    DialogRecorder dialogs;
    RecordingLauncher recorder;
    SpawnLauncher spawner{CurrentEnvironment()};
    bool realBrowser = false;  // the desktop's browser started for real, else recorded
    FakeDesktop desktop;
    std::unique_ptr<Program> program;
};

TEST_F(ProgramTest, YoutubeSearchWithPicturesGivesEachRowAJpegThumbnail) {
    MakeFavouritesFile();
    Start();
    Search(kFewResults, true);
    ASSERT_TRUE(PicturesDone());

    const ResultTable& tv = Main().Session().Results();
    ASSERT_GE(tv.RowCount(), 2);
    EXPECT_EQ(PicturePageLoads(), tv.RowCount());
    for (int r = 0; r < tv.RowCount(); ++r) {
        const QImage picture = DecodeJpeg(tv.Row(r).IMG);
        EXPECT_EQ(picture.size(), QSize(120, 90)) << "row " << r;
        EXPECT_GT(Colours(picture), 20) << "row " << r << " looks blank";
        const QVariant shown = Main().ListModel()->data(
            Main().ListModel()->index(r, ResultModel::IMG), ResultModel::ImageBytesRole);
        EXPECT_EQ(shown.toByteArray().toStdString(), tv.Row(r).IMG);
    }
    EXPECT_NE(tv.Row(0).IMG, tv.Row(1).IMG);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ProgramTest, WithoutThePictureOptionNoPicturePageIsLoaded) {
    MakeFavouritesFile();
    Start();
    Search(kFewResults, false);

    ASSERT_GT(Main().Session().Results().RowCount(), 0);
    for (int r = 0; r < Main().Session().Results().RowCount(); ++r) {
        EXPECT_TRUE(Main().Session().Results().Row(r).IMG.empty());
    }
    EXPECT_EQ(PicturePageLoads(), 0);
}

TEST_F(ProgramTest, AddedFavouriteShowsUnderItsSourcePlaysAndSurvivesARestart) {
    MakeFavouritesFile();
    Start();
    Search(kFewResults, true);
    ASSERT_TRUE(PicturesDone());
    FocusResult(1);
    const ResultRow chosen = Main().Session().Results().Row(1);
    ASSERT_FALSE(chosen.IMG.empty());

    Click("cxButton4");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              std::make_pair(Kind::Message, QStringLiteral("Favori Listenize Eklendi")));
    const QString title = ToQString(chosen.BASLIK);
    EXPECT_EQ(FavouriteGroups(), QStringList{QStringLiteral("Kaynak : Youtube: ") + title});

    // The new favourite is current; a double-click on it plays it in Tab2.
    Main().Ch2()->setChecked(true);
    ClickNode(Find<QTreeWidget>("Tree1"), Find<QTreeWidget>("Tree1")->topLevelItem(1));
    ASSERT_EQ(Main().Page1()->currentWidget(), Main().Tab(3));
    QTreeView* cxFav = program->fMain().Favourites().Grid();
    const QModelIndex favourite = program->fMain().Favourites().Model()->IndexOfStoreRow(0);
    DoubleClick(cxFav->viewport(), cxFav->visualRect(favourite).center());
    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(2));
    EXPECT_TRUE(WaitForAddress(Main().Web2(), PlayerAddressOf(chosen)));

    program.reset();
    Start();
    EXPECT_EQ(FavouriteGroups(), QStringList{QStringLiteral("Kaynak : Youtube: ") + title});
    const Favorite& stored = program->fMain().Favourites().Store().Row(0);
    EXPECT_EQ(stored.video, chosen.VIDEO);
    EXPECT_EQ(stored.img, chosen.IMG);
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

// A missing or damaged favourites file: one error box at start-up, and the
// program still searches and plays; adding says the store is not open, and
// the favourites' buttons find no current favourite.
TEST_F(ProgramTest, BrokenFavouritesFileGivesOneErrorAndTheProgramStaysUsable) {
    const std::vector<std::pair<const char*, std::string>> files = {
        {"missing", {}},
        {"not a database",
         std::string("garbage\0\x01\x02 not sqlite", 22) + std::string(4096, 'x')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        fs::remove(exe / "Tarvesk.sys");
        if (!bytes.empty()) WriteFileBytes(exe / "Tarvesk.sys", bytes);
        dialogs.boxes.clear();
        Start();
        ASSERT_EQ(dialogs.Errors().size(), 1);
        EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("Tarvesk.sys")))
            << dialogs.Errors()[0].toStdString();
        EXPECT_TRUE(FavouriteGroups().isEmpty());

        Search(kFewResults, false);
        ASSERT_GT(Main().Session().Results().RowCount(), 0);
        FocusResult(0);
        Click("cxButton4");
        ASSERT_EQ(dialogs.Errors().size(), 2);
        EXPECT_EQ(dialogs.Errors()[1], QStringLiteral("The favourites database is not open."));

        const auto boxes = dialogs.boxes.size();
        QTest::mouseClick(program->fMain().Favourites().findChild<QPushButton*>("cxButton3"),
                          Qt::LeftButton);
        QTest::mouseClick(program->fMain().Favourites().findChild<QPushButton*>("cxButton12"),
                          Qt::LeftButton);
        EXPECT_EQ(dialogs.boxes.size(), boxes);
        EXPECT_FALSE(fs::exists(exe / "Tarvesk.sys") && bytes.empty()) << "never created";
        program.reset();
    }
}

// Ch2 unticked: the mini browser, put at its place; ticked: Tab2 and Web2.
TEST_F(ProgramTest, DoubleClickPlaysInTheMiniBrowserOrInTab2) {
    MakeFavouritesFile();
    Start();
    Search(kFewResults, false);
    ASSERT_GE(Main().Session().Results().RowCount(), 2);
    ResultGrid* grid = Main().Grid();
    const auto doubleClickRow = [&](int row) {
        DoubleClick(grid->viewport(), grid->visualRect(Main().ListModel()->index(row, 0)).center());
    };

    TfBrowser& mini = program->fMain().fBrowser();
    EXPECT_FALSE(mini.isVisible());
    mini.move(5, 5);  // wherever the user left it
    doubleClickRow(0);
    ASSERT_TRUE(mini.isVisible());
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(mini.pos(), MiniBrowserPosition(Main().frameGeometry().top(), screenWidth,
                                              mini.frameGeometry().width()));
    EXPECT_TRUE(WaitForAddress(mini.Web1(), PlayerAddressOf(Main().Session().Results().Row(0))));
    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(1));

    Main().Ch2()->setChecked(true);
    doubleClickRow(1);
    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(2));
    const std::string address = PlayerAddressOf(Main().Session().Results().Row(1));
    EXPECT_NE(address.find("&CAPTION="), std::string::npos);
    EXPECT_TRUE(WaitForAddress(Main().Web2(), address))
        << Main().Web2()->LocationURL() << " " << Main().Web2()->ReadyState() << " " << address;
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ProgramTest, LinkLabelsOpenTheirPagesInTheDefaultBrowser) {
    MakeFavouritesFile();
    realBrowser = true;
    Start();
    // The desktop's browser (a script that records its arguments) is found
    // through xdg-mime and its desktop entry, and started with the address.
    const auto browsed = [&](ClickLabel* link, const std::string& url) {
        std::filesystem::remove(desktop.Record());
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(desktop.Record()); }));
        EXPECT_EQ(ReadFileBytes(desktop.Record()), url + "\n");
    };
    ASSERT_TRUE(WaitUntil([&] { return Main().Web2()->ReadyState() == 4; }));
    browsed(Find<ClickLabel>("Label4"), Main().Web2()->LocationURL());

    TfBrowser& mini = program->fMain().fBrowser();
    mini.show();
    mini.Web1()->Navigate(server.Url("/Pelorin/Help.asp"));
    ASSERT_TRUE(WaitForAddress(mini.Web1(), server.Url("/Pelorin/Help.asp")));
    browsed(mini.Label1(), server.Url("/Pelorin/Help.asp"));

    auto* update = Find<ClickLabel>("lblUpdate");
    update->show();
    browsed(update, server.Url("/Pelorin/pelorinsetup.exe"));
}

TEST_F(ProgramTest, LanguageSwitchChangesLabel4ButNotTheMiniBrowsersLabel) {
    MakeFavouritesFile();
    Start();
    const QString turkish = ToQString(LangDefault("browser"));
    EXPECT_EQ(Find<ClickLabel>("Label4")->text(), turkish);
    EXPECT_EQ(program->fMain().fBrowser().Label1()->text(), turkish);

    Click("cxButton22");
    EXPECT_EQ(Find<ClickLabel>("Label4")->text(),
              QStringLiteral("Click here to open this video in your browser"));
    EXPECT_EQ(program->fMain().fBrowser().Label1()->text(), turkish);
    // The favourites page takes its share of the texts.
    EXPECT_EQ(program->fMain().Favourites().findChild<QPushButton*>("cxButton3")->text(),
              QStringLiteral("Delete"));
    EXPECT_EQ(program->fMain().Favourites().findChild<QPushButton*>("cxButton12")->text(),
              QStringLiteral("Download"));
}

TEST_F(ProgramTest, TheResultPageLoaderTakesItsLimitsFromTheSettingsFile) {
    std::string settings = ShippedSettings(server.HostPort());
    settings.replace(settings.find("TimeLimit=30"), 12, "TimeLimit=7");
    WriteFileBytes(exe / "pelorin.Ini", settings);
    MakeFavouritesFile();
    Start();
    EXPECT_EQ(Main().Session().LoadTimeLimit(), std::chrono::seconds(7));
    EXPECT_EQ(Main().Session().LoaderLimits().sizeLimit, 64u * 1024 * 1024);
    EXPECT_EQ(ReadFileBytes(exe / "pelorin.Ini"), settings) << "nothing written";
}

// The live source from its node: Ch1 offered, rows from the API with their
// pictures fetched straight from their addresses (no picture page), a play
// from the embed address, and the link under the player opening the
// video's own page.
TEST_F(ProgramTest, TheLiveSourceFromItsNode) {
    MakeFavouritesFile();
    Start();
    auto* tree = Find<QTreeWidget>("Tree1");
    EXPECT_EQ(NodeAt(tree, 4)->text(0), QStringLiteral("YouTube (canlı)"));
    ClickNode(tree, NodeAt(tree, 1));
    Main().Ch1()->setVisible(false);
    ClickNode(tree, NodeAt(tree, 4));
    EXPECT_EQ(Main().Session().SearchSource(), "YoutubeLive");
    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(1));
    EXPECT_TRUE(Main().Ch1()->isVisible());

    SearchWithDirectPictures("YoutubeLive", "GET /vi/");
    PlayFromTheEmbedAddress(server.Url("/embed/"), server.Url("/stream/watch?v="));
    KeepAndPlayAFavourite(server.Url("/embed/"));
}

// Dailymotion from its node: its name in every language, Ch1 offered, rows
// with the 213 x 120 pictures filled into 120 x 90, fetched straight from
// their addresses, a play from its embed address with the link under the
// player opening the video's page, and a favourite that plays the same way.
TEST_F(ProgramTest, TheDailymotionSourceFromItsNode) {
    MakeFavouritesFile();
    Start();
    auto* tree = Find<QTreeWidget>("Tree1");
    EXPECT_EQ(NodeAt(tree, 5)->text(0), QStringLiteral("Dailymotion"));
    EXPECT_EQ(NodeAt(tree, 6)->text(0), QStringLiteral("PeerTube"));
    EXPECT_EQ(NodeAt(tree, 7)->text(0), QStringLiteral("Internet Archive"));
    EXPECT_EQ(NodeAt(tree, 8)->text(0), QStringLiteral("Tüm canlı kaynaklar"));
    ClickNode(tree, NodeAt(tree, 2));
    ClickNode(tree, NodeAt(tree, 5));
    EXPECT_EQ(Main().Session().SearchSource(), "Dailymotion");
    EXPECT_TRUE(Main().Ch1()->isVisible());

    SearchWithDirectPictures("Dailymotion", "GET /dm/thumb240/");
    PlayFromTheEmbedAddress(server.Url("/embed/video/"), server.Url("/stream/video/"));
    KeepAndPlayAFavourite(server.Url("/embed/video/"));
}

// PeerTube and the Internet Archive from their nodes, as Dailymotion: Ch1
// offered, their pictures fetched straight from their addresses, a play
// from each one's player, and a favourite that plays the same way. Their
// rows show their channel and day in the grid's own columns.
TEST_F(ProgramTest, TheKeylessSourcesFromTheirNodes) {
    // The archive on the demo server under another name: its player's
    // address starts as the live YouTube source's does on the demo, and the
    // link under the player would not know whose it is.
    const std::string archive = "http://localhost:" + std::to_string(server.Port());
    const struct {
        int node;
        const char* source;
        std::string pictures, embed, watch;
        QSize kept;  // PeerTube names a larger picture (its preview), the Archive none
    } sources[] = {
        {6, "PeerTube", "GET /lazy-static/previews/", server.Url("/videos/embed/"),
         server.Url("/w/"), QSize(240, 180)},
        {7, "Archive", "GET /services/img/", archive + "/embed/", archive + "/details/",
         QSize(120, 90)},
    };
    IniFile(exe / "pelorin.Ini").WriteIni("ARCHIVE", "Host", archive);
    for (const auto& c : sources) {
        SCOPED_TRACE(c.source);
        dialogs.boxes.clear();
        MakeFavouritesFile();
        Start();
        auto* tree = Find<QTreeWidget>("Tree1");
        ClickNode(tree, NodeAt(tree, c.node));
        EXPECT_EQ(Main().Session().SearchSource(), c.source);
        EXPECT_TRUE(Main().Ch1()->isVisible());
        SearchWithDirectPictures(c.source, c.pictures, c.kept);
        ResultGrid* grid = Main().Grid();
        EXPECT_FALSE(grid->isColumnHidden(ResultModel::KANAL));
        EXPECT_FALSE(grid->isColumnHidden(ResultModel::YAYIN));
        EXPECT_FALSE(Main().ListModel()->index(0, ResultModel::KANAL).data().toString().isEmpty());
        EXPECT_TRUE(
            Main()
                .ListModel()
                ->index(0, ResultModel::YAYIN)
                .data()
                .toString()
                .contains(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"))));
        PlayFromTheEmbedAddress(c.embed, c.watch);
        KeepAndPlayAFavourite(c.embed);
        const Favorite& kept = program->fMain().Favourites().Store().Row(0);
        EXPECT_EQ(kept.watch, c.watch + kept.video);
        EXPECT_FALSE(kept.channel.empty());
        Main().close();
        program.reset();
        std::filesystem::remove(exe / "Tarvesk.sys");
    }
}

// The choices of the search page: shown for a live source, sent with the
// search, kept across a restart; a date search orders the grid by date;
// "Daha fazla sonuç" and Ctrl+End on the last row bring the next pages
// with the first search's text.
TEST_F(ProgramTest, LiveChoicesAndMoreResults) {
    MakeFavouritesFile();
    IniFile(exe / "pelorin.Ini").WriteIni("PEERTUBE", "Pages", "1");
    Start();
    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, NodeAt(tree, 3));  // Google: no choices
    EXPECT_FALSE(Main().LiveChoicesStrip()->isVisible());
    ClickNode(tree, NodeAt(tree, 6));
    LiveChoices* choices = Main().LiveChoicesStrip();
    ASSERT_TRUE(choices->isVisible());
    EXPECT_EQ(choices->Sort()->itemText(2), QStringLiteral("Tarih"));
    choices->Sort()->setCurrentIndex(2);      // date
    choices->Duration()->setCurrentIndex(2);  // medium
    const QString text = QStringLiteral("a");
    Search(text, false);
    const ResultTable& tv = Main().Session().Results();
    ASSERT_EQ(tv.RowCount(), 50);
    EXPECT_EQ(Occurrences(server.Log(), "sort=-publishedAt&durationMin=240&durationMax=1200"), 1)
        << server.Log();
    EXPECT_EQ(tv.Order().field, ResultField::YAYIN);
    ASSERT_TRUE(Main().MoreButton()->isVisible());
    EXPECT_EQ(Main().MoreButton()->text(), QStringLiteral("Daha fazla sonuç"));

    Find<QLineEdit>("Edit1")->setText(QStringLiteral("başka"));
    QTest::mouseClick(Main().MoreButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitForSearchEnd(Main()));
    EXPECT_GT(tv.RowCount(), 50);
    EXPECT_EQ(Occurrences(server.Log(), "search=a&start=50&count=50&sort=-publishedAt"), 1);
    const int afterMore = tv.RowCount();
    if (Main().MoreButton()->isVisible()) {
        ResultGrid* grid = Main().Grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_TRUE(WaitForSearchEnd(Main()));
        EXPECT_GT(tv.RowCount(), afterMore) << "Ctrl+End on the last row";
    }

    // Kept across a restart.
    Main().close();
    program.reset();
    Start();
    EXPECT_EQ(Main().LiveChoicesStrip()->Sort()->currentIndex(), 2);
    EXPECT_EQ(Main().LiveChoicesStrip()->Duration()->currentIndex(), 2);
    EXPECT_EQ(Main().LiveChoicesStrip()->Date()->currentIndex(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// All live sources: rows of both in the one grid with their pictures; a
// source that fails leaves the other's rows, and its error comes in one
// box, named by its source, once the search has ended.
TEST_F(ProgramTest, AllLiveSourcesFromTheirNode) {
    MakeFavouritesFile();
    Start();
    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, NodeAt(tree, 8));
    EXPECT_EQ(Main().Session().SearchSource(), "AllLive");
    EXPECT_TRUE(Main().Ch1()->isVisible());
    Search(kFewResults, true);
    ASSERT_TRUE(WaitUntil([&] { return !Main().Session().PicturesPending(); }, 60000));
    const ResultTable& tv = Main().Session().Results();
    int dailymotion = 0;
    for (int r = 0; r < tv.RowCount(); ++r) {
        dailymotion += tv.Row(r).SOURCE == "Dailymotion" ? 1 : 0;
        // Twice the cell where the source names a larger picture, else the cell.
        const bool larger = !tv.Row(r).RESIM2X.empty();
        EXPECT_EQ(DecodeJpeg(tv.Row(r).IMG).size(), larger ? QSize(240, 180) : QSize(120, 90))
            << "row " << r;
    }
    EXPECT_GE(dailymotion, 1);
    EXPECT_EQ(tv.RowCount(), 4 * dailymotion) << "as many of each";
    EXPECT_TRUE(dialogs.boxes.empty());

    IniFile(exe / "pelorin.Ini").WriteIni("YOUTUBEAPI", "Key", "quota");
    Search(kFewResults, false);
    EXPECT_EQ(tv.RowCount(), 3 * dailymotion);
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_EQ(dialogs.Errors()[0],
              QStringLiteral("YoutubeLive: YouTube API'nin günlük kotası doldu."));
    EXPECT_TRUE(Main().Session().StatusText().ends_with(LangDefault("Stop")));
}

// The tree and the FLV player drive one and the same Web4.
TEST_F(ProgramTest, TheTreeAndTheFlvPlayerShareOneWeb4) {
    MakeFavouritesFile();
    Start();
    const auto views = Main().findChildren<WebView*>(QStringLiteral("Web4"));
    ASSERT_EQ(views.size(), 1);
    WebView* web4 = views[0];
    EXPECT_EQ(web4, Main().Web4());
    EXPECT_TRUE(program->fMain().FlvPlayer().isAncestorOf(web4));

    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, tree->topLevelItem(2));  // FLV Player
    ASSERT_EQ(Main().Page1()->currentWidget(), Main().Tab(4));
    EXPECT_TRUE(web4->isVisible());
    EXPECT_GT(web4->width(), 200);
    EXPECT_TRUE(WaitForAddress(web4, Main().Session().Texts().PlayerPageURL() + "?YER=PLAYER"));

    program->fMain().FlvPlayer().File1DblClick();
    EXPECT_TRUE(WaitForAddress(
        web4, QUrl::fromLocalFile(QString::fromStdString((exe / "Tarvesk.htm").string()))
                  .toEncoded()
                  .toStdString()));
}

// "İndir" under the results: the two steps on Web3, the save dialogue, and
// the progress and result in the status bar's downloads panel; the search's
// text stays as the search left it, and a search ending later does not add
// to the download's text.
TEST_F(ProgramTest, DownloadButtonSavesTheFocusedVideo) {
    MakeFavouritesFile();
    Start();
    Search(kFewResults, false);
    FocusResult(0);
    TempFolder saves;
    const QString target = QString::fromStdString((saves / "film.flv").string());
    dialogs.nextFileName = target;

    const QString searchText = Main().Status1()->Text();
    Click("cxButton1");
    ASSERT_TRUE(
        WaitUntil([&] { return Main().Status1()->DownloadText().contains(u"film.flv"); }, 30000))
        << Main().Status1()->DownloadText().toStdString();
    EXPECT_EQ(Main().Status1()->Text(), searchText);
    const QString downloadText = Main().Status1()->DownloadText();
    Search(kFewResults, false);
    EXPECT_EQ(Main().Status1()->DownloadText(), downloadText);
    EXPECT_EQ(Main().Status1()->Text(), searchText);
    EXPECT_EQ(ReadFileBytes(saves / "film.flv"),
              HttpGetBytes(server.Url(LoggedTarget(server.Log(), "/get_video?"))));
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].first, Kind::Message);  // "downmes" first
    EXPECT_TRUE(dialogs.Errors().isEmpty());

    // The user said yes to playing it now: the FLV Player page plays it,
    // and the tree says so.
    EXPECT_EQ(Main().Page1()->currentWidget(), Main().Tab(4));
    ASSERT_NE(Find<QTreeWidget>("Tree1")->currentItem(), nullptr);
    EXPECT_EQ(Find<QTreeWidget>("Tree1")->currentItem()->text(0), QStringLiteral("FLV Player"));
    EXPECT_TRUE(WaitUntil([&] { return !Main().FlvPlayer().Listing(); }));  // then it plays
    LocalPlayer* player = Main().FlvPlayer().Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->File(), target);
    // The page plays the file once its folder is listed, off the window's thread.
    EXPECT_TRUE(WaitUntil([&] {
        return Main().FlvPlayer().FileName() == codec::Cp1254FromUtf8(target.toStdString());
    })) << Main().FlvPlayer().FileName();
    EXPECT_TRUE(player->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return player->Position() > 0; }));
    EXPECT_EQ(player->Message(), QString());
}

// Closing the main window while a search runs, or while thumbnails are being
// captured, ends the event loop soon and cleanly: the waits return, no new
// page is loaded, and the program objects go without a crash.
TEST_F(ProgramTest, ClosingTheWindowDuringLongWorkEndsTheProgram) {
    MakeFavouritesFile();
    ASSERT_GT(DemoMatches(kManyResults.toStdString()), demo::kYoutubePageSize)
        << "a run of more than one page to end early";
    struct Case {
        const char* name;
        bool pictures;
    };
    for (const Case& c : {Case{"during a search run", false}, Case{"during a capture", true}}) {
        SCOPED_TRACE(c.name);
        Start();
        // Closes the window when the run stores its first row, or once the
        // first picture page has been asked for (the capture then waits for it).
        const auto closeOnce = [&] {
            if (!Main().Session().Closing()) Main().close();
        };
        QTimer closer;
        closer.setInterval(5);
        if (c.pictures) {
            QObject::connect(&closer, &QTimer::timeout, &Main(), [&] {
                if (PicturePageLoads() > 0) closeOnce();
            });
            closer.start();
        } else {
            QObject::connect(Main().ListModel(), &QAbstractItemModel::rowsInserted, &Main(),
                             closeOnce);
        }
        QTimer::singleShot(0, &Main(), [&] { Search(kManyResults, c.pictures); });
        QTimer hang;  // only if the loop never ends
        hang.setSingleShot(true);
        bool hung = false;
        QObject::connect(&hang, &QTimer::timeout, qApp, [&] {
            hung = true;
            QCoreApplication::quit();
        });
        hang.start(60000);
        QApplication::exec();
        const bool closedInTime = !hung;

        EXPECT_TRUE(closedInTime);
        EXPECT_FALSE(Main().isVisible());
        EXPECT_FALSE(program->fMain().fBrowser().isVisible());
        if (!c.pictures) {
            EXPECT_LE(Main().Session().Results().RowCount(), demo::kYoutubePageSize)
                << "the run ends after its first page";
        }
        EXPECT_LE(PicturePageLoads(), 4) << "no capture starts after the close (one per view)";
        program.reset();
        EXPECT_TRUE(dialogs.Errors().isEmpty());
    }
}

// While pictures are still coming, every action on the focused row acts on
// that stored row, whole: a favourite gets its identifier and title at once
// and its picture when it arrives (in the file too), a double-click plays
// it, and "İndir" asks for its video.
TEST_F(ProgramTest, ActionsDuringTheCaptureTakeTheFocusedRow) {
    MakeFavouritesFile();
    Start();
    Search(kManyResults, true);  // returns once the rows are listed
    const ResultTable& tv = Main().Session().Results();
    const int last = tv.RowCount() - 1;
    ASSERT_GT(last, demo::kYoutubePageSize);
    FocusResult(last);
    const ResultRow chosen = tv.Row(last);
    ASSERT_TRUE(chosen.IMG.empty()) << "its picture is still to come";
    ASSERT_FALSE(chosen.VIDEO.empty());

    Click("cxButton4");
    const FavoritesStore& store = program->fMain().Favourites().Store();
    ASSERT_EQ(store.RowCount(), 1);
    EXPECT_EQ(store.Row(0).video, chosen.VIDEO);
    EXPECT_EQ(store.Row(0).caption, chosen.BASLIK);

    DoubleClick(Main().Grid()->viewport(),
                Main().Grid()->visualRect(Main().ListModel()->index(last, 0)).center());
    EXPECT_TRUE(WaitForAddress(program->fMain().fBrowser().Web1(), PlayerAddressOf(chosen)));

    TempFolder saves;
    dialogs.nextFileName = QString::fromStdString((saves / "film.flv").string());
    Click("cxButton1");
    ASSERT_TRUE(WaitUntil([&] { return server.Log().find("GET /v/") != std::string::npos; }));
    EXPECT_NE(server.Log().find("GET /v/" + chosen.VIDEO), std::string::npos) << server.Log();

    ASSERT_TRUE(PicturesDone());
    ASSERT_TRUE(WaitUntil([&] { return !Main().Session().Downloads().Pending(); }, 30000));
    const std::string picture = tv.Row(tv.IndexOf(chosen.key)).IMG;
    ASSERT_TRUE(picture.starts_with("\xFF\xD8\xFF"));
    EXPECT_EQ(store.Row(0).img, picture);
    program.reset();
    Start();
    EXPECT_EQ(program->fMain().Favourites().Store().Row(0).img, picture);
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

// A stop ends the run after the page in hand; the rows it listed still get
// their pictures.
TEST_F(ProgramTest, AStopKeepsThePicturesComing) {
    MakeFavouritesFile();
    Start();
    bool stopped = false;
    QObject::connect(Main().ListModel(), &QAbstractItemModel::rowsInserted, &Main(), [&] {
        if (!std::exchange(stopped, true)) Click("btndurdur");
    });
    Search(kManyResults, true);
    const ResultTable& tv = Main().Session().Results();
    ASSERT_GT(tv.RowCount(), 0);
    EXPECT_LE(tv.RowCount(), demo::kYoutubePageSize) << "the run ended after its first page";
    ASSERT_TRUE(PicturesDone());
    for (int r = 0; r < tv.RowCount(); ++r) {
        EXPECT_TRUE(tv.Row(r).IMG.starts_with("\xFF\xD8\xFF")) << r;
    }
    EXPECT_EQ(PicturePageLoads(), tv.RowCount());
}

}  // namespace
}  // namespace pelorin::test
