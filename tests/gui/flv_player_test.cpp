// The local FLV player tab: the lists, and the player page written beside
// the executable and shown in Web4.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <set>

#include "demo/Download.h"
#include "library/FlvPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/FolderList.h"
#include "library/qt/LocalDrives.h"
#include "library/qt/LocalPlayer.h"
#include "settings/Codec.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using codec::T;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

class FlvPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(videos);
        auto* web4 = new WebView(
            test::SharedProfile(), nullptr,
            std::make_shared<const NavigationRules>(NavigationRules{{exe / "Tarvesk.htm"}, {}}));
        page = std::make_unique<FlvPlayerPage>(
            web4, exe.Path(), QCoreApplication::applicationDirPath().toStdString(), dialogs);
        page->resize(600, 500);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override { QDir::setCurrent(startFolder); }

    void Touch(const fs::path& file) { test::WriteFileBytes(file, "FLV"); }

    void ShowFolder(const fs::path& folder) { page->Path1()->SetDirectory(Q(folder)); }

    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < page->File1()->count(); ++i) names << page->File1()->item(i)->text();
        return names;
    }

    // Selects the file as a user does, then double-clicks it.
    void DoubleClickFile(const QString& name) {
        QListWidget* list = page->File1();
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        const QPoint at = list->visualItemRect(found[0]).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        test::DoubleClick(list->viewport(), at);
    }

    std::string PageOnDisk() const { return test::ReadFileBytes(exe / "Tarvesk.htm"); }
    std::string PageUrl() const {
        return QUrl::fromLocalFile(Q(exe / "Tarvesk.htm")).toEncoded().toStdString();
    }
    WebView* Web4() const { return page->findChild<WebView*>(); }
    QString Script(const QString& script) const { return test::RunScript(Web4(), script); }

    QString startFolder = QDir::currentPath();
    test::TempFolder exe;
    test::TempFolder disk;
    fs::path videos = disk / "videos";
    test::DialogRecorder dialogs;
    std::unique_ptr<FlvPlayerPage> page;
};

TEST_F(FlvPlayerTest, PageBytesForAPlainPath) {
    Touch(videos / "clip.flv");
    ShowFolder(videos);
    DoubleClickFile(QStringLiteral("clip.flv"));
    const std::string path = (videos / "clip.flv").string();
    EXPECT_EQ(PageOnDisk(),
              "<body style=\"overflow:hidden;\"bgcolor=\"#000000\" topmargin=\"5\" "
              "leftmargin=\"5\">\r\n"
              "<object type=\"application/x-shockwave-flash\" width=\"380\" height=\"322\" "
              "wmode=\"transparent\" data=\"tarvesk.swf?file=" +
                  path +
                  "&autoStart=true\"><param name=\"movie\" value=\"tarvesk.swf?file=" + path +
                  "&autoStart=true\" /><param name=\"wmode\" value=\"transparent\" "
                  "/></object>\r\n</body>");
    EXPECT_TRUE(test::WaitForAddress(Web4(), PageUrl()));
    EXPECT_EQ(QDir::currentPath(), Q(exe.Path()));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// No file name can change the page's markup; the player's "file" parameter
// still decodes to the path.
TEST_F(FlvPlayerTest, SpecialCharactersStayInsideTheAttributes) {
    const fs::path folder = disk / "a b&c#d\"e<f>'g%41";
    fs::create_directories(folder);
    Touch(folder / "x\" onload=\"alert(1).flv");
    ShowFolder(folder);
    DoubleClickFile(QStringLiteral("x\" onload=\"alert(1).flv"));
    const std::string path = (folder / "x\" onload=\"alert(1).flv").string();
    EXPECT_EQ(PageOnDisk(), FlvPageText(path));
    ASSERT_TRUE(test::WaitForAddress(Web4(), PageUrl()));
    EXPECT_EQ(Script(QStringLiteral("Array.from(document.querySelectorAll('*'), e => "
                                    "e.tagName + e.attributes.length).join(' ')")),
              u"HTML0 HEAD0 BODY4 OBJECT5 PARAM2 PARAM2");
    const QString file = QStringLiteral(
        "new URLSearchParams(document.querySelector('%1').getAttribute('%2').split('?')[1])"
        ".get('file')");
    EXPECT_EQ(Script(file.arg("object", "data")), QString::fromStdString(path));
    EXPECT_EQ(Script(file.arg("param", "value")), QString::fromStdString(path));
}

TEST_F(FlvPlayerTest, TurkishLettersAreWrittenInCodePage1254) {
    const fs::path folder = disk / "Müzik çığ";
    fs::create_directories(folder);
    Touch(folder / "Şarkı.flv");
    ShowFolder(folder);
    DoubleClickFile(QStringLiteral("Şarkı.flv"));
    const std::string path = codec::Cp1254FromUtf8((folder / "Şarkı.flv").string());
    EXPECT_EQ(PageOnDisk(), FlvPageText(path));
    EXPECT_NE(PageOnDisk().find(T("Müzik%20çığ/Şarkı.flv")), std::string::npos);
}

TEST_F(FlvPlayerTest, OnlyTheLastPageStaysOnDisk) {
    Touch(videos / "first.flv");
    Touch(videos / "second.flv");
    ShowFolder(videos);
    DoubleClickFile(QStringLiteral("first.flv"));
    DoubleClickFile(QStringLiteral("second.flv"));
    EXPECT_EQ(PageOnDisk(), FlvPageText((videos / "second.flv").string()));
}

TEST_F(FlvPlayerTest, MaskIgnoresLetterCase) {
    for (const char* name : {"a.flv", "b.FLV", "c.Flv", "d.mp4", "flv", "e.flv.txt"}) {
        Touch(videos / name);
    }
    fs::create_directory(videos / "folder.flv");
    ShowFolder(videos);
    EXPECT_EQ(Listed(), (QStringList{"a.flv", "b.FLV", "c.Flv"}));
}

TEST_F(FlvPlayerTest, EmptyListWritesThePageWithEmptyParameters) {
    ShowFolder(videos);
    ASSERT_EQ(page->File1()->count(), 0);
    test::DoubleClick(page->File1()->viewport(), {20, 20});
    EXPECT_EQ(PageOnDisk(), FlvPageText(""));
    EXPECT_NE(PageOnDisk().find("tarvesk.swf?file=&autoStart=true\""), std::string::npos);
    EXPECT_TRUE(test::WaitForAddress(Web4(), PageUrl()));
}

TEST_F(FlvPlayerTest, FailedSaveShowsTheErrorAndDoesNotNavigate) {
    fs::create_directory(exe / "Tarvesk.htm");  // cannot be written, not even by root
    Touch(videos / "clip.flv");
    ShowFolder(videos);
    DoubleClickFile(QStringLiteral("clip.flv"));
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].startsWith(u"Cannot create file"))
        << dialogs.Errors()[0].toStdString();
    QTest::qWait(200);
    EXPECT_EQ(Web4()->ReadyState(), 0);
}

TEST_F(FlvPlayerTest, DrivesFoldersAndFilesAreLinked) {
    const QStringList drives = LocalDrives();
    EXPECT_TRUE(drives.contains(u"/"));
    EXPECT_TRUE(drives.contains(QDir::homePath()));
    EXPECT_FALSE(drives.contains(u"/proc"));
    EXPECT_EQ(page->Dir1()->count(), drives.size());
    EXPECT_EQ(page->Path1()->Directory(), QDir::currentPath()) << "starts in the current folder";
    EXPECT_EQ(page->Path1()->Drive(), page->Dir1()->currentText());
    EXPECT_EQ(page->Dir1()->currentText(), DriveOf(QDir::currentPath(), drives));

    Touch(videos / "clip.flv");
    fs::create_directory(videos / "inner");
    ShowFolder(disk.Path());
    // Activating a subfolder in Path1 lists its files in File1.
    const auto entries = page->Path1()->findItems(QStringLiteral("videos"), Qt::MatchEndsWith);
    ASSERT_EQ(entries.size(), 1);
    emit page->Path1()->itemActivated(entries[0]);
    EXPECT_EQ(page->Path1()->Directory(), Q(videos));
    EXPECT_EQ(Listed(), QStringList{"clip.flv"});
    EXPECT_FALSE(page->Path1()->findItems(QStringLiteral("inner"), Qt::MatchEndsWith).isEmpty());

    // Another drive shows its root; coming back shows the folder left there.
    const QString drive = page->Path1()->Drive();
    const QString other = drives.first() == drive ? drives.last() : drives.first();
    page->Dir1()->setCurrentIndex(static_cast<int>(drives.indexOf(other)));
    EXPECT_EQ(page->Path1()->Directory(), QDir::cleanPath(other));
    page->Dir1()->setCurrentIndex(static_cast<int>(drives.indexOf(drive)));
    EXPECT_EQ(page->Path1()->Directory(), Q(videos));
    EXPECT_EQ(Listed(), QStringList{"clip.flv"});
}

// The native player, on the demo server's downloaded FLV (Screen Video,
// 128 x 96, 12 frames).
class NativePlayerTest : public FlvPlayerTest {
  protected:
    void SetUp() override {
        FlvPlayerTest::SetUp();
        fs::create_directories(videos);
        demo = demo::FlvVideo("clip");  // what the demo server's download sends
        ASSERT_TRUE(demo.starts_with("FLV"));
    }

    // Double-clicks `name` in `videos` and counts the pictures shown. A file
    // that cannot be opened fails at once, inside the double-click.
    LocalPlayer* Play(const QString& name) {
        frames = 0;
        sizes.clear();
        ended = false;
        failed.clear();
        ShowFolder(videos);
        page->Path1Change();  // files written since the folder was shown
        DoubleClickFile(name);
        LocalPlayer* player = page->Player();
        if (!player) return nullptr;
        if (!watched) {
            watched = true;
            auto* sink = player->findChild<QVideoSink*>(QStringLiteral("PlayerSink"));
            QObject::connect(sink, &QVideoSink::videoFrameChanged, player,
                             [this](const QVideoFrame& frame) {
                                 if (!frame.isValid()) return;
                                 ++frames;
                                 sizes.insert(frame.size().width() * 1000 + frame.size().height());
                             });
            player->onEnded = [this] { ended = true; };
            player->onFailed = [this](const QString& message) { failed = message; };
        }
        if (failed.isEmpty()) failed = player->Message();
        return player;
    }

    std::string demo;
    int frames = 0;
    std::set<int> sizes;
    bool ended = false;
    QString failed;
    bool watched = false;
};

TEST_F(NativePlayerTest, TheDemoFlvPlaysToItsEndInPlaceOfWeb4) {
    test::WriteFileBytes(videos / "clip.flv", demo);
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    EXPECT_FALSE(Web4()->isVisible());
    EXPECT_TRUE(test::WaitUntil([&] { return ended || !failed.isEmpty(); }, 30000));
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(sizes, std::set<int>{128 * 1000 + 96});
    EXPECT_EQ(player->findChild<QLabel*>(QStringLiteral("PlayerFile"))->text(), u"clip.flv");
    // The page of old is still written and shown behind the player.
    EXPECT_NE(PageOnDisk().find((videos / "clip.flv").string()), std::string::npos);
    EXPECT_TRUE(test::WaitForAddress(Web4(), PageUrl()));

    // Closed, the player gives Web4 its place back; Web4 sent elsewhere does
    // the same.
    QTest::mouseClick(player->findChild<QToolButton*>(QStringLiteral("PlayerClose")),
                      Qt::LeftButton);
    EXPECT_FALSE(player->isVisible());
    EXPECT_TRUE(Web4()->isVisible());
    Play(QStringLiteral("clip.flv"));
    EXPECT_TRUE(player->isVisible());
    Web4()->Navigate(codec::Cp1254FromUtf8((exe / "Tarvesk.htm").string()));
    EXPECT_FALSE(player->isVisible());
    EXPECT_TRUE(Web4()->isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(NativePlayerTest, PauseAndSeekWithKeys) {
    test::WriteFileBytes(videos / "clip.flv", demo);
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return frames > 0; }, 30000));
    QTest::keyClick(player, Qt::Key_Space);
    EXPECT_FALSE(player->Playing());
    const int shown = frames;
    const qint64 at = player->Position();
    // Paused: no picture comes, the position stays (a few frames' time).
    QTest::qWait(400);
    EXPECT_EQ(player->Position(), at);
    EXPECT_LE(frames, shown + 1);
    QTest::keyClick(player, Qt::Key_Left);  // back 5 s: to the start
    EXPECT_TRUE(test::WaitUntil([&] { return player->Position() == 0; }, 10000));
    EXPECT_FALSE(ended);
    QTest::keyClick(player, Qt::Key_Space);
    EXPECT_TRUE(player->Playing());
    EXPECT_TRUE(test::WaitUntil([&] { return ended; }, 30000));
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
}

// A file that cannot be read or decoded (one cut off before its first
// picture, a text file) says so in the page, with the file's name; a file
// cut off after some pictures plays what it holds. Nothing crashes, and the
// next good file plays.
TEST_F(NativePlayerTest, BrokenFilesShowAMessage) {
    test::WriteFileBytes(videos / "cut.flv", demo.substr(0, 40));
    test::WriteFileBytes(videos / "notes.flv", "These are my notes, not a video.\n");
    test::WriteFileBytes(videos / "half.flv", demo.substr(0, demo.size() / 2));
    for (const char* name : {"cut.flv", "notes.flv"}) {
        SCOPED_TRACE(name);
        LocalPlayer* player = Play(QString::fromLatin1(name));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return !failed.isEmpty() || ended; }, 30000));
        EXPECT_TRUE(
            failed.startsWith(QString::fromLatin1(name) + QStringLiteral(" oynatılamıyor: ")))
            << failed.toStdString();
        EXPECT_EQ(player->Message(), failed);
        EXPECT_TRUE(player->findChild<QLabel*>(QStringLiteral("PlayerMessage"))->isVisible());
        EXPECT_FALSE(player->findChild<QWidget*>(QStringLiteral("PlayerPicture"))->isVisible());
    }
    Play(QStringLiteral("half.flv"));
    EXPECT_TRUE(test::WaitUntil([&] { return ended || !failed.isEmpty(); }, 30000));
    EXPECT_GT(frames, 0);
    test::WriteFileBytes(videos / "clip.flv", demo);
    Play(QStringLiteral("clip.flv"));
    EXPECT_TRUE(test::WaitUntil([&] { return ended; }, 30000));
    EXPECT_GE(frames, 12);  // the last of the file before may still come
    EXPECT_TRUE(page->Player()->Message().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// F or a double-click on the picture: full screen; Escape or another
// double-click: back in the page. The texts follow the interface language.
TEST_F(NativePlayerTest, FullScreenAndTexts) {
    test::WriteFileBytes(videos / "clip.flv", demo);
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    QWidget* home = player->parentWidget();
    const auto inPage = [&] {
        return !player->isWindow() && player->parentWidget() == home && player->isVisible();
    };
    const auto fullScreen = [&] {
        return test::WaitUntil([&] { return player->isWindow() && player->isFullScreen(); }, 5000);
    };
    QTest::keyClick(player, Qt::Key_F);
    EXPECT_TRUE(fullScreen()) << player->isWindow() << " " << int(player->windowState());
    QTest::keyClick(player, Qt::Key_Escape);
    EXPECT_TRUE(inPage());
    QWidget* picture = player->findChild<QWidget*>(QStringLiteral("PlayerPicture"));
    test::DoubleClick(picture, picture->rect().center());
    EXPECT_TRUE(fullScreen());
    test::DoubleClick(picture, picture->rect().center());
    EXPECT_TRUE(inPage());

    // The page goes while the player is full screen: the player goes too.
    QPointer<QWidget> alive(player);
    QTest::keyClick(player, Qt::Key_F);
    ASSERT_TRUE(fullScreen());
    auto* full = player->findChild<QToolButton*>(QStringLiteral("PlayerFullScreen"));
    EXPECT_EQ(full->text(), u"Tam ekran");
    page->SetLanguage("ENG");
    EXPECT_EQ(full->text(), u"Full screen");
    EXPECT_EQ(player->findChild<QToolButton*>(QStringLiteral("PlayerClose"))->text(), u"Close");
    page.reset();
    EXPECT_TRUE(alive.isNull());
}

TEST(LocalDrives, PseudoFileSystemsAreLeftOut) {
    EXPECT_TRUE(IsPseudoFileSystem("proc", "/proc"));
    EXPECT_TRUE(IsPseudoFileSystem("tmpfs", "/dev/shm"));
    EXPECT_TRUE(IsPseudoFileSystem("ext4", "/run/media/cd"));
    EXPECT_FALSE(IsPseudoFileSystem("ext4", "/"));
    EXPECT_FALSE(IsPseudoFileSystem("vfat", "/media/usb"));
    EXPECT_EQ(DriveOf("/home/u/x", {"/", "/home/u"}), u"/home/u");
    EXPECT_EQ(DriveOf("/homework", {"/", "/home"}), u"/");
}

}  // namespace
}  // namespace pelorin
