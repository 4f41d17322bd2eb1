// The settings page as a user works it, and what the window remembers
// between runs: each change reaches the settings file at once and the next
// action uses it, without a restart.
#include "app/SettingsPage.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/StatusBar.h"
#include "library/qt/FlvPlayerPage.h"
#include "search/Sources.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/SettingsTable.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/QtText.h"
#include "tests/core/BadServer.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

class SettingsPageTest : public MainWindowTest {
  protected:
    std::string Stored(const char* section, const char* key) const {
        return IniFile(SettingsPath()).Lookup(section, key);
    }
    QTreeWidgetItem* LastNode() const {
        auto* tree = Find<QTreeWidget>("Tree1");
        QTreeWidgetItem* last = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) last = *it;
        return last;
    }
    void OpenSettings() { ClickNode(Find<QTreeWidget>("Tree1"), LastNode()); }
    // Types into a field as a user does and leaves it with Enter.
    void Enter(const char* field, const QString& text) {
        auto* edit = Find<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    void SearchFor(int node, const QString& text) {
        ClickNode(Find<QTreeWidget>("Tree1"), NodeAt(Find<QTreeWidget>("Tree1"), node));
        auto* edit = Find<QLineEdit>("Edit1");
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(WaitForSearchEnd(*window));
    }
    void Restart() {
        window->close();
        window = nullptr;
        program.reset();
        Open();
    }

    DemoServer server;
};

TEST_F(SettingsPageTest, EachControlWritesTheFileAndTakesEffectAtOnce) {
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    OpenSettings();
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(6));
    EXPECT_EQ(LastNode()->text(0), QStringLiteral("Ayarlar"));

    // Spin boxes: written as they change.
    Find<QSpinBox>("setNumber_YOUTUBEAPI_Pages")->setValue(5);
    Find<QSpinBox>("setNumber_DAILYMOTION_Pages")->setValue(7);
    Find<QSpinBox>("setNumber_PEERTUBE_Pages")->setValue(4);
    Find<QSpinBox>("setNumber_ARCHIVE_Pages")->setValue(10);
    Find<QSpinBox>("setNumber_LOADER_TimeLimit")->setValue(12);
    Find<QSpinBox>("setNumber_LOADER_SizeLimit")->setValue(3);
    EXPECT_EQ(Stored("YOUTUBEAPI", "Pages"), "5");
    EXPECT_EQ(Stored("DAILYMOTION", "Pages"), "7");
    EXPECT_EQ(Stored("PEERTUBE", "Pages"), "4");
    EXPECT_EQ(Stored("ARCHIVE", "Pages"), "10");
    EXPECT_EQ(Stored("LOADER", "TimeLimit"), "12");
    EXPECT_EQ(Stored("LOADER", "SizeLimit"), "3");
    EXPECT_EQ(window->Session().LoaderLimits().timeLimit, std::chrono::seconds(12));

    // A host moved to a second server: the next search goes there.
    DemoServer other;
    Enter("setAddress_HOSTS_Youtube", QString::fromStdString(other.HostPort()));
    EXPECT_EQ(Stored("HOSTS", "Youtube"), other.HostPort());
    SearchFor(1, QStringLiteral("kedi"));
    EXPECT_GT(Occurrences(other.Log(), "GET /results?"), 0);
    EXPECT_EQ(Occurrences(server.Log(), "GET /results?"), 0);
    EXPECT_GT(window->Session().Results().RowCount(), 0);

    // Refused addresses: red with the reason, and the file keeps its value.
    OpenSettings();
    const struct {
        const char* field;
        const char* value;
        const char* section;
        const char* key;
    } refused[] = {
        {"setAddress_HOSTS_Maker", "http://x/y", "HOSTS", "Maker"},
        {"setAddress_YOUTUBEAPI_Host", "http://www.googleapis.com", "YOUTUBEAPI", "Host"},
        {"setAddress_DAILYMOTION_Embed", "javascript:alert(1)", "DAILYMOTION", "Embed"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.field);
        const std::string before = Stored(r.section, r.key);
        Enter(r.field, QString::fromLatin1(r.value));
        const std::string problem = std::string("setProblem") + (r.field + 10);
        auto* label = Find<QLabel>(problem.c_str());
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Reddedildi")))
            << label->text().toStdString();
        EXPECT_EQ(Stored(r.section, r.key), before);
    }

    // Default puts the service's own address back.
    Click("setDefault_YOUTUBEAPI_Host");
    EXPECT_EQ(Stored("YOUTUBEAPI", "Host"), "https://www.googleapis.com");
    EXPECT_FALSE(Find<QLabel>("setProblem_YOUTUBEAPI_Host")->isVisible());
    Click("setDefault_HOSTS_Youtube");
    EXPECT_EQ(Stored("HOSTS", "Youtube"), "127.0.0.1:8461");

    // The downloads' folder: a folder that is not there is refused.
    Enter("setFolder", QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(Find<QLabel>("setFolderProblem")->isVisible());
    EXPECT_EQ(Stored("DOWNLOAD", "Folder"), "");
    const TempFolder downloads;
    Enter("setFolder", QString::fromStdString(downloads.Path().string()));
    EXPECT_EQ(Stored("DOWNLOAD", "Folder"), downloads.Path().string());
    Click("setFolderDefault");
    EXPECT_EQ(Stored("DOWNLOAD", "Folder"), "");

    // The key: written as typed, and the file is then its owner's only.
    Enter("setApiKey", QStringLiteral("my-key"));
    EXPECT_EQ(Stored("YOUTUBEAPI", "Key"), "my-key");
    struct stat st {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The demo buttons: every address at the demo server, then the live
    // sources back on their real services; the user's key stays.
    Click("setAllDemo");
    for (const char* key : {"Maker", "Youtube", "Google", "Milliyet"}) {
        EXPECT_EQ(Stored("HOSTS", key), "127.0.0.1:8461") << key;
    }
    EXPECT_EQ(Stored("YOUTUBEAPI", "Host"), "http://127.0.0.1:8461");
    EXPECT_EQ(Stored("DAILYMOTION", "Embed"), "http://127.0.0.1:8461/embed/video/");
    EXPECT_EQ(Find<QLineEdit>("setAddress_YOUTUBEAPI_Host")->text(),
              QStringLiteral("http://127.0.0.1:8461"));
    Click("setRealServices");
    EXPECT_EQ(Stored("YOUTUBEAPI", "Host"), "https://www.googleapis.com");
    EXPECT_EQ(Stored("YOUTUBEAPI", "Embed"), "https://www.youtube-nocookie.com/embed/");
    EXPECT_EQ(Stored("DAILYMOTION", "Host"), "https://api.dailymotion.com");
    EXPECT_EQ(Stored("HOSTS", "Maker"), "127.0.0.1:8461");
    EXPECT_EQ(Stored("YOUTUBEAPI", "Key"), "my-key");
    EXPECT_TRUE(dialogs.Errors().isEmpty()) << dialogs.Errors().join('\n').toStdString();
}

TEST_F(SettingsPageTest, TryAsksTheServiceOnceWithTheKeyAsTyped) {
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    OpenSettings();
    auto* result = Find<QLabel>("setKeyResult");
    const struct {
        const char* key;
        const char* says;
    } cases[] = {
        {"demo", "Anahtar çalışıyor."},
        {"quota", "YouTube API'nin günlük kotası doldu."},
        {"wrong-key", "YouTube API anahtarı geçersiz."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto* edit = Find<QLineEdit>("setApiKey");
        edit->setText(QString::fromLatin1(c.key));  // typed, not yet left
        const int asked = Occurrences(server.Log(), "GET /youtube/v3/search?");
        Click("setTryKey");  // the answer is said when it comes
        ASSERT_TRUE(WaitUntil([&] { return Find<QPushButton>("setTryKey")->isEnabled(); }));
        EXPECT_EQ(result->text(), QString::fromUtf8(c.says));
        EXPECT_FALSE(result->text().contains(QLatin1String(c.key)));
        EXPECT_EQ(Occurrences(server.Log(), "GET /youtube/v3/search?"), asked + 1);
        EXPECT_TRUE(Find<QPushButton>("setTryKey")->isEnabled());
    }
    EXPECT_NE(server.Log().find("maxResults=1&"), std::string::npos);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The result under the key is the typed key's, in the interface's language,
// as tall as its own text; the focus stays where the user put it.
TEST_F(SettingsPageTest, TheKeysResultBelongsToTheTypedKeyAndFollowsTheLanguage) {
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    OpenSettings();
    auto* result = Find<QLabel>("setKeyResult");
    auto* edit = Find<QLineEdit>("setApiKey");
    auto* tryKey = Find<QPushButton>("setTryKey");
    edit->setText(QStringLiteral("wrong-key"));
    tryKey->setFocus();
    QTest::keyClick(tryKey, Qt::Key_Space);  // "Dene" from the keyboard
    // The answer comes by the window's event loop.
    const auto tried = [&] { return WaitUntil([&] { return tryKey->isEnabled(); }); };
    ASSERT_TRUE(tried());
    EXPECT_EQ(result->text(), QStringLiteral("YouTube API anahtarı geçersiz."));
    EXPECT_EQ(QApplication::focusWidget(), tryKey) << "the focus stays on the button";

    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);  // English
    EXPECT_EQ(result->text(), QStringLiteral("The YouTube API key is not valid."));
    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);  // Turkish
    EXPECT_EQ(result->text(), QStringLiteral("YouTube API anahtarı geçersiz."));

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backspace);  // another key
    EXPECT_FALSE(result->isVisible());

    // A long text (no key: the settings file's path), then a short one.
    edit->clear();
    Click("setTryKey");
    ASSERT_TRUE(tried());
    ASSERT_TRUE(result->isVisible());
    const int longHeight = result->height();
    EXPECT_GT(longHeight, 2 * result->fontMetrics().height()) << result->text().toStdString();
    edit->setText(QStringLiteral("demo"));
    Click("setTryKey");
    ASSERT_TRUE(tried());
    EXPECT_EQ(result->text(), QStringLiteral("Anahtar çalışıyor."));
    EXPECT_TRUE(WaitUntil([&] { return result->height() < 2 * result->fontMetrics().height(); }))
        << result->height();

    // Another page and back: the result was of the earlier visit.
    ClickNode(Find<QTreeWidget>("Tree1"), NodeAt(Find<QTreeWidget>("Tree1"), 1));
    OpenSettings();
    EXPECT_FALSE(result->isVisible());
}

// "Anahtarı gir" over the grid shows the key's field, wherever the page was
// scrolled to.
TEST_F(SettingsPageTest, EnterAKeyScrollsTheKeyFieldIntoView) {
    std::string settings = ShippedSettings(server.HostPort());
    settings.replace(settings.find("Key=demo"), 8, "Key=");
    WriteSettings(settings);
    Open();
    window->resize(window->width(), 420);
    OpenSettings();
    auto* scroll = window->findChild<SettingsPage*>()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto* key = Find<QLineEdit>("setApiKey");
    ASSERT_TRUE(WaitUntil([&] { return key->visibleRegion().isEmpty(); }));

    ClickNode(Find<QTreeWidget>("Tree1"), NodeAt(Find<QTreeWidget>("Tree1"), 4));  // the live node
    ASSERT_TRUE(window->KeyBar()->isVisible());
    Click("KeyBarButton");
    EXPECT_TRUE(WaitUntil([&] {
        return QApplication::focusWidget() == key &&
               key->visibleRegion().boundingRect().size() == key->size();
    }));
}

// A service that never answers: the window goes on while the key is tried,
// and closing it ends the try at once.
TEST_F(SettingsPageTest, TryingKeepsTheWindowGoingAndEndsWithIt) {
    BadServer silent("", BadServer::Fault::HeadersThenNothing);
    WriteSettings(ShippedSettings(server.HostPort()));
    IniFile(SettingsPath()).WriteIni("YOUTUBEAPI", "Host", "http://" + silent.HostPort());
    Open();
    OpenSettings();
    bool sawWaiting = false;
    QTimer::singleShot(0, window, [&] {  // the try is under way
        sawWaiting = !Find<QPushButton>("setTryKey")->isEnabled() &&
                     Find<QLabel>("setKeyResult")->text() == QStringLiteral("Deneniyor...");
        window->close();
    });
    Click("setTryKey");  // returns at once: the try goes on in the event loop
    ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(sawWaiting);
    EXPECT_NE(Find<QLabel>("setKeyResult")->text(), QStringLiteral("Anahtar çalışıyor."));
}

// Every number of the settings' table has its field, with the row's range,
// in its source's group or the table's; a stored value out of range shows as
// a search reads it.
TEST_F(SettingsPageTest, TheNumberFieldsComeFromTheTableAndReadAsSearchesDo) {
    WriteSettings(ShippedSettings(server.HostPort()));
    IniFile(SettingsPath()).WriteIni("LOADER", "TimeLimit", "100000");
    IniFile(SettingsPath()).WriteIni("DAILYMOTION", "Pages", "0");
    Open();
    OpenSettings();
    for (const Setting& row : SettingsTable()) {
        // A row without a caption is no field of the page.
        if (row.rule != SettingRule::Number || row.label.empty()) continue;
        const std::string name =
            "setNumber_" + std::string(row.section) + "_" + std::string(row.key);
        SCOPED_TRACE(name);
        auto* box = Find<QSpinBox>(name.c_str());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), row.range.low);
        EXPECT_EQ(box->maximum(), row.range.high);
        EXPECT_EQ(box->value(), PeekNumber(IniFile(SettingsPath()), row));
    }
    EXPECT_EQ(
        Find<QSpinBox>("setNumber_LOADER_TimeLimit")->value(),
        std::chrono::duration_cast<std::chrono::seconds>(window->Session().LoaderLimits().timeLimit)
            .count());
    EXPECT_EQ(Find<QSpinBox>("setNumber_DAILYMOTION_Pages")->value(), 2);
    // The live sources' groups are named as the tree names them.
    EXPECT_EQ(Find<QGroupBox>("setGroup_YoutubeLive")->title(), QStringLiteral("YouTube (canlı)"));
    EXPECT_NE(Find<QGroupBox>("setGroup_Dailymotion")
                  ->findChild<QSpinBox*>(QStringLiteral("setNumber_DAILYMOTION_Pages")),
              nullptr);
    EXPECT_EQ(Find<QGroupBox>("setGroup_PeerTube")->title(), QStringLiteral("PeerTube"));
    EXPECT_EQ(Find<QGroupBox>("setGroup_Archive")->title(), QStringLiteral("Internet Archive"));
    EXPECT_NE(Find<QGroupBox>("setGroup_Archive")
                  ->findChild<QSpinBox*>(QStringLiteral("setNumber_ARCHIVE_Pages")),
              nullptr);
}

TEST_F(SettingsPageTest, TheKeyIsMaskedUnlessShownAndTheHelpLinkOpensTheKeyPage) {
    std::string settings = ShippedSettings(server.HostPort());
    settings.replace(settings.find("Key=demo"), 8, "Key=s3cr3t-key");
    WriteSettings(settings);
    Open();
    OpenSettings();
    auto* key = Find<QLineEdit>("setApiKey");
    auto* show = Find<QCheckBox>("setShowKey");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(key->displayText().contains(QStringLiteral("s3cr3t")));
    show->click();
    EXPECT_EQ(key->displayText(), QStringLiteral("s3cr3t-key"));
    show->click();
    EXPECT_FALSE(key->displayText().contains(QStringLiteral("s3cr3t")));

    auto* help = Find<ClickLabel>("setKeyHelp");
    EXPECT_TRUE(help->toolTip().contains(QStringLiteral("YouTube Data API v3")));
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_EQ(launcher.Urls().size(), 1u);
    EXPECT_EQ(launcher.Urls()[0], SettingsPage::kKeyPage);
}

TEST_F(SettingsPageTest, FollowsTheLanguageButtons) {
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    OpenSettings();
    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(LastNode()->text(0), QStringLiteral("Settings"));
    EXPECT_EQ(Find<QPushButton>("setTryKey")->text(), QStringLiteral("Try"));
    EXPECT_EQ(Find<QPushButton>("setAllDemo")->text(),
              QStringLiteral("Point every address at the demo server"));
    // An address is named by its source as the tree names it and by what it is.
    EXPECT_EQ(Find<QLabel>("setCaption_YOUTUBEAPI_Host")->text(),
              QStringLiteral("YouTube (live): API address"));
    EXPECT_EQ(Find<QLabel>("setCaption_HOSTS_Maker")->text(),
              QStringLiteral("Pelorin's server: site"));
    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);
    EXPECT_EQ(Find<QPushButton>("setTryKey")->text(), QStringLiteral("Dene"));
    EXPECT_EQ(Find<QPushButton>("setRealServices")->text(), QStringLiteral("Gerçek servisler"));
    EXPECT_EQ(Find<QLabel>("setCaption_DAILYMOTION_Watch")->text(),
              QStringLiteral("Dailymotion: video sayfası"));
    EXPECT_EQ(Find<QLabel>("setCaption_DAILYMOTION_Watch")->toolTip(),
              QStringLiteral("[DAILYMOTION] Watch"));
}

// No key: the live source's node says so over the grid, and its button leads
// to the key's field; a search says where the settings file is.
TEST_F(SettingsPageTest, WithoutAKeyTheLiveNodeOffersTheKeyField) {
    std::string settings = ShippedSettings(server.HostPort());
    settings.replace(settings.find("Key=demo"), 8, "Key=");
    WriteSettings(settings);
    Open();
    EXPECT_FALSE(window->KeyBar()->isVisibleTo(window->Tab(1)));
    SearchFor(4, QStringLiteral("kedi"));  // the live node
    EXPECT_TRUE(window->KeyBar()->isVisible());
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QString::fromStdString(SettingsPath().string())))
        << dialogs.Errors()[0].toStdString();

    Click("KeyBarButton");
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(6));
    EXPECT_EQ(LastNode(), Find<QTreeWidget>("Tree1")->currentItem());
    EXPECT_TRUE(
        WaitUntil([&] { return QApplication::focusWidget() == Find<QLineEdit>("setApiKey"); }));
    Enter("setApiKey", QStringLiteral("demo"));
    ClickNode(Find<QTreeWidget>("Tree1"), NodeAt(Find<QTreeWidget>("Tree1"), 4));
    EXPECT_FALSE(window->KeyBar()->isVisible());
}

TEST_F(SettingsPageTest, AUtf8SettingsFileGivesTurkishCaptions) {
    const std::string shipped = ShippedSettings(server.HostPort());
    WriteSettings(codec::Utf8FromCp1254(shipped));
    Open();
    const int help = static_cast<int>(Sources().size()) + 3;  // after the sources and two pages
    EXPECT_EQ(NodeAt(Find<QTreeWidget>("Tree1"), help)->text(0), QStringLiteral("Yardım"));
    EXPECT_EQ(window->Ch2()->text(), QStringLiteral("Videoları dahili pencerede yürüt"));
    EXPECT_EQ(Find<QPushButton>("cxButton1")->text(), QStringLiteral("İndir"));
    EXPECT_FALSE(LooksLikeUtf8(SettingsBytes()));
    EXPECT_TRUE(window->Status1()->Text().contains(QStringLiteral("UTF-8")));
    EXPECT_TRUE(
        window->Status1()->Text().endsWith(QString::fromStdString(SettingsPath().string())));
}

TEST_F(SettingsPageTest, EveryRememberedItemSurvivesARestart) {
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    const TempFolder videos;
    window->FlvPlayer().ShowFolder(QString::fromStdString(videos.Path().string()));
    window->Ch1()->setChecked(false);
    window->Ch2()->setChecked(true);
    // The title's column takes what the others leave; theirs are kept.
    window->Grid()->horizontalHeader()->resizeSection(ResultModel::HIT, 133);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window->move(screen.topLeft() + QPoint(30, 40));
    window->resize(900, 700);
    ClickNode(Find<QTreeWidget>("Tree1"), NodeAt(Find<QTreeWidget>("Tree1"), 4));  // the live node

    Restart();
    EXPECT_EQ(window->size(), QSize(900, 700));
    EXPECT_EQ(window->pos(), screen.topLeft() + QPoint(30, 40));
    EXPECT_FALSE(window->Ch1()->isChecked());
    EXPECT_TRUE(window->Ch2()->isChecked());
    EXPECT_EQ(window->Grid()->horizontalHeader()->sectionSize(ResultModel::HIT), 133);
    EXPECT_EQ(window->FlvPlayer().Folder(), QString::fromStdString(videos.Path().string()));
    EXPECT_EQ(Find<QTreeWidget>("Tree1")->currentItem(), NodeAt(Find<QTreeWidget>("Tree1"), 4));
    EXPECT_EQ(window->Session().SearchSource(), "YoutubeLive");

    // Another page, maximised, and a place off every screen: the place is
    // not taken, the rest is.
    ClickNode(Find<QTreeWidget>("Tree1"), LastNode());
    window->close();
    window = nullptr;
    program.reset();
    IniFile(SettingsPath())
        .WriteIni("STATE", {{"Left", "50000"}, {"Top", "50000"}, {"Maximised", "1"}});
    Open();
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(6));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(window->geometry().intersects(screen));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A settings file that cannot be written never keeps the window from closing.
TEST_F(SettingsPageTest, AFailedStateWriteStillCloses) {
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    ::chmod(SettingsPath().c_str(), 0444);
    const std::string before = SettingsBytes();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(SettingsBytes(), before);
    ::chmod(SettingsPath().c_str(), 0644);
}

// The download program's field says which version the program says it is,
// with a line when that is over a year old, and that it cannot be found.
TEST_F(SettingsPageTest, TheDownloadProgramsVersionShows) {
    test::TempFolder tools;
    const auto tool = [&](const char* name, const char* says) {
        const std::filesystem::path path = tools / name;
        WriteFileBytes(path, std::string("#!/bin/sh\necho '") + says + "'\n");
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path.string();
    };
    const std::string old = tool("old", "2020.01.01");
    const std::string fresh = tool("fresh", "2099.01.01");
    WriteSettings(ShippedSettings(server.HostPort()));
    IniFile(SettingsPath()).WriteIni("DOWNLOAD", "Tool", old);
    Open();
    OpenSettings();
    auto* version = Find<QLabel>("setToolVersion");
    EXPECT_TRUE(WaitUntil([&] { return version->text().contains(u"2020.01.01"); }))
        << version->text().toStdString();
    EXPECT_TRUE(version->text().contains(ToQString(LangDefault("settoolold"))));

    auto* field = Find<QLineEdit>("setProgram_DOWNLOAD_Tool");
    field->setText(QString::fromStdString(fresh));
    QMetaObject::invokeMethod(field, "editingFinished");
    EXPECT_TRUE(WaitUntil([&] { return version->text().contains(u"2099.01.01"); }));
    EXPECT_FALSE(version->text().contains(ToQString(LangDefault("settoolold"))));
    EXPECT_EQ(Stored("DOWNLOAD", "Tool"), fresh);

    field->setText(QString::fromStdString((tools / "none").string()));
    QMetaObject::invokeMethod(field, "editingFinished");
    EXPECT_TRUE(
        WaitUntil([&] { return version->text() == ToQString(LangDefault("settoolmissing")); }));
}

}  // namespace
}  // namespace pelorin::test
