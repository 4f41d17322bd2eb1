// The local FLV player tab: the lists, and the player page written beside
// the executable and shown in Web4.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QUrl>

#include "library/FlvPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/FolderList.h"
#include "library/qt/LocalDrives.h"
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
        page = std::make_unique<FlvPlayerPage>(web4, exe.Path(), dialogs);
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
