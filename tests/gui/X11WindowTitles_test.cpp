// What only an X server shows: the captions as the window manager reads
// them (_NET_WM_NAME, which can differ from what windowTitle() returns), and
// a screenshot of a video playing. Runs
// under Xvfb with the xcb platform (a test of its own in the test command);
// off screen there is no X server to ask, and the test is skipped.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "demo/Download.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window's _NET_WM_NAME (UTF-8) as the X server holds it.
QString NetWmName(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, Atom(connection, "_NET_WM_NAME"),
                                                Atom(connection, "UTF8_STRING"), 0, 1024),
                               nullptr),
        &std::free);
    if (!reply) return QStringLiteral("(no answer)");
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

using X11WindowTitles = MainWindowTest;

TEST_F(X11WindowTitles, CaptionsReadExactlyAsSet) {
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X server (xcb)";
    DemoServer server;
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->fBrowser().ShowBeside(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->fBrowser()));
    EXPECT_EQ(NetWmName(window->fBrowser()), u"Tarvesk Mini Browser");
    EXPECT_EQ(NetWmName(*window), u"Pelorin");
}

// A frame of the demo server's FLV playing in the FLV Player page, as the X
// server shows it; the screenshot stays in the build folder
// (flv-player-xvfb.png). Its colours are the video's own: the progress bar
// along the bottom of each frame is red.
TEST_F(X11WindowTitles, ScreenshotOfTheDemoFlvPlaying) {
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X server (xcb)";
    DemoServer server;
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TempFolder videos;
    WriteFileBytes(videos / "demo.flv", demo::FlvVideo("screenshot"));
    auto* tree = FindWidget<QTreeWidget>(window, "Tree1");
    ClickNode(tree, NodeAt(tree, 10));  // FLV Player
    ASSERT_EQ(window->Page1()->currentWidget(), window->Tab(4));
    window->FlvPlayer().PlayFile(QString::fromStdString((videos / "demo.flv").string()));
    ASSERT_TRUE(WaitUntil([&] { return !window->FlvPlayer().Listing(); }));  // then it plays
    LocalPlayer* player = window->FlvPlayer().Player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return player->FramesPainted() >= 3; }, 30000));
    player->TogglePause();  // the frame stays while the screen is read
    QWidget* picture = player->findChild<QWidget*>(QStringLiteral("PlayerPicture"));
    picture->repaint();
    QTest::qWait(200);  // the X server shows what was painted

    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window->winId());
    ASSERT_FALSE(shot.isNull());
    const QString file = QStringLiteral(PELORIN_BIN_DIR "/../flv-player-xvfb.png");
    EXPECT_TRUE(shot.save(file));
    // The picture's area holds the video's colours, not black.
    const QRect area(picture->mapTo(window, QPoint(0, 0)), picture->size());
    const QImage frame = shot.toImage().copy(area);
    EXPECT_GT(Colours(frame), 3) << file.toStdString();
    // The 128 x 96 video fills the height or the width, centred; near the
    // left end of its bottom rows is the red bar.
    const double scale = std::min(frame.width() / 128.0, frame.height() / 96.0);
    const QPoint origin((frame.width() - qRound(128 * scale)) / 2,
                        (frame.height() - qRound(96 * scale)) / 2);
    const QColor bar = frame.pixelColor(origin + QPoint(qRound(3 * scale), qRound(93 * scale)));
    EXPECT_NEAR(bar.red(), 230, 12) << file.toStdString();
    EXPECT_NEAR(bar.green(), 40, 12);
    EXPECT_NEAR(bar.blue(), 40, 12);
    EXPECT_TRUE(player->Message().isEmpty()) << player->Message().toStdString();
}

}  // namespace
}  // namespace pelorin::test
