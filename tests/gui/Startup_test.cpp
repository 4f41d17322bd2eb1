// Start-up sequence, its failures, and the navigation tree.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "search/qt/Web3Guard.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

using StartupTest = MainWindowTest;

void ExpectNoTabVisible(QTabWidget* pages) {
    EXPECT_FALSE(pages->tabBar()->isVisible());
    for (int i = 0; i < pages->count(); ++i) EXPECT_FALSE(pages->isTabVisible(i)) << i;
}

TEST_F(StartupTest, OpensWithTheDemoContent) {
    DemoServer server;
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();

    const std::string maker = "http://" + server.HostPort();
    EXPECT_EQ(window->Session().Texts().PlayerPageURL(), maker + "/Pelorin/player.asp");
    EXPECT_EQ(window->Session().Texts().AdPageURL(), maker + "/Pelorin/Reklam.asp");
    EXPECT_TRUE(WaitForAddress(window->Web2(), maker + "/"));
    EXPECT_TRUE(WaitForAddress(window->Web6(), maker + "/Pelorin/Reklam.asp"));
    EXPECT_TRUE(WaitForAddress(window->Web5(), maker + "/Pelorin/Help.asp"));
    EXPECT_EQ(window->Web4()->ReadyState(), 0) << "Web4 waits for the first click";

    EXPECT_EQ(window->Session().SearchSource(), "Youtube");
    auto* tree = Find<QTreeWidget>("Tree1");
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Youtube"));
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(1));
    EXPECT_TRUE(Find<QCheckBox>("Ch1")->isVisible());
    EXPECT_FALSE(Find<QLabel>("lblUpdate")->isVisible());
    EXPECT_EQ(window->focusWidget(), Find<QLineEdit>("Edit1"));
    ExpectNoTabVisible(window->Page1());
    EXPECT_EQ(window->size(), QSize(762, 600));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->StartupCompleted());
    // "Sil" keeps its 155 px beside the download button as the program shows it.
    auto* sil = Find<QPushButton>("cxButton3");
    EXPECT_EQ(sil->minimumWidth(), 155);
    EXPECT_EQ(sil->maximumWidth(), 155);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartupTest, MakerServerUnreachableStillOpensTheWindow) {
    WriteSettings(ShippedSettings(RefusedHostPort()));
    Open();

    EXPECT_EQ(window->Session().Texts().PlayerPageURL(), "");
    EXPECT_EQ(window->Session().Texts().AdPageURL(), "");
    EXPECT_TRUE(WaitUntil([&] { return window->Web6()->ReadyState() == 4; }, 10000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Session().SearchSource(), "Youtube");
    EXPECT_TRUE(dialogs.boxes.empty());

    // There is no player address; nothing breaks on that.
    ClickNode(Find<QTreeWidget>("Tree1"), Find<QTreeWidget>("Tree1")->topLevelItem(1));
    EXPECT_TRUE(WaitUntil([&] { return window->Web4()->ReadyState() == 4; }, 10000));
}

TEST_F(StartupTest, FailedStepIsShownAndLaterActionsStaySafe) {
    // A settings "file" that is a folder: the first write of a default fails.
    std::filesystem::create_directory(SettingsPath());
    Open();

    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_EQ(dialogs.Errors()[0], QStringLiteral("Unable to write to %1.")
                                       .arg(QString::fromStdString(SettingsPath().string())));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->StartupCompleted());
    EXPECT_EQ(window->Session().Texts().PlayerPageURL(), "");
    EXPECT_EQ(window->Session().SearchSource(), "");
    EXPECT_EQ(Find<QTreeWidget>("Tree1")->currentItem(), nullptr);
    // The controls whose texts the failed load never set show the layout's captions.
    EXPECT_EQ(Find<QCheckBox>("Ch1")->text(), u"Arama yaparken Resimde yükle");
    EXPECT_EQ(Find<QCheckBox>("Ch2")->text(), u"Videoları dahili pencerede yürüt");
    EXPECT_EQ(Find<QPushButton>("cxButton4")->text(), u"Favorilere Ekle");
    EXPECT_EQ(Find<QPushButton>("cxButton1")->text(), u"İndir");

    // Every later action copes with what the skipped steps left unset.
    auto* tree = Find<QTreeWidget>("Tree1");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ClickNode(tree, *it);
    EXPECT_FALSE(window->Update());
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("kedi"));
    QTest::keyClick(Find<QLineEdit>("Edit1"), Qt::Key_Return);
    EXPECT_TRUE(WaitForSearchEnd(*window));
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cxButton22")), Qt::LeftButton);
    EXPECT_GE(dialogs.Errors().size(), 2) << "the same write error, shown again, and no crash";
}

// A maker's server that takes the connections for the two remote texts and
// does not answer them until the test says so; its other pages are missing.
class SilentMaker {
  public:
    explicit SilentMaker(const DemoServer& demo) {
        server_.Http().Get(
            R"(/Pelorin/(Goster|Reklam)\.txt)",
            [this, &demo](const httplib::Request& request, httplib::Response& response) {
                while (!answer_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                response.set_content(request.path == "/Pelorin/Goster.txt"
                                         ? demo.Url("/Pelorin/player.asp")
                                         : demo.Url("/Pelorin/Reklam.asp"),
                                     "text/plain");
            });
        // One request a connection: the browser's idle connections must not
        // take the threads that the other pages need.
        server_.Http().set_keep_alive_max_count(1);
        server_.Start();
    }
    ~SilentMaker() { Answer(); }  // before the server waits for its handlers

    std::string HostPort() const { return server_.HostPort(); }
    void Answer() { answer_ = true; }

  private:
    std::atomic<bool> answer_{false};
    HttpServer server_;
};

// The window opens and is usable at once; the side panel, the player page of
// a tree click and a play follow the remote texts when they come.
TEST_F(StartupTest, SilentMakerServerDoesNotHoldTheWindow) {
    DemoServer demo;
    SilentMaker maker(demo);
    WriteSettings(ShippedSettings(maker.HostPort()));
    Open(false);

    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Session().Texts().Pending());
    auto* edit = Find<QLineEdit>("Edit1");
    QTest::keyClicks(edit, QStringLiteral("kedi"));
    EXPECT_EQ(edit->text(), u"kedi");
    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, NodeAt(tree, 3));
    EXPECT_EQ(window->Session().SearchSource(), "Google");
    ClickNode(tree, NodeAt(tree, 10));  // FLV Player
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(4));
    window->Ch2()->setChecked(true);
    window->cxlistCellDblClick();
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(4)) << "the play waits";
    EXPECT_EQ(window->Web6()->ReadyState(), 0) << "the side panel waits";

    maker.Answer();
    const std::string player = demo.Url("/Pelorin/player.asp");
    EXPECT_TRUE(WaitForAddress(window->Web6(), demo.Url("/Pelorin/Reklam.asp")));
    EXPECT_TRUE(WaitForAddress(window->Web4(), player + "?YER=PLAYER"));
    EXPECT_TRUE(WaitForAddress(window->Web2(), player + "?ID=&SOURCE=&CAPTION="));
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(2));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Closing the window while the maker's server holds the remote texts ends
// the program without waiting for that server.
TEST_F(StartupTest, ClosingWhileTheRemoteTextsLoadEndsAtOnce) {
    DemoServer demo;
    SilentMaker maker(demo);
    WriteSettings(ShippedSettings(maker.HostPort()));
    Open(false);
    ASSERT_TRUE(window->Session().Texts().Pending());
    window->close();
    window = nullptr;
    program.reset();  // abandons the fetch; a wait for the server would hang here
    EXPECT_TRUE(dialogs.boxes.empty());
}

// One click after another, so that "unchanged" means the source before.
struct TreeStep {
    int node;            // in tree order
    int tab;             // page shown, 1..5
    const char* source;  // SearchSource afterwards
    bool ch1;            // Ch1 offered on the search page
    bool web4OnBos;      // Web4 ends on Bos.htm, else on the player page
};

TEST_F(StartupTest, TreeClicksFollowThePictureNumbers) {
    DemoServer server;
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    auto* tree = Find<QTreeWidget>("Tree1");
    auto* ch1 = Find<QCheckBox>("Ch1");
    const std::string home = "http://" + server.HostPort() + "/";
    const std::string bos = "file://" + (exe / "Bos.htm").string();
    const std::string player = window->Session().Texts().PlayerPageURL() + "?YER=PLAYER";
    ASSERT_TRUE(WaitForAddress(window->Web2(), home));

    const TreeStep steps[] = {
        {3, 1, "Google", false, false},     {9, 3, "Google", false, false},
        {10, 4, "Google", false, false},    {11, 5, "Google", false, false},
        {2, 1, "Milliyet", false, false},   {11, 5, "Milliyet", false, false},
        {4, 1, "YoutubeLive", true, false}, {10, 4, "YoutubeLive", true, false},
        {5, 1, "Dailymotion", true, false}, {6, 1, "PeerTube", true, false},
        {7, 1, "Archive", true, false},     {8, 1, "AllLive", true, false},
        {3, 1, "Google", false, false},     {8, 1, "AllLive", true, false},
        {0, 1, "Youtube", true, true},      {3, 1, "Google", false, false},
        {1, 1, "Youtube", true, true},      {1, 1, "Youtube", true, true},
    };
    for (const TreeStep& step : steps) {
        SCOPED_TRACE("node " + std::to_string(step.node));
        const std::string web2Before = window->Web2()->LocationURL();
        QTreeWidgetItemIterator it(tree);
        for (int i = 0; i < step.node; ++i) ++it;
        ClickNode(tree, *it);
        EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(step.tab));
        EXPECT_EQ(window->Session().SearchSource(), step.source);
        EXPECT_EQ(ch1->isVisibleTo(window->Tab(1)), step.ch1);
        EXPECT_TRUE(WaitForAddress(window->Web4(), step.web4OnBos ? bos : player))
            << window->Web4()->LocationURL();
        // Only the YouTube nodes clear the inner player.
        if (step.web4OnBos) {
            EXPECT_TRUE(WaitForAddress(window->Web2(), bos));
        } else {
            EXPECT_EQ(window->Web2()->LocationURL(), web2Before);
        }
        ExpectNoTabVisible(window->Page1());
    }
    EXPECT_EQ(window->Web2()->LocationURL(), bos);
}

}  // namespace
}  // namespace pelorin::test

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;

// A maker's server in hostile hands: its remote texts name a script and a
// local file, its home page tries to leave for a local file, and it takes
// the version text's connection and never answers. The picture pages of a
// search are plain pages.
class HostileMaker {
  public:
    explicit HostileMaker(const fs::path& secret) {
        auto& http = server_.Http();
        http.Get("/Pelorin/Goster.txt", [](const auto&, auto& res) {
            res.set_content("javascript:document.title='ran'//\r\nhttp://127.0.0.1/", "text/plain");
        });
        http.Get("/Pelorin/Reklam.txt", [secret](const auto&, auto& res) {
            res.set_content("file://" + secret.string(), "text/plain");
        });
        http.Get("/", [](const auto&, auto& res) {
            res.set_content(
                "<html><script>location.href = 'file:///etc/hostname';"
                " setTimeout(() => location.href = '/after', 300);</script></html>",
                "text/html");
        });
        http.Get("/after", [](const auto&, auto& res) { res.set_content("after", "text/html"); });
        http.Get("/resim.asp", [](const auto&, auto& res) {
            res.set_content("<html><body style='margin:0;background:#c00'></body></html>",
                            "text/html");
        });
        http.Get("/Pelorin/Version.txt", [this](const auto&, auto& res) {
            while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("9.9", "text/plain");
        });
        http.set_keep_alive_max_count(1);
        server_.Start();
    }
    ~HostileMaker() { release_ = true; }  // before the server waits for its handlers

    std::string HostPort() const { return server_.HostPort(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }

  private:
    std::atomic<bool> release_{false};
    HttpServer server_;
};

TEST_F(StartupTest, HostileMakerServer) {
    DemoServer demo;
    WriteFileBytes(exe / "secret.txt", "secret");
    HostileMaker maker(exe / "secret.txt");
    std::string settings = ShippedSettings(demo.HostPort());
    settings.replace(settings.find("Maker=" + demo.HostPort()), 6 + demo.HostPort().size(),
                     "Maker=" + maker.HostPort());
    settings.replace(settings.find("TimeLimit=30"), 12, "TimeLimit=3");
    WriteSettings(settings);
    Open();

    // Neither remote text is a web address: no player page, no side panel.
    EXPECT_EQ(window->Session().Texts().PlayerPageURL(), "");
    EXPECT_EQ(window->Session().Texts().AdPageURL(), "");
    EXPECT_TRUE(WaitForAddress(window->Web2(), maker.Url("/after")));
    EXPECT_NE(window->Web6()->url().scheme(), u"file");
    auto* tree = Find<QTreeWidget>("Tree1");
    ClickNode(tree, NodeAt(tree, 3));  // the player page, from the remote text, in Web4
    EXPECT_EQ(window->Web4()->ReadyState(), 4);
    EXPECT_TRUE(window->Web4()->url().isEmpty());
    ClickNode(tree, NodeAt(tree, 1));

    // The version text never comes: the check ends within the load time
    // limit. A search with pictures, started while it waits, gets them all.
    bool searched = false;
    QTimer::singleShot(0, window, [&] {
        EXPECT_EQ(window->Session().Web3Lock().CurrentHolder(), Web3Guard::Holder::None);
        window->Ch1()->setChecked(true);
        QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("yavru"));
        QTest::keyClick(Find<QLineEdit>("Edit1"), Qt::Key_Return);
        searched = true;
    });
    EXPECT_FALSE(window->Update());
    ASSERT_TRUE(searched);
    EXPECT_FALSE(Find<QLabel>("lblUpdate")->isVisible());
    ASSERT_TRUE(WaitForSearchEnd(*window));
    ASSERT_TRUE(WaitUntil([&] { return !window->Session().PicturesPending(); }, 60000));
    const ResultTable& rows = window->Session().Results();
    ASSERT_EQ(rows.RowCount(), DemoMatches("yavru"));
    for (int row = 0; row < rows.RowCount(); ++row) {
        EXPECT_TRUE(rows.Row(row).IMG.starts_with("\xFF\xD8\xFF")) << row;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace pelorin::test
