#include "app/Engine.h"

#include <QApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

#include "app/Pictures.h"
#include "settings/qt/LoopbackInterceptor.h"

namespace pelorin {
namespace {

QtMessageHandler qtHandler = nullptr;

// Without a GL integration Qt says once that it cannot make a GL context:
// that is intended here (see PrepareEngine) and no news to the user.
void DropNoGlNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(u"QXcbIntegration: Cannot create platform OpenGL context")) return;
    qtHandler(type, context, message);
}

}  // namespace

// Memory, measured under Xvfb: the pages are small and static, so
// - one renderer process serves all views (each further one costs tens of
//   megabytes),
// - the views are composited in software: every view's OpenGL context on a
//   software GL cost about 90 MB in all, and
// - the renderer keeps its caches and heaps small (the engine's low-end
//   device mode, and a young generation of 1 MB for scripts): each
//   thumbnail is a page of its own, and over eight searches of 61 pictures
//   the renderer otherwise grew by about 75 MB and kept it
//   (bench/pictures_guibench: 92 MB above idle at most, now 27 MB).
std::vector<char*> PrepareEngine(int argc, char** argv) {
    static char marker[] = "--webEngineArgs";  // the engine reads only what follows it
    static char limit[] = "--renderer-process-limit=1";
    static char lowEnd[] = "--enable-low-end-device-mode";
    static char scripts[] = "--js-flags=--max-semi-space-size=1";
    std::vector<char*> args(argv, argv + argc);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        const bool marked = std::any_of(args.begin(), args.end(), [](const char* arg) {
            return std::strcmp(arg, marker) == 0;
        });
        if (!marked) args.push_back(marker);
        args.push_back(limit);
        args.push_back(lowEnd);
        args.push_back(scripts);
    }
    args.push_back(nullptr);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    // With the software scene graph the engine draws without GL, so the GL
    // context that QApplication would make for sharing with it is never used;
    // making it loads the GL driver (about 170 ms of start-up and 37 MB).
    if (qgetenv("QT_QUICK_BACKEND") == "software" &&
        qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        if (!qtHandler) qtHandler = qInstallMessageHandler(DropNoGlNotice);
    }
    return args;
}

// No display name: on X11, Qt appends it to every window's title ("Tarvesk
// Mini Browser — Pelorin" in the window manager's bar), and each window's
// caption must read exactly as it is set.
void IdentifyApplication() {
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    // The desktop entry's name: a Wayland compositor matches the window to
    // the entry (and its icon) by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Pelorin"));
    QApplication::setWindowIcon(pictures::Icon(QStringLiteral("pelorin")));
}

void ConfigureProfile(QWebEngineProfile* profile) {
    // A page that loads must not take the keyboard from the search box.
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // The program's local pages read no other local file.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // A page opens a window only on the user's click (which goes to the
    // default browser), never from a script on its own.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // No request of a page reaches another user's program on this machine.
    profile->setUrlRequestInterceptor(new LoopbackInterceptor(profile));
}

}  // namespace pelorin
