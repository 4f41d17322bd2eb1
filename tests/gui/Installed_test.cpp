// The whole program installed in a folder the user may not write: its files
// in the XDG folders, made from the installed defaults, and the demo server
// that it starts itself when the settings need it and none answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeView>
#include <cerrno>

#include "app/Program.h"
#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "library/DemoServerChild.h"
#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "search/qt/ThumbnailCapture.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"
#include "tests/core/DemoServer.h"
#include "tests/core/InstalledTree.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;
using Kind = DialogRecorder::Kind;

class InstalledProgramTest : public ::testing::Test {
  protected:
    void TearDown() override { program.reset(); }

    // The installed defaults name the hosts at `hostPort`.
    void InstallSettingsFor(const std::string& hostPort) {
        WriteFileBytes(tree.Defaults() / "pelorin.Ini", ShippedSettings(hostPort));
    }

    FileLayout Layout() const {
        FileLayout files = tree.Layout();
        files.modulesFolder = BesideProgram(tree.Bin()).modulesFolder;
        return files;
    }

    TfMain& Start(const std::string& demoAddress = "") {
        program = StartProgram(Layout(), dialogs, launcher, desktop, true, demoAddress);
        return program->fMain();
    }

    // Types the text into the search box and presses Enter; the run has
    // ended when this returns.
    void Search(const QString& text, bool pictures) {
        TfMain& main = program->fMain();
        main.Ch1()->setChecked(pictures);
        auto* edit = FindWidget<QLineEdit>(&main, "Edit1");
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(WaitForSearchEnd(main));
    }

    QStringList FavouriteTitles() const {
        const FavoritesModel* model = program->fMain().Favourites().Model();
        QStringList titles;
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            for (int r = 0; r < model->rowCount(group); ++r) {
                titles << model->index(r, FavoritesModel::CAPTION, group).data().toString();
            }
        }
        return titles;
    }

    InstalledTree tree;
    DialogRecorder dialogs;
    RecordingLauncher launcher;
    FakeDesktop desktop;
    std::unique_ptr<Program> program;
};

TEST_F(InstalledProgramTest, FilesGoToTheXdgFoldersAndAFavouriteSurvivesARestart) {
    DemoServer server;
    InstallSettingsFor(server.HostPort());
    const FileLayout files = Layout();
    ASSERT_FALSE(files.besideProgram);

    TfMain& main = Start();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().second.toStdString();
    EXPECT_EQ(main.Session().Texts().PlayerPageURL(), server.Url("/Pelorin/player.asp"))
        << "the settings made from the defaults are the ones read";
    for (const char* name : {"Tarvesk.sys", "Bos.htm"}) {
        EXPECT_TRUE(fs::exists(files.filesFolder / name)) << name;
    }

    Search(QStringLiteral("yavru"), true);
    ThumbnailCapture& pictures = main.Session().Pictures();
    ASSERT_TRUE(
        WaitUntil([&] { return pictures.Waiting() == 0 && pictures.Running() == 0; }, 60000));
    ASSERT_GT(main.Session().Results().RowCount(), 0);
    EXPECT_TRUE(fs::exists(files.filesFolder / "IMG.Jpg")) << "the scratch file is the user's";
    ResultGrid* grid = main.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(main.ListModel()->index(0, 0)).center());
    const QString title = ToQString(main.Session().Results().Row(0).BASLIK);
    QTest::mouseClick(FindWidget<QAbstractButton>(&main, "cxButton4"), Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].first, Kind::Message);

    // The language chosen is written to the user's settings file.
    QTest::mouseClick(FindWidget<QAbstractButton>(&main, "cxButton22"), Qt::LeftButton);
    EXPECT_NE(ReadFileBytes(files.settingsFile).find("LANGUAGE=ENG"), std::string::npos);

    program.reset();
    Start();
    EXPECT_EQ(FavouriteTitles(), QStringList{title});
    EXPECT_EQ(program->fMain().Session().LangCode(), "ENG");
    EXPECT_EQ(EntriesIn(tree.Bin()), 3) << "nothing was written beside the program";
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(InstalledProgramTest, StartsTheDemoServerWhenNothingAnswersAndEndsItAtExit) {
    const std::string demo = RefusedHostPort();
    InstallSettingsFor(demo);

    TfMain& main = Start(demo);
    ASSERT_NE(program->DemoServer(), nullptr);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(main.Session().Texts().PlayerPageURL(), "http://" + demo + "/Pelorin/player.asp")
        << "the maker's texts came from it at start-up";
    Search(QStringLiteral("yavru"), false);
    EXPECT_GT(main.Session().Results().RowCount(), 0);

    const pid_t pid = program->DemoServer()->Pid();
    program.reset();
    EXPECT_EQ(AskDemoAddress(demo), DemoAnswer::Nothing);
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "ended and waited for";
}

TEST_F(InstalledProgramTest, UsesARunningDemoServerAndStartsNoneForOtherHosts) {
    DemoServer running;
    InstallSettingsFor(running.HostPort());

    // The demo server already answers at the demo address.
    Start(running.HostPort());
    EXPECT_EQ(program->DemoServer(), nullptr);
    EXPECT_EQ(program->fMain().Session().Texts().PlayerPageURL(),
              running.Url("/Pelorin/player.asp"));
    EXPECT_EQ(program->fMain().Status1()->Text().toStdString(), "") << "nothing to say";
    program.reset();

    // The hosts are not the demo address, where nothing answers.
    const std::string demo = RefusedHostPort();
    Start(demo);
    EXPECT_EQ(program->DemoServer(), nullptr);
    EXPECT_EQ(AskDemoAddress(demo), DemoAnswer::Nothing);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Another program holds the demo address: the program's own demo server
// answers for it in this run, on a free port, and the status bar says so,
// with that address, once the window is up. The settings stay as they were.
TEST_F(InstalledProgramTest, ItsOwnDemoServerStandsInWhenAnotherProgramHoldsTheAddress) {
    HttpServer other;
    other.Start();
    InstallSettingsFor(other.HostPort());

    TfMain& main = Start(other.HostPort());
    ASSERT_NE(program->DemoServer(), nullptr);
    const std::string own = program->DemoServer()->HostPort();
    EXPECT_NE(own, other.HostPort());
    EXPECT_EQ(main.Status1()->Text().toStdString(),
              "Demo sunucusunun adresini başka bir program tutuyor; bu çalıştırmada programın "
              "kendi demo sunucusu kullanılıyor: " +
                  own);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(main.Session().Texts().PlayerPageURL(),
              "http://" + other.HostPort() + "/Pelorin/player.asp")
        << "the maker's text came from the program's own server, asked for the demo address";
    Search(QStringLiteral("yavru"), false);
    EXPECT_GT(main.Session().Results().RowCount(), 0);
    EXPECT_EQ(ReadFileBytes(Layout().settingsFile).find(own), std::string::npos);
    // The default browser, which connects by itself, is sent there too.
    main.lblUpdateClick();
    EXPECT_EQ(launcher.Urls(),
              std::vector<std::string>{"http://" + own + "/Pelorin/pelorinsetup.exe"});
}

// The same when the address is another user's: that program is not asked
// even who it is, and gets no request of the window's, its web views' or
// the searches'.
TEST_F(InstalledProgramTest, AnotherUsersProgramAtTheDemoAddressGetsNoRequest) {
    if (const std::string why = NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, ServerUser::Nobody);
    InstallSettingsFor(other.HostPort());

    TfMain& main = Start(other.HostPort());
    ASSERT_NE(program->DemoServer(), nullptr);
    EXPECT_NE(program->DemoServer()->Port(), other.Port());
    EXPECT_TRUE(dialogs.boxes.empty());
    Search(QStringLiteral("yavru"), true);
    EXPECT_GT(main.Session().Results().RowCount(), 0);
    ThumbnailCapture& pictures = main.Session().Pictures();
    EXPECT_TRUE(
        WaitUntil([&] { return pictures.Waiting() == 0 && pictures.Running() == 0; }, 60000));
    EXPECT_EQ(Occurrences(other.Log(), "GET "), 0) << other.Log();
}

// Without a stand-in (no demo address given), the window refuses another
// user's program at the hosts' address: the search ends with the reason in
// the interface's language, and a web view's page is blocked.
TEST_F(InstalledProgramTest, TheWindowRefusesAnotherUsersProgram) {
    if (const std::string why = NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, ServerUser::Nobody);
    InstallSettingsFor(other.HostPort());

    TfMain& main = Start();
    EXPECT_EQ(program->DemoServer(), nullptr);
    dialogs.boxes.clear();
    Search(QStringLiteral("yavru"), false);
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.boxes.empty(); }));
    EXPECT_EQ(dialogs.boxes[0].first, Kind::Error);
    EXPECT_NE(dialogs.boxes[0].second.toStdString().find(
                  "Bu adresi başka bir kullanıcının programı dinliyor, bağlanılmadı: " +
                  other.HostPort()),
              std::string::npos)
        << dialogs.boxes[0].second.toStdString();
    EXPECT_EQ(main.Session().Results().RowCount(), 0);

    // Nor is the default browser sent there.
    dialogs.boxes.clear();
    main.lblUpdateClick();
    EXPECT_TRUE(launcher.launches.empty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].second.toStdString().find("bağlanılmadı: " + other.HostPort()),
              std::string::npos)
        << dialogs.boxes[0].second.toStdString();

    WebView view(SharedProfile());
    view.Navigate(other.Url("/Pelorin/help.htm"));
    EXPECT_TRUE(WaitUntil([&] { return view.ReadyState() == 4; }, 15000));
    EXPECT_EQ(Occurrences(other.Log(), "GET "), 0) << other.Log();
}

// A demo server that cannot start is said in the interface's language, over
// the window once it is shown, never before.
TEST_F(InstalledProgramTest, ADemoServerThatCannotStartIsSaidOnceTheWindowIsShown) {
    struct ShownRecorder : DialogRecorder {
        void Error(QWidget* parent, const QString& text) override {
            shown.push_back(parent && parent->isVisible());
            DialogRecorder::Error(parent, text);
        }
        std::vector<bool> shown;
    } recorder;
    const std::string demo = RefusedHostPort();
    InstallSettingsFor(demo);
    FileLayout files = Layout();
    TempFolder programs;
    fs::copy_file(files.programs / "pelorin-favdb", programs / "pelorin-favdb");
    WriteFileBytes(programs / "pelorin-demo-server", "#!/bin/sh\nexit 1\n");
    fs::permissions(programs / "pelorin-demo-server", fs::perms(0755));
    files.programs = programs.Path();

    program = StartProgram(files, recorder, launcher, desktop, true, demo);
    EXPECT_EQ(program->DemoServer(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.boxes.empty(); }));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].first, Kind::Error);
    EXPECT_EQ(recorder.boxes[0].second.toStdString(),
              "Demo sunucusu başlatılamadı: pelorin-demo-server.");  // as the box ends it
    EXPECT_EQ(recorder.shown, std::vector<bool>{true});
}

}  // namespace
}  // namespace pelorin::test
