// Playing in the whole program: live rows in the program's own player with
// the real download tool against the demo server's stream pages, one video
// at a time, files and addresses opened from outside, and the FLV page's
// welcome text.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "app/TfMain.h"
#include "library/player/Player.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "settings/IniFile.h"
#include "settings/qt/WebView.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"
#include "tests/gui/TestMedia.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

const std::string kClip =
    "-f lavfi -i testsrc2=size=160x120:rate=15:duration=10 "
    "-f lavfi -i sine=frequency=440:duration=10 -c:v mpeg4 -g 45 -c:a libmp3lame -b:a 32k";

class PlayWindowTest : public test::MainWindowTest {
  protected:
    void SetUp() override {
        WriteSettings(test::ShippedSettings(server.HostPort()) + extra);
        Open();
    }

    const IniFile& Settings() { return window->Session().Settings(); }
    std::string Maker() { return window->Session().Texts().PlayerPageURL(); }
    void PlayRow(bool inner, const std::string& id, const char* source) {
        Player player(*window);
        player.Play(inner, Maker(), {id, source, codec::T("Komik kediler")}, Settings());
    }
    static QMenu* Menu(LocalPlayer* player, const char* name) {
        return player->findChild<QMenu*>(QLatin1String(name));
    }
    static QStringList Texts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) texts << action->text();
        return texts;
    }
    static QAction* Named(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    // Pictures moving: more painted after a while.
    static bool PicturesMove(LocalPlayer* player) {
        const int painted = player->FramesPainted();
        return test::WaitUntil([&] { return player->FramesPainted() > painted + 5; }, 30000);
    }
    static bool SoundOpened(LocalPlayer* player) {
        return test::WaitUntil(
            [&] { return Menu(player, "PlayerAudioMenu")->actions().size() >= 1; }, 30000);
    }

    std::string extra;  // more settings
    test::DemoServer server;
    test::TempFolder disk;
};

// A live YouTube row on the inner page and a Dailymotion row in the mini
// window play natively through the real tool: "Hazırlanıyor…" first, then
// moving pictures with their sound stream and the page's two subtitles.
TEST_F(PlayWindowTest, LiveRowsPlayNativelyThroughTheTool) {
    PlayRow(true, "0B4KaEEhRh2", "YoutubeLive");
    LocalPlayer* inner = window->InnerPlayer();
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(2));
    EXPECT_TRUE(inner->isVisible());
    EXPECT_FALSE(window->Web2()->isVisible());
    EXPECT_EQ(inner->Still(), u"Hazırlanıyor…");
    ASSERT_TRUE(test::WaitUntil(
        [&] { return inner->FramesPainted() > 0 || !inner->Message().isEmpty(); }, 60000));
    ASSERT_TRUE(inner->Message().isEmpty()) << inner->Message().toStdString();
    EXPECT_TRUE(PicturesMove(inner));
    EXPECT_TRUE(SoundOpened(inner));
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            const QStringList subtitles = Texts(Menu(inner, "PlayerSubtitleMenu"));
            return subtitles.contains(u"en") && subtitles.contains(u"tr");
        },
        30000))
        << Texts(Menu(inner, "PlayerSubtitleMenu")).join(u',').toStdString();

    // The other row, in the mini window: the inner player stops.
    PlayRow(false, "OfUJ-SZNlZs", "Dailymotion");
    LocalPlayer* mini = window->fBrowser().Player();
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(window->fBrowser().isVisible());
    EXPECT_FALSE(inner->Active());
    ASSERT_TRUE(test::WaitUntil(
        [&] { return mini->FramesPainted() > 0 || !mini->Message().isEmpty(); }, 60000));
    ASSERT_TRUE(mini->Message().isEmpty()) << mini->Message().toStdString();
    EXPECT_TRUE(PicturesMove(mini));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Each quality is found again with the tool and goes on from the same
// moment; sound only shows no picture.
TEST_F(PlayWindowTest, QualityAndSoundOnlyWithTheTool) {
    PlayRow(true, "0B4KaEEhRh2", "YoutubeLive");
    LocalPlayer* player = window->InnerPlayer();
    ASSERT_TRUE(test::WaitUntil(
        [&] { return player->Length() > 0 || !player->Message().isEmpty(); }, 60000));
    ASSERT_TRUE(player->Message().isEmpty()) << player->Message().toStdString();
    EXPECT_EQ(player->Quality(), 1080);
    int starts = 0;
    player->onStarted = [&](const QString&, const QString&) { ++starts; };
    for (const char* quality : {"360p", "720p", "1080p"}) {
        SCOPED_TRACE(quality);
        player->Seek(3000);
        const int started = starts;
        Named(Menu(player, "PlayerQualityMenu"), QString::fromLatin1(quality))->trigger();
        ASSERT_TRUE(test::WaitUntil(
            [&] { return starts > started || !player->Message().isEmpty(); }, 60000));
        EXPECT_TRUE(PicturesMove(player));
        ASSERT_TRUE(player->Message().isEmpty()) << player->Message().toStdString();
        EXPECT_GE(player->Position(), 2500);
        EXPECT_EQ(player->Quality(), QString::fromLatin1(quality).chopped(1).toInt());
    }
    QAction* soundOnly = nullptr;
    for (QAction* action : Menu(player, "PlayerOptionsMenu")->actions()) {
        if (action->text() == u"Yalnızca ses") soundOnly = action;
    }
    ASSERT_NE(soundOnly, nullptr);
    soundOnly->trigger();
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            return player->Still() == u"Bu dosyada görüntü yok, yalnızca ses." ||
                   !player->Message().isEmpty();
        },
        60000))
        << player->Still().toStdString();
    EXPECT_EQ(player->Quality(), 0);
    EXPECT_TRUE(player->Message().isEmpty()) << player->Message().toStdString();
}

// Escape while the streams are found ends the finding: nothing plays and
// no message comes later.
TEST_F(PlayWindowTest, EscapeWhilePreparingCancels) {
    PlayRow(true, "0B4KaEEhRh2", "YoutubeLive");
    LocalPlayer* player = window->InnerPlayer();
    ASSERT_EQ(player->Still(), u"Hazırlanıyor…");
    QTest::keyClick(player, Qt::Key_Escape);
    EXPECT_FALSE(player->Active());
    EXPECT_FALSE(player->isVisible());
    QTest::qWait(1500);  // a late answer would start it or show a message
    EXPECT_EQ(player->FramesPainted(), 0);
    EXPECT_TRUE(player->Message().isEmpty());
}

// A missing tool and a failing tool: the player says why, and "Sayfada
// oynat" plays the embedded page as before.
TEST_F(PlayWindowTest, AMissingOrFailingToolIsSaidAndThePagePlays) {
    const fs::path tool = disk / "tool";
    const struct {
        const char* script;  // empty: no tool at all
        const char* said;
    } cases[] = {
        {"", "yt-dlp"},
        {"#!/bin/sh\necho 'ERROR: [demo] 0B4KaEEhRh2: This video is private' >&2\nexit 1\n",
         "This video is private"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove(tool);
        if (*c.script) {
            test::WriteFileBytes(tool, c.script);
            fs::permissions(tool, fs::perms::owner_all);
        }
        Settings().WriteIni("DOWNLOAD", "Tool", tool.string());
        PlayRow(true, "0B4KaEEhRh2", "YoutubeLive");
        LocalPlayer* player = window->InnerPlayer();
        ASSERT_TRUE(test::WaitUntil([&] { return !player->Message().isEmpty(); }, 30000));
        EXPECT_TRUE(player->Message().startsWith(u"Komik kediler oynatılamıyor: "))
            << player->Message().toStdString();
        EXPECT_TRUE(player->Message().contains(QString::fromUtf8(c.said)))
            << player->Message().toStdString();
        auto* onPage = test::FindWidget<QPushButton>(player, "PlayerPlayOnPage");
        ASSERT_TRUE(onPage->isVisible());
        QTest::mouseClick(onPage, Qt::LeftButton);
        EXPECT_FALSE(player->isVisible());
        EXPECT_TRUE(window->Web2()->isVisible());
        EXPECT_TRUE(
            test::WaitForAddress(window->Web2(), server.Url("/embed/0B4KaEEhRh2?autoplay=1")));
    }
}

// One video at a time: the mini browser's page stops when a row plays on
// the inner page, and the FLV page's file stops when a live row plays.
TEST_F(PlayWindowTest, OneVideoAtATime) {
    PlayRow(false, "abc", "Youtube");  // the maker's page in the mini browser
    TfBrowser& mini = window->fBrowser();
    ASSERT_TRUE(test::WaitForAddress(
        mini.Web1(), Maker() + "?ID=abc&SOURCE=Youtube&CAPTION=" + "Komik%20kediler"));
    window->Ch2()->setChecked(true);
    PlayRow(true, "def", "Youtube");
    const std::string empty = QUrl::fromLocalFile(Q(exe / "Bos.htm")).toEncoded().toStdString();
    EXPECT_TRUE(test::WaitForAddress(mini.Web1(), empty));

    // A file on the FLV page, then a live row: the file stops.
    fs::copy_file(test::MediaFile({"clip.mkv", kClip.c_str()}), disk / "clip.mkv");
    window->OpenAnything(Q(disk / "clip.mkv"));
    // The page plays the file once its folder is listed, off the window's thread.
    ASSERT_TRUE(test::WaitUntil([&] { return window->FlvPlayer().Player() != nullptr; }));
    LocalPlayer* flv = window->FlvPlayer().Player();
    ASSERT_TRUE(test::WaitUntil([&] { return flv->FramesPainted() > 0; }));
    EXPECT_TRUE(test::WaitForAddress(window->Web2(), empty));  // the inner page stopped too
    PlayRow(true, "0B4KaEEhRh2", "YoutubeLive");
    EXPECT_FALSE(flv->Active());
    EXPECT_FALSE(flv->isVisible());
    // And back: the file plays, the live row stops.
    window->OpenAnything(Q(disk / "clip.mkv"));
    EXPECT_TRUE(test::WaitUntil([&] { return flv->Active(); }));
    EXPECT_FALSE(window->InnerPlayer()->Active());
}

// A file opened from outside (the command line, a drop, "Adres aç…") plays
// on the FLV page; an address that is neither a file nor http(s) is said.
TEST_F(PlayWindowTest, FilesAndAddressesOpenedFromOutside) {
    fs::copy_file(test::MediaFile({"clip.mkv", kClip.c_str()}), disk / "clip ğü.mkv");
    const QString file = Q(disk / "clip ğü.mkv");
    EXPECT_EQ(OpenedFromArguments({"pelorin"}), QString());
    EXPECT_EQ(OpenedFromArguments({"pelorin", "--x", file}), file);
    window->OpenAnything(OpenedFromArguments({"pelorin", file}));
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(4));
    ASSERT_TRUE(test::WaitUntil([&] { return window->FlvPlayer().Player() != nullptr; }));
    LocalPlayer* flv = window->FlvPlayer().Player();
    EXPECT_TRUE(test::WaitUntil([&] { return flv->File() == file; })) << flv->File().toStdString();
    flv->Stop();

    // Dropped, as a file manager drops a file.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(window->OpenDropped(data));
    EXPECT_TRUE(test::WaitUntil([&] { return flv->Active() && flv->File() == file; }));

    // Ctrl+L asks, without waiting; the answer opens the address natively.
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    auto* ask = window->findChild<QInputDialog*>(QStringLiteral("OpenAddress"));
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return ask->isVisible(); }));
    EXPECT_EQ(ask->windowTitle(), u"Adres aç…");
    ask->setTextValue(QString::fromStdString(server.Url("/stream/watch?v=0B4KaEEhRh2")));
    ask->accept();
    LocalPlayer* mini = window->fBrowser().Player();
    ASSERT_NE(mini, nullptr);
    EXPECT_FALSE(flv->Active());
    ASSERT_TRUE(test::WaitUntil(
        [&] { return mini->FramesPainted() > 0 || !mini->Message().isEmpty(); }, 60000));
    EXPECT_TRUE(mini->Message().isEmpty()) << mini->Message().toStdString();

    // A link dropped from a web browser plays the same way.
    QMimeData link;
    link.setUrls({QUrl(QString::fromStdString(server.Url("/stream/video/OfUJ-SZNlZs")))});
    EXPECT_TRUE(window->OpenDropped(link));
    EXPECT_EQ(mini->File().toStdString(), server.Url("/stream/video/OfUJ-SZNlZs"));
    EXPECT_TRUE(mini->Active());

    window->OpenAnything(QStringLiteral("ftp://example.test/a.flv"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].second.contains(u"ftp://example.test/a.flv"));
}

// Started on the remembered FLV page, the page shows its welcome text, and
// it comes back after every "Kapat".
class FlvStartTest : public test::MainWindowTest {
  protected:
    test::DemoServer server;
    test::TempFolder disk;
};

TEST_F(FlvStartTest, TheWelcomeTextAtStartAndAfterEveryClose) {
    WriteSettings(test::ShippedSettings(server.HostPort()) + "[STATE]\r\nNode=#2\r\n");
    Open();
    ASSERT_EQ(window->Page1()->currentWidget(), window->Tab(4));
    const std::string welcome = window->Session().Texts().PlayerPageURL() + "?YER=PLAYER";
    EXPECT_TRUE(test::WaitForAddress(window->Web4(), welcome));
    fs::copy_file(test::MediaFile({"clip.mkv", kClip.c_str()}), disk / "clip.mkv");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->FlvPlayer().PlayFile(Q(disk / "clip.mkv"));
        // The page plays the file once its folder is listed, off the window's thread.
        ASSERT_TRUE(test::WaitUntil([&] {
            return window->FlvPlayer().Player() && window->FlvPlayer().Player()->Active();
        }));
        LocalPlayer* player = window->FlvPlayer().Player();
        QTest::mouseClick(test::FindWidget<QWidget>(player, "PlayerClose"), Qt::LeftButton);
        EXPECT_TRUE(window->Web4()->isVisible());
        EXPECT_TRUE(test::WaitForAddress(window->Web4(), welcome));
    }
}

// The player's states in the program: a header-only FLV says it has
// nothing to play and leaves only "Kapat" acting; a file with sound only
// says it has no picture; full screen says how to leave it.
TEST_F(FlvStartTest, PlayerStatesOnTheFlvPage) {
    WriteSettings(test::ShippedSettings(server.HostPort()));
    Open();
    const std::string h264 = test::ReadFileBytes(
        test::MediaFile({"h264.flv",
                         "-f lavfi -i testsrc2=size=160x120:rate=15:duration=10 "
                         "-f lavfi -i sine=frequency=440:duration=10 -c:v libx264 "
                         "-preset ultrafast -g 45 -pix_fmt yuv420p -c:a aac -b:a 32k"}));
    test::WriteFileBytes(disk / "header.flv", h264.substr(0, 600));
    window->OpenAnything(Q(disk / "header.flv"));
    ASSERT_TRUE(test::WaitUntil([&] { return window->FlvPlayer().Player() != nullptr; }));
    LocalPlayer* player = window->FlvPlayer().Player();
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Message().isEmpty(); }, 20000));
    EXPECT_EQ(player->Message(),
              u"header.flv oynatılamıyor: oynatılacak görüntü ya da ses bulunamadı.");
    for (const char* name : {"PlayerPlay", "PlayerMute", "PlayerVolume", "PlayerFullScreen"}) {
        EXPECT_FALSE(test::FindWidget<QWidget>(player, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(test::FindWidget<QWidget>(player, "PlayerClose")->isEnabled());

    window->OpenAnything(
        Q(test::MediaFile({"sound.flv",
                           "-f lavfi -i sine=frequency=440:duration=10 -c:a libmp3lame -ar 22050 "
                           "-b:a 32k"})));
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Still().isEmpty(); }, 20000));
    EXPECT_EQ(player->Still(), u"Bu dosyada görüntü yok, yalnızca ses.");
    EXPECT_TRUE(test::FindWidget<QWidget>(player, "PlayerPlay")->isEnabled());

    auto* full = test::FindWidget<QToolButton>(player, "PlayerFullScreen");
    QTest::mouseClick(full, Qt::LeftButton);
    EXPECT_TRUE(player->FullScreen());
    EXPECT_EQ(full->text(), u"Tam ekrandan çık");
    QTest::keyClick(player, Qt::Key_Escape);
    EXPECT_EQ(full->text(), u"Tam ekran");
}

}  // namespace
}  // namespace pelorin
