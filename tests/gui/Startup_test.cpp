// Start-up sequence, its failures, and the navigation tree.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "settings/qt/QtText.h"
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
    EXPECT_EQ(window->Session().PlayerPageURL(), maker + "/Pelorin/player.asp");
    EXPECT_EQ(window->Session().AdPageURL(), maker + "/Pelorin/Reklam.asp");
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
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartupTest, MakerServerUnreachableStillOpensTheWindow) {
    WriteSettings(ShippedSettings(RefusedHostPort()));
    Open();

    EXPECT_EQ(window->Session().PlayerPageURL(), "Status:");
    EXPECT_EQ(window->Session().AdPageURL(), "Status:");
    EXPECT_TRUE(WaitUntil([&] { return window->Web6()->ReadyState() == 4; }, 10000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Session().SearchSource(), "Youtube");
    EXPECT_TRUE(dialogs.boxes.empty());

    // The player address carries the failure text; nothing breaks on it.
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
    EXPECT_EQ(window->Session().PlayerPageURL(), "");
    EXPECT_EQ(window->Session().SearchSource(), "");
    EXPECT_EQ(Find<QTreeWidget>("Tree1")->currentItem(), nullptr);

    // Every later action copes with what the skipped steps left unset.
    auto* tree = Find<QTreeWidget>("Tree1");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ClickNode(tree, *it);
    EXPECT_FALSE(window->Update());
    QTest::keyClicks(Find<QLineEdit>("Edit1"), QStringLiteral("kedi"));
    QTest::keyClick(Find<QLineEdit>("Edit1"), Qt::Key_Return);
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cxButton22")), Qt::LeftButton);
    EXPECT_GE(dialogs.Errors().size(), 2) << "the same write error, shown again, and no crash";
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
    const std::string player = window->Session().PlayerPageURL() + "?YER=PLAYER";
    ASSERT_TRUE(WaitForAddress(window->Web2(), home));

    const TreeStep steps[] = {
        {3, 1, "Google", false, false},   {4, 3, "Google", false, false},
        {5, 4, "Google", false, false},   {6, 5, "Google", false, false},
        {2, 1, "Milliyet", false, false}, {6, 5, "Milliyet", false, false},
        {0, 1, "Youtube", true, true},    {3, 1, "Google", false, false},
        {1, 1, "Youtube", true, true},    {1, 1, "Youtube", true, true},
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
