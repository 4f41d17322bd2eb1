// The program on a session bus of the test's own: the media controls as the
// desktop drives them, the screensaver kept off while a video plays, the
// notifications, and the portal's colour scheme.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLocalSocket>
#include <memory>
#include <thread>

#include "desktop/DesktopNotices.h"
#include "desktop/InstanceHandover.h"
#include "desktop/MediaControls.h"
#include "desktop/qt/DesktopNotifier.h"
#include "desktop/qt/DesktopServices.h"
#include "desktop/qt/InstanceServer.h"
#include "desktop/qt/MprisService.h"
#include "settings/IniFile.h"
#include "settings/text/Codec.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/BusStandIns.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin {
namespace {

using test::WaitUntil;

// The names are spelled out as a client would write them, and the first test compares kMpris with
// what the service reports. Ask() sends its calls to kMpris at kPath, while kPlayer serves both as
// the interface of a call and as an argument of Get and Set.
const QString kMpris = QStringLiteral("org.mpris.MediaPlayer2.pelorin");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A player that does what it is told, and records it.
class FakeControls : public MediaControls {
  public:
    PlaybackState State() const override { return state; }
    MediaInfo Info() const override { return info; }
    std::int64_t PositionUs() const override { return positionUs; }
    double Volume() const override { return volume; }
    // SetVolume and SetPosition record the call but do not announce a change, unlike Play, Pause
    // and Stop, which go through Set(). The Seeked signal awaited further down therefore does not
    // come from a Changed() here.
    void SetVolume(double v) override {
        volume = v;
        calls.push_back("SetVolume");
    }
    void Play() override { Set(PlaybackState::kPlaying, "Play"); }
    void Pause() override { Set(PlaybackState::kPaused, "Pause"); }
    void Stop() override { Set(PlaybackState::kStopped, "Stop"); }
    void SetPosition(std::int64_t us) override {
        positionUs = us;
        calls.push_back("SetPosition " + std::to_string(us));
    }
    bool CanGoNext() const override { return hasNext; }
    bool CanGoPrevious() const override { return hasPrevious; }
    void Next() override { calls.push_back("Next"); }
    void Previous() override { calls.push_back("Previous"); }

    // The state is stored before Changed(), so that whoever is told finds the new one. The tests
    // also call this directly to act as a player that changed by itself.
    void Set(PlaybackState s, const char* call) {
        state = s;
        calls.push_back(call);
        Changed();
    }
    // Lets a test alter several fields first and then announce them together as one change.
    void Tell() { Changed(); }

    PlaybackState state = PlaybackState::kPaused;
    MediaInfo info;
    // In microseconds: 20 s into the clip of 60 s that SetUp describes. The expected seek results
    // are worked out from this value.
    std::int64_t positionUs = 20'000'000;
    double volume = 0.5;
    bool hasNext = false, hasPrevious = false;
    std::vector<std::string> calls;
};

// An asynchronous call from the test's connection, answered while events are
// handled: the service answers on this thread's event loop.
QDBusMessage Ask(QDBusConnection bus, const QString& interface, const QString& method,
                 const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kMpris, kPath, interface, method);
    call.setArguments(arguments);
    // A blocking call would hold up the very thread that has to answer it. The call also finishes
    // with an error reply after 5000 ms, so a finished call is not yet a successful one, and
    // callers who care look at the reply's type.
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    EXPECT_TRUE(WaitUntil([&] { return pending.isFinished(); })) << method.toStdString();
    return pending.reply();
}

// Reads one property of the player interface as a client does. An error reply or an empty one
// gives an invalid QVariant.
QVariant Property(QDBusConnection bus, const QString& name) {
    const QDBusMessage reply = Ask(bus, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("Get"), {kPlayer, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Get answers with a D-Bus variant, so the value is unwrapped twice: from the reply's argument
    // to the QDBusVariant, then to what it holds.
    return reply.arguments().front().value<QDBusVariant>().variant();
}

// Puts the service on one connection to the private bus and calls it over another, as two programs
// would. The player behind it is the fake: tests set its fields, call over the bus and then read
// its list of calls. Service and test share one thread, so answers arrive only while events are
// handled.
class MprisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon could not be started";
        // The space in the picture's path and the non-ASCII letters are there to be checked on the
        // other side, where the path has to arrive as a file URL with %20. The last value is the
        // length, 60 s in microseconds.
        controls.info = {"clip-1",          codec::T("Güzel video"),         codec::T("Kanal Ş"),
                         "/tmp/clip 1.jpg", "https://example.org/watch?v=1", 60'000'000};
        program = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()),
                                                QStringLiteral("mpris-test-program"));
        // The first hook answers Raise and the third OpenUri. The second is left empty, and no
        // test here calls for it.
        service = std::make_unique<MprisService>(
            program, controls,
            MprisService::Hooks{
                [this] { ++raised; }, {}, [this](const QString& what) { opened << what; }});
        // The listener dereferences service, so it is set once that exists. For the same reason
        // controls must not announce a change after TearDown has let the service go.
        controls.SetListener([this] { service->ControlsChanged(); });
    }
    void TearDown() override {
        // The service works on the program's connection, so it goes before that is closed. Closing
        // it by name also frees the name for the next test's SetUp.
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-program"));
    }

    // Declared first and so destroyed last: the daemon outlives the members that use it.
    test::PrivateBus bus;
    FakeControls controls;
    // QDBusConnection has no default constructor, so it is given a name here and replaced by the
    // real connection in SetUp.
    QDBusConnection program{QString()};
    std::unique_ptr<MprisService> service;
    int raised = 0;
    QStringList opened;
};

TEST_F(MprisTest, TheMethodsReachThePlayer) {
    ASSERT_EQ(service->ServiceName(), kMpris);
    QDBusConnection me = bus.Connection();
    // The daemon answers this, not the service. It is a process of its own, so a blocking call
    // does no harm here.
    EXPECT_TRUE(me.interface()->isServiceRegistered(kMpris).value());

    struct Case {
        const char* method;
        QVariantList arguments;
        PlaybackState before;
        std::vector<std::string> calls;
    };
    const QDBusObjectPath track(service->TrackPath());
    // Seek is held within the clip, while SetPosition outside it is dropped. 20 s - 60 s would be
    // -40 s and becomes 0; 20 s + 90 s would be 110 s and becomes the length, 60 s; but
    // SetPosition to 61 s leaves no call at all.
    const std::vector<Case> cases = {
        {"PlayPause", {}, PlaybackState::kPaused, {"Play"}},
        {"PlayPause", {}, PlaybackState::kPlaying, {"Pause"}},
        {"Play", {}, PlaybackState::kStopped, {"Play"}},
        {"Pause", {}, PlaybackState::kPlaying, {"Pause"}},
        {"Stop", {}, PlaybackState::kPlaying, {"Stop"}},
        // No queue: Next and Previous do nothing.
        {"Next", {}, PlaybackState::kPlaying, {}},
        {"Previous", {}, PlaybackState::kPlaying, {}},
        // From 20 s: ten on, ten back, before the start, past the end.
        {"Seek", {qlonglong(10'000'000)}, PlaybackState::kPlaying, {"SetPosition 30000000"}},
        {"Seek", {qlonglong(-10'000'000)}, PlaybackState::kPlaying, {"SetPosition 10000000"}},
        {"Seek", {qlonglong(-60'000'000)}, PlaybackState::kPlaying, {"SetPosition 0"}},
        {"Seek", {qlonglong(90'000'000)}, PlaybackState::kPlaying, {"SetPosition 60000000"}},
        {"SetPosition",
         {QVariant::fromValue(track), qlonglong(5'000'000)},
         PlaybackState::kPlaying,
         {"SetPosition 5000000"}},
        // Another track's position, or one past the end, is ignored.
        {"SetPosition",
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/pelorin/track/00"))),
          qlonglong(5'000'000)},
         PlaybackState::kPlaying,
         {}},
        {"SetPosition",
         {QVariant::fromValue(track), qlonglong(61'000'000)},
         PlaybackState::kPlaying,
         {}},
    };
    for (const Case& c : cases) {
        // The fake keeps what the case before did to it, so state and position are put back each
        // time. Without that, the second Seek would start from 30 s and give 20 s, not 10 s. The
        // fields are written directly, which records nothing and announces nothing.
        controls.state = c.before;
        controls.positionUs = 20'000'000;
        controls.calls.clear();
        const QDBusMessage reply = Ask(me, kPlayer, QString::fromLatin1(c.method), c.arguments);
        // Calls that are to be ignored must still get an ordinary reply, not an error.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method;
        EXPECT_EQ(controls.calls, c.calls) << c.method;
    }

    // With a queue, Next and Previous go to it.
    controls.hasNext = controls.hasPrevious = true;
    // The two flags were set without Tell(), so the service has to ask the player when the call
    // comes in, not rely on what it was last told.
    controls.calls.clear();
    Ask(me, kPlayer, QStringLiteral("Next"));
    Ask(me, kPlayer, QStringLiteral("Previous"));
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"Next", "Previous"}));

    Ask(me, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    EXPECT_EQ(raised, 1);
    Ask(me, kPlayer, QStringLiteral("OpenUri"), {QStringLiteral("file:///tmp/a.mp4")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("file:///tmp/a.mp4")});
}

TEST_F(MprisTest, PropertiesAndTheirChanges) {
    QDBusConnection me = bus.Connection();
    // Listens before anything changes, since a signal sent earlier would not be delivered to it.
    test::PlayerSignals sent(me, kMpris);

    // A map inside a variant arrives as a QDBusArgument still to be decoded, hence qdbus_cast and
    // not toMap().
    const QVariantMap metadata = qdbus_cast<QVariantMap>(Property(me, QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              service->TrackPath());
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), u"Güzel video");
    // The player has one artist as plain text, but the property is a list of strings.
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("Kanal Ş")});
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 60'000'000);
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:artUrl")).toString(),
              u"file:///tmp/clip%201.jpg");
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              u"https://example.org/watch?v=1");
    EXPECT_EQ(Property(me, QStringLiteral("PlaybackStatus")).toString(), u"Paused");
    EXPECT_EQ(Property(me, QStringLiteral("Position")).toLongLong(), 20'000'000);
    EXPECT_EQ(Property(me, QStringLiteral("Volume")).toDouble(), 0.5);
    EXPECT_EQ(Property(me, QStringLiteral("Rate")).toDouble(), 1.0);
    EXPECT_FALSE(Property(me, QStringLiteral("CanGoNext")).toBool());
    EXPECT_TRUE(Property(me, QStringLiteral("CanSeek")).toBool());

    // A change of the player is sent, only what changed.
    controls.Set(PlaybackState::kPlaying, "Play");
    ASSERT_TRUE(WaitUntil([&] { return !sent.changes.empty(); }));
    EXPECT_EQ(sent.changes.back().keys(), QStringList{QStringLiteral("PlaybackStatus")});
    EXPECT_EQ(sent.changes.back().value(QStringLiteral("PlaybackStatus")).toString(), u"Playing");
    controls.hasNext = true;
    controls.info.title = "Next one";
    controls.info.id = "clip-2";
    controls.Tell();
    // Three fields changed but there was one Tell(), so one more signal is awaited, and both
    // CanGoNext and Metadata are looked for in it.
    ASSERT_TRUE(WaitUntil([&] { return sent.changes.size() == 2; }));
    EXPECT_TRUE(sent.changes.back().value(QStringLiteral("CanGoNext")).toBool());
    EXPECT_TRUE(sent.changes.back().contains(QStringLiteral("Metadata")));

    // Volume set from the desktop, and a seek told as Seeked.
    QDBusMessage set = QDBusMessage::createMethodCall(
        kMpris, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant. A bare 0.25 would go out as a double and not match
    // the method's signature.
    set << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(0.25));
    QDBusPendingCall pending = me.asyncCall(set);
    ASSERT_TRUE(WaitUntil([&] { return pending.isFinished(); }));
    EXPECT_EQ(controls.volume, 0.25);
    Ask(me, kPlayer, QStringLiteral("Seek"), {qlonglong(5'000'000)});
    ASSERT_TRUE(WaitUntil([&] { return !sent.seeks.empty(); }));
    // Seeked carries the new position, not the distance moved: 20 s + 5 s = 25 s.
    EXPECT_EQ(sent.seeks.back(), 25'000'000);
}

// Without a bus the services are there and say nothing; the setting off,
// the player is not on the bus, and comes when it is turned on again.
TEST(DesktopServicesTest, NoBusAndTheSettingOff) {
    test::TempFolder folder;
    const IniFile settings(folder.Path() / "pelorin.Ini");
    {
        DesktopServices none({"", "", &settings, [] { return std::string("TR"); }, {}}, {});
        EXPECT_FALSE(none.BusConnected());
        EXPECT_EQ(none.Mpris(), nullptr);
        // There is no result to check: Notices() must give something that can be called without a
        // bus, and the call must return.
        none.Notices().DownloadFinished("/tmp/a.mp4");  // goes nowhere
    }
    test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    settings.WriteIni("DESKTOP", "MediaControls", "0");
    DesktopServices services({bus.Address(), "", &settings, [] { return std::string("TR"); }, {}},
                             {});
    EXPECT_TRUE(services.BusConnected());
    EXPECT_EQ(services.Mpris(), nullptr);
    EXPECT_FALSE(bus.Connection().interface()->isServiceRegistered(kMpris).value());
    settings.WriteIni("DESKTOP", "MediaControls", "1");
    // Writing the file does not by itself bring the player onto the bus; this call has the
    // services look at the setting again, so it comes after the write.
    services.SettingsChanged();
    ASSERT_NE(services.Mpris(), nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] { return bus.Connection().interface()->isServiceRegistered(kMpris).value(); }, 5000));
}

TEST(DesktopNotifierTest, NoticesReachTheService) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    test::NotificationsStandIn standIn(bus.Connection());
    test::TempFolder folder;
    // The shipped file holds the English texts.
    test::WriteFileBytes(folder.Path() / "pelorin.Ini", test::ShippedSettings("127.0.0.1:1"));
    const IniFile settings(folder.Path() / "pelorin.Ini");
    // Captured by reference, so assigning to it later changes the language of the notices that
    // follow. It is declared before services and so outlives them.
    std::string lang = "ENG";
    DesktopServices services({bus.Address(), "", &settings, [&lang] { return lang; }, {}}, {});
    DesktopNotices& notices = services.Notices();

    notices.DownloadFinished("/home/u/Videolar/klip <1>.mp4");
    notices.DownloadFailed(codec::T("ağ hatası"));
    std::vector<std::string> titles;
    // Seven titles, two more than the notice lists: five are named and 7 - 5 = 2 are counted in
    // its last line.
    for (int i = 1; i <= 7; ++i) titles.push_back("Video " + std::to_string(i));
    notices.NewVideos("Kanal", titles);
    notices.NewVideos("Kanal", {});  // nothing new: no notice
    // Notices from one sender arrive in the order sent, so they can be compared by index below.
    ASSERT_TRUE(WaitUntil([&] { return standIn.notices.size() == 3; }));
    struct Expected {
        const char* summary;
        const char* body;
    };
    const Expected expected[] = {
        {"Download finished", "klip &lt;1&gt;.mp4"},  // markup in the name stays text
        {"Download failed", "ağ hatası"},
        {"New videos from Kanal", "Video 1\nVideo 2\nVideo 3\nVideo 4\nVideo 5\nand 2 more"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(standIn.notices[i].summary, QString::fromUtf8(expected[i].summary)) << i;
        EXPECT_EQ(standIn.notices[i].body, QString::fromUtf8(expected[i].body)) << i;
        EXPECT_EQ(standIn.notices[i].application, u"Pelorin");
        EXPECT_EQ(standIn.notices[i].icon, u"org.pelorin.Pelorin");
    }

    // Turned off: nothing more; in Turkish when it is on again.
    settings.WriteIni("DESKTOP", "Notifications", "0");
    // Nothing waits for this to stay away. Had it been sent, it would arrive before the next
    // notice, and the fourth would not be the Turkish one. SettingsChanged() is not called here,
    // so the setting has to be read for the notice itself.
    notices.DownloadFailed("x");
    settings.WriteIni("DESKTOP", "Notifications", "1");
    lang = "TR";
    notices.DownloadFinished("/tmp/b.mp4");
    ASSERT_TRUE(WaitUntil([&] { return standIn.notices.size() == 4; }));
    EXPECT_EQ(standIn.notices.back().summary, u"İndirme bitti");
}

// A socket file left by a program that ended is taken over; one where a
// program listens is left to it. A connection that sends what is no
// handover is dropped, and the next is still heard.
TEST(InstanceServerTest, TakesOverOnlyALeftFile) {
    test::TempFolder runtime;
    const std::filesystem::path socket = InstanceSocketPath(runtime.Path());
    {
        // Binding creates the file and closing the descriptor does not remove it, so what stays is
        // a socket file at which nobody listens.
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(left);
    }
    InstanceServer first(socket);
    EXPECT_TRUE(first.Listening());
    struct stat st {};
    ASSERT_EQ(::stat(socket.c_str(), &st), 0);
    // The mask keeps the bits of group and others: mode 0600 gives 0, while 0755 would give 055.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is its user's alone";
    // Made while the first still listens. The handover at the end, which has to reach the first,
    // shows that this one left the file in place.
    InstanceServer second(socket);
    EXPECT_FALSE(second.Listening());

    QStringList got;
    QObject::connect(&first, &InstanceServer::received,
                     [&](const QStringList& words) { got = words; });
    {
        QLocalSocket garbage;
        garbage.connectToServer(QString::fromStdString(socket.string()));
        // The system completes the connection from the listening queue, so this can block although
        // the server has not yet handled it. Waiting for the server to hang up needs the event
        // loop, hence WaitUntil below.
        ASSERT_TRUE(garbage.waitForConnected(2000));
        garbage.write("GET / HTTP/1.0\r\n\r\n");
        garbage.flush();
        EXPECT_TRUE(WaitUntil([&] { return garbage.state() == QLocalSocket::UnconnectedState; }));
    }
    // HandOver blocks until it has an outcome, and the server it talks to runs on this thread's
    // event loop. Called here directly, it would keep the server from answering.
    std::thread later([&] {
        EXPECT_EQ(HandOver(socket, {"/v/a.mp4"}, std::chrono::seconds(5)), Handover::kDelivered);
    });
    // Events have to be handled before the join, or the other thread would wait for a server that
    // cannot run. This is EXPECT and not ASSERT because returning with the thread unjoined would
    // end the whole test program.
    EXPECT_TRUE(WaitUntil([&] { return !got.isEmpty(); }));
    later.join();
    EXPECT_EQ(got, QStringList{QStringLiteral("/v/a.mp4")});
}

}  // namespace
}  // namespace pelorin
