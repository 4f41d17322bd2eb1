// The captions as the window manager reads them on an X11 desktop
// (_NET_WM_NAME), which can differ from what windowTitle() returns. Runs
// under Xvfb with the xcb platform (a test of its own in the test command);
// off screen there is no X server to ask, and the test is skipped.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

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
    return reply ? reply->atom : XCB_ATOM_NONE;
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

}  // namespace
}  // namespace pelorin::test
