// The local FLV player tab: the lists, and the player page written beside
// the executable and shown in Web4.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>

#include "app/TfMain.h"
#include "demo/Download.h"
#include "library/player/FlvPage.h"
#include "library/player/LocalPlayback.h"
#include "library/qt/EngineModule.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/FolderList.h"
#include "library/qt/LocalDrives.h"
#include "library/qt/LocalPlayer.h"
#include "settings/qt/QtText.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"
#include "tests/gui/TestMedia.h"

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

    // File1 is listed off the window's thread: the tests look once it is in.
    void WaitListed() const {
        ASSERT_TRUE(test::WaitUntil([&] { return !page->Listing(); }, 15000));
    }
    void ShowFolder(const fs::path& folder) {
        page->Path1()->SetDirectory(Q(folder));
        WaitListed();
    }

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

// The video files in any letter case, in the order of the interface
// language: case aside, Turkish letters in their places, numbers by value.
TEST_F(FlvPlayerTest, VideoFilesSortedAsAPersonWould) {
    for (const char* name : {"b.flv", "Ç.mp4", "c.MKV", "ı.webm", "i.avi", "a10.flv", "a2.FLV",
                             "Z.ts", "ş.mov", "s.Ogv", "d.mp3", "flv", "e.flv.txt"}) {
        Touch(videos / name);
    }
    fs::create_directory(videos / "folder.flv");
    ShowFolder(videos);
    EXPECT_EQ(Listed(), (QStringList{"a2.FLV", "a10.flv", "b.flv", "c.MKV", "Ç.mp4", "ı.webm",
                                     "i.avi", "s.Ogv", "ş.mov", "Z.ts"}));
}

// The list follows its folder: files added, renamed and deleted there show
// at once; the chosen file stays chosen. Enter on a file plays it as a
// double-click does.
TEST_F(FlvPlayerTest, ListFollowsTheFolderAndEnterPlays) {
    Touch(videos / "b.flv");
    ShowFolder(videos);
    QListWidget* list = page->File1();
    list->setCurrentRow(0);
    Touch(videos / "a.flv");
    EXPECT_TRUE(test::WaitUntil([&] { return Listed() == QStringList{"a.flv", "b.flv"}; }));
    fs::rename(videos / "a.flv", videos / "c.webm");
    EXPECT_TRUE(test::WaitUntil([&] { return Listed() == QStringList{"b.flv", "c.webm"}; }));
    EXPECT_EQ(page->FileName(), (videos / "b.flv").string());
    fs::remove(videos / "c.webm");
    EXPECT_TRUE(test::WaitUntil([&] { return Listed() == QStringList{"b.flv"}; }));

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(PageOnDisk(), FlvPageText((videos / "b.flv").string()));
    ASSERT_NE(page->Player(), nullptr);
    EXPECT_EQ(page->Player()->File(), Q(videos / "b.flv"));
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
    ASSERT_EQ(dialogs.Errors().size(), 1);  // the refusal has ended
    EXPECT_TRUE(dialogs.Errors()[0].startsWith(u"Cannot create file"))
        << dialogs.Errors()[0].toStdString();
    QCoreApplication::processEvents();  // what the refusal left queued
    EXPECT_EQ(Web4()->Navigations(), 0);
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
    WaitListed();
    EXPECT_EQ(Listed(), QStringList{"clip.flv"});
    EXPECT_FALSE(page->Path1()->findItems(QStringLiteral("inner"), Qt::MatchEndsWith).isEmpty());

    // Another drive shows its root; coming back shows the folder left there.
    const QString drive = page->Path1()->Drive();
    const QString other = drives.first() == drive ? drives.last() : drives.first();
    page->Dir1()->setCurrentIndex(static_cast<int>(drives.indexOf(other)));
    EXPECT_EQ(page->Path1()->Directory(), QDir::cleanPath(other));
    page->Dir1()->setCurrentIndex(static_cast<int>(drives.indexOf(drive)));
    EXPECT_EQ(page->Path1()->Directory(), Q(videos));
    WaitListed();
    EXPECT_EQ(Listed(), QStringList{"clip.flv"});
}

// The page follows its folder only while it is shown; what changed while it
// was hidden shows when it comes back.
TEST_F(FlvPlayerTest, TheFolderIsWatchedOnlyWhileThePageIsShown) {
    Touch(videos / "a.flv");
    ShowFolder(videos);
    const auto* watcher = page->findChild<QFileSystemWatcher*>();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->directories(), QStringList{Q(videos)});
    page->hide();
    EXPECT_TRUE(watcher->directories().isEmpty());
    Touch(videos / "b.flv");
    QTest::qWait(400);
    EXPECT_FALSE(page->Listing());
    EXPECT_EQ(Listed(), QStringList{"a.flv"});
    page->show();
    EXPECT_EQ(watcher->directories(), QStringList{Q(videos)});
    EXPECT_TRUE(test::WaitUntil([&] { return Listed() == QStringList{"a.flv", "b.flv"}; }));

    // A page that is never shown watches nothing, not even the current folder.
    FlvPlayerPage hidden(new WebView(test::SharedProfile()), exe.Path(), exe.Path(), dialogs);
    EXPECT_TRUE(hidden.findChild<QFileSystemWatcher*>()->directories().isEmpty());
}

// A burst of changes is listed a few times, not once for each; a listing
// for a folder left meanwhile never shows.
TEST_F(FlvPlayerTest, ABusyFolderIsListedAtMostEvery300Ms) {
    ShowFolder(videos);
    int listings = 0;
    QObject::connect(page.get(), &FlvPlayerPage::filesListed, page.get(), [&] { ++listings; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 40; ++i) {
        Touch(videos / ("clip" + std::to_string(i) + ".flv"));
        QTest::qWait(15);
    }
    EXPECT_TRUE(test::WaitUntil([&] { return Listed().size() == 40; }));
    const qint64 took = clock.elapsed();
    EXPECT_LE(listings, took / 300 + 2) << took << " ms";

    const fs::path other = disk / "other";
    fs::create_directories(other);
    Touch(other / "only.flv");
    page->Path1()->SetDirectory(Q(videos));
    page->Path1Change();
    ShowFolder(other);
    EXPECT_EQ(Listed(), QStringList{"only.flv"});
    QTest::qWait(100);
    EXPECT_EQ(Listed(), QStringList{"only.flv"});
}

// At most 10,000 files, the first in the list's order, and a line that says
// how many more there are, which cannot be chosen.
TEST_F(FlvPlayerTest, AtMostTenThousandFilesAreListed) {
    const int count = FlvPlayerPage::kMaxListed + 5;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "v%05d.flv", i);
        const int fd = ::open((videos / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ShowFolder(videos);
    QListWidget* list = page->File1();
    ASSERT_EQ(list->count(), FlvPlayerPage::kMaxListed + 1);
    EXPECT_EQ(list->item(0)->text(), u"v00000.flv");
    EXPECT_EQ(list->item(FlvPlayerPage::kMaxListed - 1)->text(), u"v09999.flv");
    QListWidgetItem* more = list->item(FlvPlayerPage::kMaxListed);
    EXPECT_EQ(more->text(), u"(5 dosya daha gösterilmiyor)");
    EXPECT_EQ(more->flags(), Qt::NoItemFlags);
    page->SetLanguage("ENG");
    WaitListed();
    EXPECT_EQ(list->item(FlvPlayerPage::kMaxListed)->text(), u"(5 more files are not shown)");
}

// Media made with ffmpeg for the native player: ten seconds of a test
// picture (160 x 120, 15 frames a second, a key frame every 3 s, so that a
// seek that lands on a key frame instead of the time asked misses by a second
// or more) and a tone, in each container and codec the player meets.
namespace media {
constexpr const char* kPicture = "-f lavfi -i testsrc2=size=160x120:rate=15:duration=10 ";
constexpr const char* kTone = "-f lavfi -i sine=frequency=440:duration=10 ";
const std::string kSorensonMp3 =
    std::string(kPicture) + kTone + "-c:v flv -g 45 -c:a libmp3lame -ar 22050 -b:a 32k";
const std::string kH264Aac =
    std::string(kPicture) + kTone +
    "-c:v libx264 -preset ultrafast -g 45 -pix_fmt yuv420p -c:a aac -b:a 32k";
const std::string kNoLength =
    std::string(kPicture) + "-c:v flv -g 45 -flvflags no_duration_filesize";
const std::string kMp4 = kH264Aac + " -movflags +faststart";
const std::string kWebm = std::string(kPicture) + kTone +
                          "-c:v libvpx -deadline realtime -cpu-used 8 -g 45 -b:v 200k -c:a libopus";
const std::string kMkv =
    std::string(kPicture) + kTone + "-c:v mpeg4 -g 45 -c:a libmp3lame -b:a 32k";
// A Matroska file with a video track and not one frame in it.
constexpr const char* kNoFrames =
    "-f lavfi -i testsrc2=size=160x120:rate=15:duration=1 -frames:v 0 -c:v mpeg4";
// Screen Video of one colour with red, green and blue apart: swapped bytes
// or a wrong conversion show.
constexpr const char* kScreen =
    "-f lavfi -i color=color=0xE03010:size=64x48:rate=10:duration=1 -c:v flashsv";

fs::path Make(const char* name, const std::string& arguments) {
    return test::MediaFile({name, arguments.c_str()});
}
}  // namespace media

// The native player: files double-clicked in File1 of the page.
class NativePlayerTest : public FlvPlayerTest {
  protected:
    // Copies the made file into `videos` as `name`.
    void Put(const fs::path& made, const std::string& name) {
        fs::copy_file(made, videos / name, fs::copy_options::overwrite_existing);
    }

    // Double-clicks `name` in `videos`. A file that cannot be opened fails at
    // once, inside the double-click.
    LocalPlayer* Play(const QString& name) {
        ended = false;
        failed.clear();
        ShowFolder(videos);
        page->Path1Change();  // files written since the folder was shown
        WaitListed();
        DoubleClickFile(name);
        LocalPlayer* player = page->Player();
        if (!player) return nullptr;
        player->onEnded = [this] { ended = true; };
        player->onFailed = [this](const QString& message) { failed = message; };
        if (failed.isEmpty()) failed = player->Message();
        return player;
    }

    // Waits for the next `count` pictures painted after this call.
    static bool NextPictures(LocalPlayer* player, int count) {
        const int painted = player->FramesPainted();
        return test::WaitUntil([&] { return player->FramesPainted() >= painted + count; }, 20000);
    }
    static bool NextPicture(LocalPlayer* player) { return NextPictures(player, 1); }

    QWidget* Control(LocalPlayer* player, const char* name) {
        return test::FindWidget<QWidget>(player, name);
    }

    bool ended = false;
    QString failed;
};

TEST_F(NativePlayerTest, TheDemoFlvPlaysToItsEndInPlaceOfWeb4) {
    test::WriteFileBytes(videos / "clip.flv", demo::FlvVideo("clip"));
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    EXPECT_FALSE(Web4()->isVisible());
    EXPECT_TRUE(test::WaitUntil([&] { return ended || !failed.isEmpty(); }, 30000));
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_GT(player->FramesPainted(), 0);
    EXPECT_EQ(player->findChild<QLabel*>(QStringLiteral("PlayerFile"))->text(), u"clip.flv");
    // The page of old is still written and shown behind the player.
    EXPECT_NE(PageOnDisk().find((videos / "clip.flv").string()), std::string::npos);
    EXPECT_TRUE(test::WaitForAddress(Web4(), PageUrl()));

    // Closed, the player gives Web4 its place back; Web4 sent elsewhere does
    // the same.
    QTest::mouseClick(Control(player, "PlayerClose"), Qt::LeftButton);
    EXPECT_FALSE(player->isVisible());
    EXPECT_TRUE(Web4()->isVisible());
    Play(QStringLiteral("clip.flv"));
    EXPECT_TRUE(player->isVisible());
    Web4()->Navigate(codec::Cp1254FromUtf8((exe / "Tarvesk.htm").string()));
    EXPECT_FALSE(player->isVisible());
    EXPECT_TRUE(Web4()->isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Each container and codec: the length shown, a picture, a seek by key and
// one by a click on the seek bar landing within a second of the time asked.
// Names with Turkish letters, blanks and "%" play like any other.
TEST_F(NativePlayerTest, EveryContainerPlaysAndSeeks) {
    const struct {
        const char* made;
        std::string recipe;
        const char* name;
    } cases[] = {
        {"sorenson-mp3.flv", media::kSorensonMp3, "sorenson.flv"},
        {"h264-aac.flv", media::kH264Aac, "Kedi videosu ğüşİ %41.FLV"},
        {"no-length.flv", media::kNoLength, "no length.flv"},
        {"clip.mp4", media::kMp4, "clip.mp4"},
        {"clip.webm", media::kWebm, "clip.webm"},
        {"clip.mkv", media::kMkv, "clip.mkv"},
    };
    for (const auto& c : cases) Put(media::Make(c.made, c.recipe), c.name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalPlayer* player = Play(QString::fromUtf8(c.name));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return player->Length() > 0 || !failed.isEmpty(); }))
            << player->Length();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        EXPECT_NEAR(player->Length(), 10000, 300);
        EXPECT_TRUE(test::FindWidget<QLabel>(player, "PlayerTime")
                        ->text()
                        .endsWith(QString::fromStdString(" / " + PlaybackClock(player->Length()))));
        ASSERT_TRUE(NextPicture(player));

        // A few pictures after a seek, the time is past the picture the seek
        // landed on; a seek to the key frame before would be a second or more
        // off.
        QTest::keyClick(player, Qt::Key_Home);
        QTest::keyClick(player, Qt::Key_Right);
        ASSERT_TRUE(NextPictures(player, 3));
        EXPECT_NEAR(player->Position(), 5000 + 200, 1000);

        auto* bar = test::FindWidget<QSlider>(player, "PlayerSeek");
        ASSERT_TRUE(bar->isEnabled());
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          QPoint(bar->width() * 3 / 10, bar->height() / 2));
        const int target = bar->value();
        EXPECT_NEAR(target, 3000, 1000) << "the click jumps to where it is";
        ASSERT_TRUE(NextPictures(player, 3));
        EXPECT_NEAR(player->Position(), target + 200, 1000);

        QTest::keyClick(player, Qt::Key_Space);
        EXPECT_FALSE(player->Playing());
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
}

// Keys act whichever of the player's controls has the focus; the volume
// slider takes Up and Down only. Shift with an arrow steps 30 s. A drag on
// the seek bar seeks as it goes.
TEST_F(NativePlayerTest, KeysFromAnyControl) {
    Put(media::Make("h264-aac.flv", media::kH264Aac), "clip.flv");
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(NextPicture(player));
    auto* volume = test::FindWidget<QSlider>(player, "PlayerVolume");
    for (QWidget* focus : {static_cast<QWidget*>(player), Control(player, "PlayerPicture"),
                           static_cast<QWidget*>(volume), Control(player, "PlayerSeek")}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Home);
        EXPECT_LT(player->Position(), 1000);
        QTest::keyClick(focus, Qt::Key_Right);
        EXPECT_NEAR(player->Position(), 5000, 1000);
        QTest::keyClick(focus, Qt::Key_Left);
        EXPECT_LT(player->Position(), 1000);
        const int level = volume->value();
        QTest::keyClick(focus, Qt::Key_Down);
        EXPECT_EQ(volume->value(), level - 5);
        QTest::keyClick(focus, Qt::Key_Up);
        EXPECT_EQ(volume->value(), level);
    }
    // A drag on the seek bar takes the time along.
    auto* bar = test::FindWidget<QSlider>(player, "PlayerSeek");
    const int y = bar->height() / 2;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 5, y));
    QTest::mouseMove(bar, QPoint(bar->width() * 3 / 5, y));
    EXPECT_NEAR(bar->value(), 6000, 1000);
    EXPECT_NEAR(player->Position(), bar->value(), 100);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 5, y));

    // Past the end: the last picture, paused.
    QTest::keyClick(volume, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(test::WaitUntil([&] { return ended || !player->Playing(); }));
    EXPECT_TRUE(test::WaitUntil([&] { return player->Position() > player->Length() - 1500; }))
        << player->Position();
    QTest::keyClick(volume, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_LT(player->Position(), 1000);
}

// An arrow steps 5 s, with Shift 30 s, never before the start; Home goes to
// the start. Paused, so that the time is where the keys put it, and each
// seek shows the picture of its time.
TEST_F(NativePlayerTest, StepsOfFiveAndThirtySeconds) {
    Put(media::Make("long.mkv",
                    "-f lavfi -i testsrc2=size=160x120:rate=5:duration=70 -c:v mpeg4 -g 10"),
        "long.mkv");
    LocalPlayer* player = Play(QStringLiteral("long.mkv"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(NextPicture(player));
    ASSERT_NEAR(player->Length(), 70000, 500);
    QTest::keyClick(player, Qt::Key_Space);
    ASSERT_FALSE(player->Playing());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qint64 at;
    } steps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, 30000}, {Qt::Key_Right, Qt::ShiftModifier, 60000},
        {Qt::Key_Left, Qt::NoModifier, 55000},     {Qt::Key_Left, Qt::ShiftModifier, 25000},
        {Qt::Key_Right, Qt::NoModifier, 30000},    {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_Right, Qt::NoModifier, 5000},     {Qt::Key_Left, Qt::ShiftModifier, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        QTest::keyClick(player, step.key, step.modifiers);
        EXPECT_TRUE(NextPicture(player));
        EXPECT_NEAR(player->Position(), step.at, 1000);
    }
    EXPECT_FALSE(player->Playing());
}

// At the end: Space, "Oynat" or the same file picked again plays it from the
// start; so does the file picked again after "Kapat".
TEST_F(NativePlayerTest, PlaysAgainAfterTheEnd) {
    Put(media::Make("screen.flv", media::kScreen), "short.flv");
    LocalPlayer* player = Play(QStringLiteral("short.flv"));
    ASSERT_NE(player, nullptr);
    auto* play = qobject_cast<QToolButton*>(Control(player, "PlayerPlay"));
    const std::function<void()> again[] = {
        [&] { QTest::keyClick(player, Qt::Key_Space); },
        [&] { QTest::mouseClick(play, Qt::LeftButton); },
        [&] { DoubleClickFile(QStringLiteral("short.flv")); },
        [&] {
            QTest::mouseClick(Control(player, "PlayerClose"), Qt::LeftButton);
            DoubleClickFile(QStringLiteral("short.flv"));
        },
    };
    for (std::size_t i = 0; i < std::size(again); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(test::WaitUntil([&] { return ended; }, 20000));
        EXPECT_EQ(play->text(), u"Oynat");
        ended = false;
        again[i]();
        EXPECT_TRUE(test::WaitUntil([&] { return player->Playing(); }));
        EXPECT_LT(player->Position(), 1000);
        EXPECT_EQ(play->text(), u"Duraklat");
    }
    EXPECT_TRUE(test::WaitUntil([&] { return ended; }, 20000));
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
}

// Screen Video in its own colours: the picture's middle is the colour made.
TEST_F(NativePlayerTest, ScreenVideoColours) {
    Put(media::Make("screen.flv", media::kScreen), "screen.flv");
    LocalPlayer* player = Play(QStringLiteral("screen.flv"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(NextPicture(player));
    QWidget* picture = Control(player, "PlayerPicture");
    const QColor middle = picture->grab().toImage().pixelColor(picture->rect().center());
    EXPECT_NEAR(middle.red(), 0xE0, 4);
    EXPECT_NEAR(middle.green(), 0x30, 4);
    EXPECT_NEAR(middle.blue(), 0x10, 4);
}

// The test machine has no sound device: a file with sound plays on without
// it and says so, in the interface language.
TEST_F(NativePlayerTest, NoSoundDeviceIsSaid) {
    Put(media::Make("sorenson-mp3.flv", media::kSorensonMp3), "sound.flv");
    LocalPlayer* player = Play(QStringLiteral("sound.flv"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(test::WaitUntil([&] { return !player->Notice().isEmpty(); }))
        << "no sound device here?";
    EXPECT_EQ(player->Notice(), u"Ses aygıtı bulunamadı: ses çalınmıyor.");
    EXPECT_TRUE(Control(player, "PlayerNotice")->isVisible());
    page->SetLanguage("ENG");
    EXPECT_EQ(player->Notice(), u"No sound device: playing without sound.");
    const int painted = player->FramesPainted();
    EXPECT_TRUE(test::WaitUntil([&] { return player->FramesPainted() > painted + 5; }));
    EXPECT_TRUE(player->Playing());
}

// A file that cannot be played says why, with its name, in place of the
// picture, in the interface language (also when it changes while the message
// shows); nothing crashes, and the next good file plays.
TEST_F(NativePlayerTest, FilesThatCannotBePlayed) {
    const std::string flv =
        test::ReadFileBytes(media::Make("sorenson-mp3.flv", media::kSorensonMp3));
    // The header and the first tag (the metadata), no picture or sound.
    const std::size_t metadata =
        13 + 11 +
        ((std::uint8_t(flv[14]) << 16) | (std::uint8_t(flv[15]) << 8) | std::uint8_t(flv[16])) + 4;
    test::WriteFileBytes(videos / "empty.flv", "");
    test::WriteFileBytes(videos / "notes.mp4", "These are my notes, not a video.\n");
    test::WriteFileBytes(videos / "header.flv", flv.substr(0, metadata));
    Put(media::Make("no-frames.mkv", media::kNoFrames), "no frames.mkv");
    Put(media::Make("sorenson-mp3.flv", media::kSorensonMp3), "good.flv");
    const struct {
        const char* name;
        const char* message;
        const char* english;
    } cases[] = {
        {"empty.flv", "empty.flv oynatılamıyor: dosya boş.",
         "empty.flv cannot be played: the file is empty."},
        {"notes.mp4", "notes.mp4 oynatılamıyor: bu bir video dosyası değil.",
         "notes.mp4 cannot be played: it is not a video file."},
        {"header.flv", "header.flv oynatılamıyor: bu bir video dosyası değil.",
         "header.flv cannot be played: it is not a video file."},
        // A track, and not a picture or a moment of sound in it.
        {"no frames.mkv", "no frames.mkv oynatılamıyor: oynatılacak görüntü ya da ses bulunamadı.",
         "no frames.mkv cannot be played: nothing to play in this file."},
        // deleted since listed
        {"gone.flv", "gone.flv oynatılamıyor: dosya okunamıyor.",
         "gone.flv cannot be played: the file cannot be read."},
    };
    ShowFolder(videos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        if (page->File1()->findItems(name, Qt::MatchExactly).isEmpty()) {
            page->Player()->Play(Q(videos / c.name));
        } else {
            DoubleClickFile(name);
        }
        LocalPlayer* player = page->Player();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return !player->Message().isEmpty(); }));
        EXPECT_EQ(player->Message(), QString::fromUtf8(c.message));
        EXPECT_TRUE(Control(player, "PlayerMessage")->isVisible());
        EXPECT_FALSE(Control(player, "PlayerPicture")->isVisible());
        page->SetLanguage("ENG");
        EXPECT_EQ(player->Message(), QString::fromUtf8(c.english));
        page->SetLanguage("TR");
    }
    LocalPlayer* player = Play(QStringLiteral("good.flv"));
    EXPECT_TRUE(NextPicture(player));
    EXPECT_TRUE(player->Message().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Without its engine's module (a broken installation) the player says so in
// place of the picture, and the page goes on working.
TEST_F(FlvPlayerTest, AMissingEngineModuleIsSaid) {
    test::TempFolder modules;
    page = std::make_unique<FlvPlayerPage>(new WebView(test::SharedProfile()), exe.Path(),
                                           modules.Path(), dialogs);
    test::WriteFileBytes(videos / "clip.flv", demo::FlvVideo("clip"));
    ShowFolder(videos);
    DoubleClickFile(QStringLiteral("clip.flv"));
    ASSERT_NE(page->Player(), nullptr);
    const QString message = page->Player()->Message();
    EXPECT_TRUE(message.startsWith(u"clip.flv oynatılamıyor: video oynatıcısı yüklenemiyor ("))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u"libpelorin-player.so")) << message.toStdString();
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A file cut short plays what it holds, then says it ended early.
TEST_F(NativePlayerTest, AFileCutShortSaysItEndedEarly) {
    const std::string flv =
        test::ReadFileBytes(media::Make("sorenson-mp3.flv", media::kSorensonMp3));
    test::WriteFileBytes(videos / "cut.flv", flv.substr(0, flv.size() / 5));
    LocalPlayer* player = Play(QStringLiteral("cut.flv"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return ended || !failed.isEmpty(); }, 30000));
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_GT(player->FramesPainted(), 0);
    EXPECT_TRUE(player->Notice().contains(u"cut.flv erken bitti: dosyanın geri kalanı eksik."))
        << player->Notice().toStdString();
    page->SetLanguage("ENG");
    EXPECT_TRUE(player->Notice().contains(u"cut.flv ended early: the rest of the file is missing."))
        << player->Notice().toStdString();
}

// Whether libmpv is mapped into this process.
bool EngineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}

// This process's resident memory in kB.
qint64 Resident() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

// "Kapat" frees the decoder with all it holds and unloads libmpv with the
// libraries it brought: the process's memory comes back to within 20 MB of
// what it was before the first play, however many files play, and the next
// file plays all the same. A 1080p file, so that kept pictures would show,
// with sound, so that the audio outputs are tried.
TEST_F(NativePlayerTest, MemoryComesBackAfterClose) {
    Put(media::Make("1080p.mp4",
                    "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=2 "
                    "-f lavfi -i sine=frequency=440:duration=2 "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k"),
        "clip.mp4");
    ShowFolder(videos);
    // Web4 has shown a page before, as the program's always has (the tree
    // sends it to the page's welcome text): the browser's first load is not
    // the player's.
    page->File1()->clearSelection();
    page->File1DblClick();
    ASSERT_TRUE(test::WaitForAddress(Web4(), PageUrl()));
    ASSERT_FALSE(EngineLoaded());
    const qint64 before = Resident();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        LocalPlayer* player = Play(QStringLiteral("clip.mp4"));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(NextPictures(player, 20));
        EXPECT_TRUE(EngineLoaded());
        QTest::mouseClick(Control(player, "PlayerClose"), Qt::LeftButton);
        EXPECT_FALSE(player->Playing());
        EXPECT_EQ(player->Length(), 0);
        EXPECT_FALSE(EngineLoaded());
    }
    EXPECT_LT(Resident() - before, 20 * 1024) << before << " kB before the first file";
}

// Another page of the tree hides the page: playback ends there.
TEST_F(NativePlayerTest, LeavingThePageStops) {
    Put(media::Make("h264-aac.flv", media::kH264Aac), "clip.flv");
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(NextPicture(player));
    page->hide();
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->Length(), 0);
    EXPECT_FALSE(EngineLoaded());
    page->show();
    EXPECT_TRUE(Web4()->isVisible());
    EXPECT_FALSE(player->isVisible());
}

// F or a double-click on the picture: full screen; Escape or another
// double-click: back in the page. The texts follow the interface language.
TEST_F(NativePlayerTest, FullScreenAndTexts) {
    test::WriteFileBytes(videos / "clip.flv", demo::FlvVideo("clip"));
    LocalPlayer* player = Play(QStringLiteral("clip.flv"));
    ASSERT_NE(player, nullptr);
    QWidget* home = player->parentWidget();
    const auto inPage = [&] {
        return !player->isWindow() && player->parentWidget() == home && player->isVisible();
    };
    const auto fullScreen = [&] {
        return test::WaitUntil([&] { return player->isWindow() && player->isFullScreen(); });
    };
    QTest::keyClick(player, Qt::Key_F);
    EXPECT_TRUE(fullScreen()) << player->isWindow() << " " << int(player->windowState());
    QTest::keyClick(player, Qt::Key_Escape);
    EXPECT_TRUE(inPage());
    QWidget* picture = Control(player, "PlayerPicture");
    test::DoubleClick(picture, picture->rect().center());
    EXPECT_TRUE(fullScreen());
    test::DoubleClick(picture, picture->rect().center());
    EXPECT_TRUE(inPage());

    // The page goes while the player is full screen: the player goes too.
    QPointer<QWidget> alive(player);
    QTest::keyClick(player, Qt::Key_F);
    ASSERT_TRUE(fullScreen());
    auto* full = player->findChild<QToolButton*>(QStringLiteral("PlayerFullScreen"));
    EXPECT_EQ(full->text(), u"Tam ekrandan çık");
    page->SetLanguage("ENG");
    EXPECT_EQ(full->text(), u"Leave full screen");
    EXPECT_EQ(player->findChild<QToolButton*>(QStringLiteral("PlayerClose"))->text(), u"Close");
    page.reset();
    EXPECT_TRUE(alive.isNull());
}

// The FLV Player page in the whole program, with the demo server's pages.
class FlvPageInProgramTest : public test::MainWindowTest {
  protected:
    void SetUp() override {
        WriteSettings(test::ShippedSettings(server.HostPort()));
        Open();
        fs::create_directories(videos);
        auto* tree = Find<QTreeWidget>("Tree1");
        test::ClickNode(tree, tree->topLevelItem(2));  // FLV Player
        ASSERT_EQ(window->Page1()->currentWidget(), window->Tab(4));
        ASSERT_TRUE(test::WaitForAddress(window->Web4(), Welcome()));
    }

    std::string Welcome() const {
        return window->Session().Texts().PlayerPageURL() + "?YER=PLAYER";
    }
    FlvPlayerPage& Page() const { return window->FlvPlayer(); }

    // Plays `name`, a copy of the made file, from `videos`.
    LocalPlayer* Play(const std::string& name, const fs::path& made) {
        if (!made.empty()) fs::copy_file(made, videos / name);
        Page().PlayFile(Q(videos / name));
        EXPECT_TRUE(test::WaitUntil([&] { return !Page().Listing(); }));  // then it plays
        return Page().Player();
    }

    test::DemoServer server;
    test::TempFolder disk;
    fs::path videos = disk / "videos";
};

// "Kapat" gives the page its welcome text back, not the black box of the
// page written for the file; the next double-click plays as before.
TEST_F(FlvPageInProgramTest, CloseShowsTheWelcomeTextAgain) {
    const fs::path made = media::Make("screen.flv", media::kScreen);
    LocalPlayer* player = Play("clip.flv", made);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(window->Web4()->isVisible());
    QTest::mouseClick(test::FindWidget<QWidget>(player, "PlayerClose"), Qt::LeftButton);
    EXPECT_TRUE(window->Web4()->isVisible());
    EXPECT_TRUE(test::WaitForAddress(window->Web4(), Welcome()));

    Play("clip.flv", {});
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->File(), Q(videos / "clip.flv"));
    EXPECT_NE(test::ReadFileBytes(exe / "Tarvesk.htm").find("clip.flv"), std::string::npos);
    QTest::mouseClick(test::FindWidget<QWidget>(player, "PlayerClose"), Qt::LeftButton);
    EXPECT_TRUE(test::WaitForAddress(window->Web4(), Welcome()));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// No text of the player or the page changes the window's width or its
// minimum width, in either language: a long name is cut with "…" and whole
// in the tooltip; a long message wraps. At the program's own size every
// control of the player has the room it asks for.
TEST_F(FlvPageInProgramTest, LongTextsNeverWidenTheWindow) {
    const int width = window->width();
    const int minimum = window->minimumSizeHint().width();
    LocalPlayer* player = nullptr;
    const auto unchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->width(), width);
        EXPECT_EQ(window->minimumSizeHint().width(), minimum);
        EXPECT_LE(window->minimumWidth(), width);
        EXPECT_LE(player->minimumSizeHint().width(), player->width());
    };
    const QString longName =
        QStringLiteral("Çok uzun adlı bir video dosyası, ") + QString(120, u'x') + ".flv";
    player = Play(longName.toStdString(), media::Make("sorenson-mp3.flv", media::kSorensonMp3));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return player->Length() > 0; }));
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Notice().isEmpty(); }));
    unchanged("playing");
    auto* name = test::FindWidget<QLabel>(player, "PlayerFile");
    EXPECT_EQ(name->toolTip(), PlainToolTip(longName));  // the whole name, as plain text
    EXPECT_LE(name->width(), player->width());

    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);  // English
    QTest::keyClick(player, Qt::Key_Space);
    unchanged("paused, in English");

    test::WriteFileBytes(videos / (QString(150, u'y') + ".mp4").toStdString(), "not a video");
    Play((QString(150, u'y') + ".mp4").toStdString(), {});
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Message().isEmpty(); }));
    unchanged("a long message");
    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);  // Turkish
    unchanged("the message in Turkish");
}

// The UDP sockets this process holds (their inodes), from the system's
// tables and the process's own descriptors.
std::set<std::string> OwnUdpSockets() {
    std::set<std::string> held;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(entry.path(), ec).string();
        if (!ec && target.starts_with("socket:[")) held.insert(target.substr(8, target.size() - 9));
    }
    std::set<std::string> udp;
    for (const char* table : {"/proc/self/net/udp", "/proc/self/net/udp6"}) {
        std::istringstream lines(test::ReadFileBytes(table));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string field, inode;
            for (int i = 0; i < 10 && fields >> field; ++i) inode = field;
            if (held.count(inode)) udp.insert(inode);
        }
    }
    return udp;
}

// A few lines of text saved under a video's name that describe an RTP
// session: the media library would open UDP ports 9002 and 9003 on every
// interface for it and decode what anyone sent there.
constexpr const char* kSessionDescription =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=holiday\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
    "m=video 9002 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";

TEST_F(NativePlayerTest, ASessionDescriptionIsNoVideoAndOpensNoSocket) {
    const std::set<std::string> before = OwnUdpSockets();
    test::WriteFileBytes(videos / "holiday.mp4", kSessionDescription);
    LocalPlayer* player = Play(QStringLiteral("holiday.mp4"));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Message().isEmpty(); }));
    EXPECT_EQ(player->Message(),
              QStringLiteral("holiday.mp4 oynatılamıyor: bu bir video dosyası değil."));
    EXPECT_EQ(OwnUdpSockets(), before);
}

// The engine itself, given such a file past the player's own look: its
// media library may open files alone, so the description fails to open its
// streams, and no UDP socket is made meanwhile.
TEST_F(NativePlayerTest, TheEngineOpensNothingButFilesForALocalFile) {
    const std::set<std::string> before = OwnUdpSockets();
    test::WriteFileBytes(videos / "holiday.sdp", kSessionDescription);
    std::string error;
    EngineHandle engine = StartEngine(
        fs::path(QCoreApplication::applicationDirPath().toStdString()) / "libpelorin-player.so",
        [] {}, &error);
    ASSERT_TRUE(engine) << error;
    engine->Load((videos / "holiday.sdp").string());
    bool failed = false;
    bool socket = false;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            failed = failed || engine->Pump().failure.has_value();
            socket = socket || OwnUdpSockets() != before;
            return failed;
        },
        20000));
    EXPECT_FALSE(socket) << "a UDP socket was opened while the file loaded";
    EXPECT_EQ(OwnUdpSockets(), before);
}

// A network stream has its own list: a description served over http opens
// no RTP socket either, and a playlist served over http may not read local
// files.
TEST_F(NativePlayerTest, ANetworkStreamOpensOnlyWebProtocols) {
    const fs::path secret = videos / "secret.ts";
    Put(media::Make("sorenson-mp3.flv", media::kSorensonMp3), "secret.ts");
    test::HttpServer server;
    std::atomic<int> segments{0};
    server.Http().Get("/holiday.sdp", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kSessionDescription, "application/sdp");
    });
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile://" +
                                 secret.string() + "\n#EXT-X-ENDLIST\n";
    server.Http().Get("/list.m3u8", [&](const httplib::Request&, httplib::Response& response) {
        ++segments;
        response.set_content(playlist, "application/vnd.apple.mpegurl");
    });
    server.Start();
    const std::set<std::string> before = OwnUdpSockets();
    std::string error;
    EngineHandle engine = StartEngine(
        fs::path(QCoreApplication::applicationDirPath().toStdString()) / "libpelorin-player.so",
        [] {}, &error);
    ASSERT_TRUE(engine) << error;
    for (const char* path : {"/holiday.sdp", "/list.m3u8"}) {
        SCOPED_TRACE(path);
        engine->LoadRemote(server.Url(path));
        bool failed = false;
        bool socket = false;
        int pictures = 0;
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                const PlaybackEngine::News news = engine->Pump();
                failed = failed || news.failure.has_value() || news.ended;
                pictures += news.picture ? 1 : 0;
                socket = socket || OwnUdpSockets() != before;
                return failed;
            },
            20000));
        EXPECT_FALSE(socket) << "a UDP socket was opened while the stream loaded";
        EXPECT_EQ(pictures, 0) << "the local file was read";
    }
    // (A network playlist may be read twice: looked into, then opened.)
    EXPECT_GE(segments.load(), 1) << "the playlist was asked for";
}

// A named pipe (which nothing writes), a device and a folder under a
// video's name: each is refused at once as a file that cannot be read;
// the window never waits for a writer.
TEST_F(NativePlayerTest, OnlyARegularFilePlays) {
    ASSERT_EQ(::mkfifo((videos / "pipe.flv").c_str(), 0600), 0);
    fs::create_directories(videos / "folder.flv");
    Put(media::Make("sorenson-mp3.flv", media::kSorensonMp3), "good.flv");
    LocalPlayer* player = Play(QStringLiteral("good.flv"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(NextPicture(player));
    for (const fs::path& path :
         {videos / "pipe.flv", fs::path("/dev/zero"), videos / "folder.flv"}) {
        SCOPED_TRACE(path.string());
        player->Play(Q(path));
        EXPECT_EQ(player->Message(),
                  Q(path.filename()) + QStringLiteral(" oynatılamıyor: dosya okunamıyor."));
    }
    // A regular file plays again.
    player = Play(QStringLiteral("good.flv"));
    EXPECT_TRUE(NextPicture(player));
}

TEST(LocalMedia, SessionDescriptionsAreToldFromMedia) {
    struct Case {
        std::string head;
        bool session;
    } cases[] = {
        {kSessionDescription, true},
        {"\xEF\xBB\xBF\r\n  v=0\n", true},
        {"RTSP/1.0 200 OK\r\nContent-Type: application/sdp\r\n", true},
        {"rtsp://camera.example/stream\n", true},
        {"udp://0.0.0.0:1234\n", true},
        {"Content-Base: x\r\n\r\no=- 0 0 IN IP4 1.2.3.4\r\nm=audio 5004 RTP/AVP 0\r\n", true},
        {"FLV\x01\x05", false},
        {std::string("\0\0\0\x18"
                     "ftypmp42",
                     12),
         false},
        {"These are my notes, not a video.\n", false},
        {"#EXTM3U\n#EXTINF:10,\nclip.ts\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSessionDescription(c.head), c.session) << c.head;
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
