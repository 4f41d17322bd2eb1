// The whole program on the desktop: the screensaver kept off while its
// player plays, a later start handing over a file, and the look following
// the desktop's colour scheme; all on a session bus of the test's own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QBuffer>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

#include "app/Program.h"
#include "app/TfMain.h"
#include "desktop/DesktopNotices.h"
#include "desktop/InstanceHandover.h"
#include "desktop/qt/AppearanceWatcher.h"
#include "desktop/qt/DesktopServices.h"
#include "desktop/qt/InstanceServer.h"
#include "library/db/LibraryStores.h"
#include "library/player/Player.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LibraryWindow.h"
#include "library/qt/LocalPlayer.h"
#include "settings/text/Codec.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/BusStandIns.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/TestMedia.h"

namespace pelorin::test {
namespace {

namespace fs = std::filesystem;

// Ten seconds of picture and sound.
std::filesystem::path TenSeconds() {
    static const std::string arguments =
        "-f lavfi -i testsrc2=size=160x120:rate=15:duration=10 "
        "-f lavfi -i sine=frequency=440:duration=10 "
        "-c:v libx264 -preset ultrafast -g 45 -pix_fmt yuv420p -c:a aac -b:a 32k";
    return MediaFile({"desktop-ten-seconds.mp4", arguments.c_str()});
}

class DesktopWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // The maker's server refuses at once: the start-up texts are not waited for.
        WriteSettings(ShippedSettings(RefusedHostPort()));
        seams = [this](ProgramSeams& s) {
            s.sessionBus = bus.Address();
            s.instanceSocket = socket;
        };
    }

    LocalPlayer* Player() const {
        FlvPlayerPage* page = window->FlvPlayerIfMade();
        return page ? page->Player() : nullptr;
    }

    // A method of the player's interface, from the test's connection.
    void Mpris(const char* method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.pelorin"),
            QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(method));
        call.setArguments(arguments);
        QDBusPendingCall pending = bus.Connection().asyncCall(call, 5000);
        EXPECT_TRUE(WaitUntil([&] { return pending.isFinished(); })) << method;
        EXPECT_FALSE(pending.isError()) << method << pending.error().message().toStdString();
    }

    PrivateBus bus;
    TempFolder runtime;  // the program's $XDG_RUNTIME_DIR
    fs::path socket;     // empty: the program does not listen
};

TEST_F(DesktopWindowTest, TheScreenStaysAwakeWhileAVideoPlays) {
    ASSERT_FALSE(bus.Address().empty());
    ScreenSaverStandIn screensaver(bus.Connection());
    const fs::path video = runtime / "clip.mp4";
    fs::copy_file(TenSeconds(), video);
    Open(false);
    const auto saw = [&](const QStringList& calls) {
        return WaitUntil([&] { return screensaver.calls == calls; }, 10000);
    };

    window->PlayLocalFile(QString::fromStdString(video.string()));
    EXPECT_TRUE(saw({"Inhibit 1"})) << screensaver.calls.join(u',').toStdString();
    // The player, made now, is named for screen readers.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Player())->text(QAccessible::Name),
              u"Video oynatıcı");
    // Paused and played on through the desktop's media controls.
    Mpris("Pause");
    EXPECT_TRUE(saw({"Inhibit 1", "UnInhibit 1"}));
    EXPECT_FALSE(Player()->Playing());
    Mpris("PlayPause");
    EXPECT_TRUE(saw({"Inhibit 1", "UnInhibit 1", "Inhibit 2"}));
    EXPECT_TRUE(Player()->Playing());
    // To the last second: the end lets the screensaver be.
    ASSERT_TRUE(WaitUntil([&] { return Player()->Length() > 0; }));
    Mpris("Seek", {qlonglong((Player()->Length() - 500) * 1000)});
    EXPECT_TRUE(saw({"Inhibit 1", "UnInhibit 1", "Inhibit 2", "UnInhibit 2"}));
    // Played again, then "Kapat".
    Mpris("Play");
    EXPECT_TRUE(saw({"Inhibit 1", "UnInhibit 1", "Inhibit 2", "UnInhibit 2", "Inhibit 3"}));
    QTest::mouseClick(FindWidget<QAbstractButton>(Player(), "PlayerClose"), Qt::LeftButton);
    EXPECT_TRUE(
        saw({"Inhibit 1", "UnInhibit 1", "Inhibit 2", "UnInhibit 2", "Inhibit 3", "UnInhibit 3"}));
    // Playing when the program ends.
    window->PlayLocalFile(QString::fromStdString(video.string()));
    EXPECT_TRUE(WaitUntil([&] { return screensaver.Held() == 1; }, 10000));
    window = nullptr;
    program.reset();
    EXPECT_TRUE(WaitUntil([&] { return screensaver.Held() == 0; }))
        << screensaver.calls.join(u',').toStdString();
}

// The watch queue is the media keys' "next": the desktop sees there is one,
// and Next plays its first entry.
TEST_F(DesktopWindowTest, NextPlaysTheWatchQueue) {
    ASSERT_FALSE(bus.Address().empty());
    const fs::path first = runtime / "first.mp4", second = runtime / "second.mp4";
    fs::copy_file(TenSeconds(), first);
    fs::copy_file(TenSeconds(), second);
    Open(false);
    const auto canGoNext = [&] {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.pelorin"),
            QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("CanGoNext");
        QDBusPendingCall pending = bus.Connection().asyncCall(get, 5000);
        EXPECT_TRUE(WaitUntil([&] { return pending.isFinished(); }));
        return pending.reply().arguments().value(0).value<QDBusVariant>().variant().toBool();
    };
    EXPECT_FALSE(canGoNext());
    for (const fs::path& file : {first, second}) {
        window->Library().AddToQueue(
            {kLocalFileSource, file.string(), "", file.filename().string(), "", "", 0});
    }
    EXPECT_TRUE(canGoNext());
    Mpris("Next");
    ASSERT_TRUE(WaitUntil([&] { return Player() && Player()->Playing(); }));
    EXPECT_EQ(Player()->File().toStdString(), first.string());
}

TEST_F(DesktopWindowTest, ALaterStartHandsOverItsFile) {
    socket = InstanceSocketPath(runtime.Path());
    ASSERT_FALSE(socket.empty());
    const fs::path folder = runtime / "videos";
    fs::create_directories(folder);
    fs::copy_file(TenSeconds(), folder / "klip.mp4");
    Open(false);
    ASSERT_TRUE(program->Desktop().Instances().Listening());

    // The later start, with a name relative to its own folder: it ends at
    // once, and the file plays in the window there.
    const auto start = [&](const QStringList& arguments) {
        QProcess later;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.Path()));
        later.setProcessEnvironment(env);
        later.setWorkingDirectory(QString::fromStdString(folder.string()));
        later.start(QStringLiteral(PELORIN_BIN_DIR "/pelorin"), arguments);
        EXPECT_TRUE(later.waitForStarted(5000));
        EXPECT_TRUE(WaitUntil([&] { return later.state() == QProcess::NotRunning; }, 10000));
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    };
    EXPECT_EQ(start({QStringLiteral("klip.mp4")}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Player() != nullptr; }));
    EXPECT_EQ(Player()->File().toStdString(), (folder / "klip.mp4").string());
    EXPECT_TRUE(WaitUntil([&] { return Player()->Playing(); }));
    // Nothing to open: the window only comes to the front.
    EXPECT_EQ(start({}), 0);

    // An address is handed over as it is (Qt's options and their values
    // left out), for the window to play as `pelorin ADDRESS` does.
    QStringList asked;
    QObject::connect(program.get(), &Program::openRequested,
                     [&](const QString& what) { asked << what; });
    const QString address =
        QString::fromStdString("http://" + RefusedHostPort() + "/watch?v=abcdefghijk");
    EXPECT_EQ(start({QStringLiteral("-style"), QStringLiteral("fusion"), address}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList{address});
}

TEST_F(DesktopWindowTest, TheLookFollowsTheDesktopAndTheSetting) {
    ASSERT_FALSE(bus.Address().empty());
    PortalStandIn portal(bus.Connection(), 1);  // prefers dark
    Open(false);
    const auto looks = [&](Look look) {
        return WaitUntil([&] { return program->Desktop().Appearance().Current() == look; });
    };
    const QString darkWindow = QStringLiteral("#22271A");
    EXPECT_TRUE(looks(Look::kDark));
    EXPECT_TRUE(window->styleSheet().contains(darkWindow));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(darkWindow));
    // Prefers light, while the program runs. Told again until it is heard:
    // the program listens only to the portal's owner once it has learnt who
    // that is, which a busy bus may take a moment to say.
    EXPECT_TRUE(WaitUntil(
        [&] {
            portal.Change(2);
            return program->Desktop().Appearance().Current() == Look::kLight;
        },
        5000));
    EXPECT_FALSE(window->styleSheet().contains(darkWindow));

    // The setting wins over the desktop, and "system" gives it back.
    auto* choice = Find<QComboBox>("setAppearance");
    ASSERT_NE(choice, nullptr);
    choice->setCurrentIndex(2);  // Koyu
    EXPECT_TRUE(looks(Look::kDark));
    EXPECT_NE(SettingsBytes().find("Appearance=dark"), std::string::npos);
    choice->setCurrentIndex(0);
    EXPECT_TRUE(looks(Look::kLight));
}

// A followed channel's videos are told to the desktop once, by channel.
TEST(DesktopFollowTest, NewVideosOfAFollowedChannelAreNotified) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    NotificationsStandIn notifications(bus.Connection());
    DemoServer server;
    TempFolder exe;
    DialogRecorder dialogs;
    RecordingLauncher launcher;
    FakeDesktop desktop;
    WriteFileBytes(exe / "pelorin.Ini", ShippedSettings(server.HostPort()));
    ASSERT_TRUE(MakeFavoritesFile(exe / "Tarvesk.sys"));
    auto program = StartProgram(exe.Path(), dialogs, launcher, desktop, true, {},
                                [&](ProgramSeams& s) { s.sessionBus = bus.Address(); });
    LibraryWindow& library = program->fMain().Library();
    int refreshes = 0;
    QObject::connect(&library, &LibraryWindow::refreshed, [&] { ++refreshes; });
    ASSERT_TRUE(library.Follow("YoutubeLive", "UCkediDunyasi0000000000", ""));
    ASSERT_TRUE(WaitUntil([&] { return refreshes == 1; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return notifications.notices.size() == 1; }));
    EXPECT_EQ(notifications.notices[0].summary, u"Yeni videolar: Kedi Dünyası");
    EXPECT_FALSE(notifications.notices[0].body.isEmpty());
    // Read again: nothing new, nothing told.
    library.Refresh();
    ASSERT_TRUE(WaitUntil([&] { return refreshes == 2; }, 30000));
    // A notice sent after it arrives after anything the refresh sent.
    program->Desktop().Notices().DownloadFinished("/tmp/marker.mp4");
    ASSERT_TRUE(WaitUntil([&] { return notifications.notices.size() >= 2; }));
    EXPECT_EQ(notifications.notices.size(), 2u);
    EXPECT_EQ(notifications.notices.back().body, u"marker.mp4");
}

// A live row played in the program's own player ("Video İzle"): the desktop
// sees its title, its watch page and its picture as a file; the screensaver
// waits while it plays.
TEST(DesktopRemoteTest, ALiveVideosTitleAndPictureReachTheDesktop) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    ScreenSaverStandIn screensaver(bus.Connection());
    DemoServer server;
    TempFolder exe;
    DialogRecorder dialogs;
    RecordingLauncher launcher;
    FakeDesktop desktop;
    WriteFileBytes(exe / "pelorin.Ini", ShippedSettings(server.HostPort()));
    ASSERT_TRUE(MakeFavoritesFile(exe / "Tarvesk.sys"));
    auto program = StartProgram(exe.Path(), dialogs, launcher, desktop, true, {},
                                [&](ProgramSeams& s) { s.sessionBus = bus.Address(); });
    TfMain& window = program->fMain();

    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    Player player(window);
    player.Play(true, window.Session().Texts().PlayerPageURL(),
                {"0B4KaEEhRh2", "YoutubeLive", codec::T("Komik kediler"), jpeg.toStdString()},
                window.Session().Settings());
    LocalPlayer* inner = window.InnerPlayerIfMade();
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return inner->Playing() || !inner->Message().isEmpty(); }, 60000));
    ASSERT_TRUE(inner->Message().isEmpty()) << inner->Message().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return screensaver.Held() == 1; }, 10000));

    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.pelorin"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    QDBusPendingCall pending = bus.Connection().asyncCall(get, 5000);
    ASSERT_TRUE(WaitUntil([&] { return pending.isFinished(); }));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(
        pending.reply().arguments().value(0).value<QDBusVariant>().variant());
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), u"Komik kediler");
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(), inner->File());
    const QUrl art(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    QFile shown(art.toLocalFile());
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll(), jpeg);

    inner->Stop();
    EXPECT_TRUE(WaitUntil([&] { return screensaver.Held() == 0; }, 10000));
}

}  // namespace
}  // namespace pelorin::test
