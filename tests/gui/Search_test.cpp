// Search runs from the search box, as a user starts and stops them.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "app/StatusBar.h"
#include "demo/SearchPages.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/IniFile.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

class SearchTest : public MainWindowTest {
  protected:
    void SetUp() override {
        WriteSettings(ShippedSettings(server.HostPort()));
        clock = [this] { return now; };
        Open();
        tester = std::make_unique<QAbstractItemModelTester>(
            window->ListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Types the text and presses Enter; returns once the run has ended.
    void SearchWithEnter(const QString& text) {
        auto* edit = Find<QLineEdit>("Edit1");
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(WaitForSearchEnd(*window));
    }

    // Runs `action` once, when the first row of a run appears.
    void OnFirstRow(std::function<void()> action) {
        QObject::connect(window->ListModel(), &QAbstractItemModel::rowsInserted, window,
                         [action = std::move(action), done = false]() mutable {
                             if (!std::exchange(done, true)) action();
                         });
    }

    QString Status() const { return window->Status1()->Text(); }
    bool Idle() const {
        return !Find<QToolButton>("btnara")->isHidden() &&
               Find<QToolButton>("btndurdur")->isHidden() && !window->Status1()->Animating();
    }
    int PagesAsked() const { return Occurrences(server.Log(), "GET /results?"); }

    DemoServer server;
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    // The demo videos that carry "kedi", and how many of them the first
    // YouTube page shows.
    const int kediCount = DemoMatches("kedi");
    const int firstPageRows = std::min(kediCount, demo::kYoutubePageSize);
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(SearchTest, EnterRunsAYoutubeSearchIntoTheGridInViewOrder) {
    bool runningLookSeen = false;
    QObject::connect(window->ListModel(), &QAbstractItemModel::rowsInserted, window, [&] {
        runningLookSeen |= Find<QToolButton>("btndurdur")->isVisible() &&
                           !Find<QToolButton>("btnara")->isVisible() &&
                           window->Status1()->Animating();
    });
    SearchWithEnter(QStringLiteral("kedi"));

    ResultTable& table = window->Session().Results();
    ASSERT_EQ(table.RowCount(), kediCount);
    ASSERT_EQ(window->ListModel()->rowCount(), kediCount);
    for (int row = 1; row < table.RowCount(); ++row) {
        EXPECT_GE(table.Row(row - 1).HIT, table.Row(row).HIT) << row;
    }
    EXPECT_EQ(window->ListModel()->data(window->ListModel()->index(0, 0)).toString(),
              ToQString(table.Row(0).BASLIK));
    EXPECT_TRUE(runningLookSeen);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Status(), QStringLiteral("Bulunan: %1 - Arama Tamamlandı").arg(kediCount));
    EXPECT_NE(server.Log().find("GET "
                                "/results?search_type=search_videos&search_query=kedi&search_sort=&"
                                "search_category=0&page=1"),
              std::string::npos);

    // The description box follows the focused row, which is the table's current row.
    auto* grid = window->Grid();
    const int focused = grid->currentIndex().row();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(table.CurrentIndex(), focused);
    EXPECT_EQ(Find<QPlainTextEdit>("cxDBMemo1")->toPlainText(),
              ToQString(table.Row(focused).TANIM));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(window->ListModel()->index(5, 0)).center());
    EXPECT_EQ(table.CurrentIndex(), 5);
    EXPECT_EQ(Find<QPlainTextEdit>("cxDBMemo1")->toPlainText(), ToQString(table.Row(5).TANIM));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The row that every action takes is on screen and highlighted: until the
// user picks a row it is the grid's first row, whatever arrives or however
// the rows are sorted; a row the user picked stays the focused one, and in
// view, when rows arrive above it or a sort moves it.
TEST_F(SearchTest, TheFocusedRowIsOnScreenHighlightedAndTheOneActedOn) {
    auto* grid = window->Grid();
    ResultTable& table = window->Session().Results();
    const auto check = [&](int row, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(table.CurrentIndex(), row);
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().row(), row);
        EXPECT_TRUE(grid->viewport()->rect().intersects(
            grid->visualRect(window->ListModel()->index(row, 0))));
        EXPECT_EQ(Find<QPlainTextEdit>("cxDBMemo1")->toPlainText(),
                  ToQString(table.Row(row).TANIM));
    };
    SearchWithEnter(QStringLiteral("kedi"));
    ASSERT_EQ(table.RowCount(), kediCount);
    check(0, "no row picked, after the run");
    auto* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ResultModel::SURE) + 5, 5));
    check(0, "no row picked, sorted by duration");

    // A row picked while the first page's rows are in: the rows of the next
    // pages arrive above and below it.
    grid->scrollToBottom();
    Find<QLineEdit>("Edit1")->clear();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ResultModel::HIT) + 5, 5));
    std::string picked;
    OnFirstRow([&] {
        QTimer::singleShot(0, window, [&] {
            const int last = window->ListModel()->rowCount() - 1;
            grid->scrollToBottom();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(window->ListModel()->index(last, 0)).center());
            picked = table.CurrentRow().BASLIK;
        });
    });
    SearchWithEnter(QStringLiteral("kedi"));
    ASSERT_FALSE(picked.empty());
    ASSERT_GT(table.RowCount(), firstPageRows);
    const auto pickedRow = [&] {
        for (int row = 0; row < table.RowCount(); ++row)
            if (table.Row(row).BASLIK == picked) return row;
        return -1;
    };
    check(pickedRow(), "picked, after the run");
    grid->scrollToTop();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ResultModel::BASLIK) + 5, 5));
    check(pickedRow(), "picked, sorted by title");
}

TEST_F(SearchTest, StopPictureAndEscapeEndTheRunAfterThePageInHand) {
    const std::vector<std::pair<const char*, std::function<void()>>> stops = {
        {"stop picture",
         [this] { QTest::mouseClick(Find<QToolButton>("btndurdur"), Qt::LeftButton); }},
        {"Escape", [this] { QTest::keyClick(Find<QLineEdit>("Edit1"), Qt::Key_Escape); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        const int pagesBefore = PagesAsked();
        Find<QLineEdit>("Edit1")->clear();
        OnFirstRow(stop);
        SearchWithEnter(QStringLiteral("kedi"));

        EXPECT_EQ(window->Session().Results().RowCount(), firstPageRows)
            << "page 1 is parsed to its end";
        EXPECT_EQ(PagesAsked() - pagesBefore, 1);
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Status(), QStringLiteral("Bulunan: %1 - Arama durduruldu").arg(firstPageRows));
    }
}

// The start text shows whole while the first page loads; the end text, in
// either language, says how the run ended, and a language switch words it
// again.
TEST_F(SearchTest, StatusPanelTellsTheRunsStateInTheCurrentLanguage) {
    QString whileRunning, shownWhileRunning;
    OnFirstRow([&] {
        whileRunning = Status();
        shownWhileRunning = window->Status1()->Panel1()->text();
    });
    SearchWithEnter(QStringLiteral("kedi"));
    EXPECT_EQ(whileRunning, QStringLiteral("Arama başlatıldı. Sonuçlar birazdan "
                                           "görüntülenecektir. Durdurmak için butona tekrar "
                                           "tıklayın."));
    EXPECT_EQ(shownWhileRunning, whileRunning) << "not cut";

    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(Status(), QStringLiteral("Found: %1 - Search complete").arg(kediCount));

    Find<QLineEdit>("Edit1")->clear();
    OnFirstRow([this] { QTest::keyClick(Find<QLineEdit>("Edit1"), Qt::Key_Escape); });
    SearchWithEnter(QStringLiteral("kedi"));
    EXPECT_EQ(Status(), QStringLiteral("Found: %1 - Search stopped").arg(firstPageRows));
    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);
    EXPECT_EQ(Status(), QStringLiteral("Bulunan: %1 - Arama durduruldu").arg(firstPageRows));
}

// The live source's second page is refused: the error is shown, and the
// panel says the run ended with it, with the first page's count.
class SearchFailureTest : public MainWindowTest {
  protected:
    void SetUp() override {
        api.Http().Get(
            "/youtube/v3/search", [](const httplib::Request& req, httplib::Response& res) {
                if (req.has_param("pageToken")) {
                    res.status = 500;
                    res.set_content("broken", "text/plain");
                    return;
                }
                res.set_content(R"({"nextPageToken":"p2","items":[{"id":{"videoId":"a1"}},)"
                                R"({"id":{"videoId":"b2"}}]})",
                                "application/json");
            });
        api.Http().Get("/youtube/v3/videos", [](const httplib::Request&, httplib::Response& res) {
            std::string items;
            for (const char* id : {"a1", "b2"}) {
                items += std::string(items.empty() ? "" : ",") + R"({"id":")" + id +
                         R"(","snippet":{"title":"t"},"contentDetails":{"duration":"PT1M"},)"
                         R"("statistics":{"viewCount":"5"}})";
            }
            res.set_content(R"({"items":[)" + items + "]}", "application/json");
        });
        api.Start();
        WriteSettings(ShippedSettings(api.HostPort()));
        Open();
    }
    HttpServer api;
};

TEST_F(SearchFailureTest, PanelTellsTheCountSoFarAfterAnError) {
    const auto live = std::find_if(Sources().begin(), Sources().end(),
                                   [](const Source& s) { return s.kind == SourceKind::Api; });
    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, NodeAt(tree, 1 + static_cast<int>(live - Sources().begin())));
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("kedi"));
    QTest::keyClick(Find<QLineEdit>("Edit1"), Qt::Key_Return);
    ASSERT_TRUE(WaitForSearchEnd(*window));

    EXPECT_EQ(window->Session().Results().RowCount(), 2);
    EXPECT_EQ(dialogs.Errors().size(), 1);
    EXPECT_EQ(window->Status1()->Text(), QStringLiteral("Bulunan: 2 - Arama hata ile bitti"));
}

// Another source's node picked during a run: the run goes on with its own
// source, the status bar says which, and the rows, whose source is not the
// chosen node's, show their source.
TEST_F(SearchTest, AnotherNodeDuringARunLeavesItRunningAndSaysWhichSourceItSearches) {
    const auto index = [](std::string_view name) {
        return 1 + static_cast<int>(std::find_if(Sources().begin(), Sources().end(),
                                                 [&](const Source& s) { return s.name == name; }) -
                                    Sources().begin());
    };
    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, NodeAt(tree, index("Dailymotion")));
    QString during;
    OnFirstRow([&] {
        QTimer::singleShot(0, window, [&] {
            ClickNode(tree, NodeAt(tree, index("Youtube")));
            during = Status();
        });
    });
    SearchWithEnter(QStringLiteral("kedi"));
    EXPECT_TRUE(during.startsWith(QStringLiteral("Aranan kaynak: Dailymotion - ")))
        << during.toStdString();
    ResultTable& table = window->Session().Results();
    ASSERT_EQ(table.RowCount(), std::min(kediCount, 100));
    for (int row = 0; row < table.RowCount(); ++row)
        EXPECT_EQ(table.Row(row).SOURCE, "Dailymotion");
    EXPECT_FALSE(window->Grid()->isColumnHidden(ResultModel::SOURCE));
    EXPECT_EQ(Status(), QStringLiteral("Bulunan: %1 - Arama Tamamlandı").arg(table.RowCount()));

    // Back on the node of the rows' source, they need no source column.
    ClickNode(tree, NodeAt(tree, index("Dailymotion")));
    EXPECT_TRUE(window->Grid()->isColumnHidden(ResultModel::SOURCE));
}

// Truthful endings: a result-page site that cannot be reached is the run's
// error, said in a message; with no YouTube key, all live sources say that
// YouTube is left out while the search runs.
TEST_F(SearchTest, EndingsTellTheTruth) {
    IniFile ini(SettingsPath());
    const std::string refused = RefusedHostPort();
    ini.WriteIni("HOSTS", "Youtube", refused);
    window->Session().SettingsChanged();
    SearchWithEnter(QStringLiteral("kedi"));
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_EQ(dialogs.Errors()[0],
              QStringLiteral("Sonuç sayfalarının sunucusuna ulaşılamadı: %1 (bağlantı reddedildi)")
                  .arg(QString::fromStdString(refused)));
    EXPECT_EQ(Status(), QStringLiteral("Bulunan: 0 - Arama hata ile bitti"));
    EXPECT_TRUE(Idle());

    ini.WriteIni("YOUTUBEAPI", "Key", "");
    auto* tree = Find<QTreeWidget>("Tree1");
    const auto all = std::find_if(Sources().begin(), Sources().end(),
                                  [](const Source& s) { return s.name == "AllLive"; });
    ClickNode(tree, NodeAt(tree, 1 + static_cast<int>(all - Sources().begin())));
    QString during;
    OnFirstRow([&] { during = Status(); });
    Find<QLineEdit>("Edit1")->clear();
    SearchWithEnter(QStringLiteral("kedi"));
    const QString note = QStringLiteral("YouTube (canlı) aranmadı: API anahtarı yok. ");
    EXPECT_TRUE(during.startsWith(note + QStringLiteral("Bulunan: "))) << during.toStdString();
    EXPECT_EQ(Status(), QStringLiteral("Bulunan: %1 - Arama Tamamlandı")
                            .arg(window->Session().Results().RowCount()));
    EXPECT_EQ(dialogs.Errors().size(), 1) << "no key is no error of all live sources";
}

// The search and stop pictures share a place: a click there starts a run
// only when both its press and its release fell on the search picture, and
// not within 400 ms of a run's end.
TEST_F(SearchTest, ClicksOnTheSearchPictureAfterARunStartNoRunUnlessMeantForIt) {
    using std::chrono::milliseconds;
    QToolButton* search = Find<QToolButton>("btnara");
    QToolButton* stop = Find<QToolButton>("btndurdur");
    OnFirstRow([&] { QTest::mousePress(stop, Qt::LeftButton); });
    SearchWithEnter(QStringLiteral("kedi"));
    ASSERT_TRUE(Idle());
    const int pages = PagesAsked();

    now += milliseconds(1000);
    QTest::mouseRelease(search, Qt::LeftButton);
    EXPECT_FALSE(window->Session().Searching()) << "pressed on the stop picture";
    EXPECT_EQ(PagesAsked(), pages);

    SearchWithEnter(QString());  // Enter: a run, whatever the time
    EXPECT_GT(PagesAsked(), pages);
    const int afterEnter = PagesAsked();
    now += milliseconds(399);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_FALSE(window->Session().Searching()) << "too soon after the run's end";
    EXPECT_EQ(PagesAsked(), afterEnter);

    now += milliseconds(1);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_TRUE(WaitForSearchEnd(*window));
    EXPECT_GT(PagesAsked(), afterEnter) << "400 ms after it";
    EXPECT_TRUE(Idle());
}

// As in the program: closing the window quits the event loop. The run in
// progress sees the stop flag and returns before the loop ends.
TEST_F(SearchTest, ClosingTheWindowDuringARunEndsTheProgramCleanly) {
    QObject::connect(window, &TfMain::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    OnFirstRow([this] { window->close(); });
    QTimer::singleShot(0, window, [this] { SearchWithEnter(QStringLiteral("kedi")); });
    QTimer::singleShot(30000, qApp, &QCoreApplication::quit);  // only if it hangs
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();

    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Session().StopRequested());
    EXPECT_EQ(window->Session().Results().RowCount(), firstPageRows);
    EXPECT_EQ(PagesAsked(), 1);
    EXPECT_TRUE(Idle());
}

TEST_F(SearchTest, EmptySearchBoxStartsNothing) {
    const QString before = Status();
    SearchWithEnter(QString());
    EXPECT_EQ(Status(), before);
    EXPECT_EQ(PagesAsked(), 0);
    EXPECT_TRUE(Idle());
}

// A picture of the window after a search, in the test's temporary folder
// (PELORIN_SCREENSHOT_DIR, when set, names a folder to keep it in).
TEST_F(SearchTest, ScreenshotAfterSearch) {
    ASSERT_TRUE(WaitUntil([&] { return window->Web6()->ReadyState() == 4; }, 10000));
    SearchWithEnter(QStringLiteral("kedi"));
    auto* grid = window->Grid();
    grid->setCurrentIndex(window->ListModel()->index(1, 0));
    // The side panel has painted its page: it is no longer of one colour.
    EXPECT_TRUE(WaitUntil([&] {
        const QImage panel = window->Web6()->grab().toImage();
        for (int y = 0; y < panel.height(); y += 3) {
            for (int x = 0; x < panel.width(); x += 3) {
                if (panel.pixel(x, y) != panel.pixel(0, 0)) return true;
            }
        }
        return false;
    }));

    const QString folder = qEnvironmentVariableIsEmpty("PELORIN_SCREENSHOT_DIR")
                               ? QString::fromStdString(exe.Path().string())
                               : qEnvironmentVariable("PELORIN_SCREENSHOT_DIR");
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("window-after-search.png"));
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(762, 600) * shot.devicePixelRatio());
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace pelorin::test
