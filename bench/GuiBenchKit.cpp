/*
 * Sets the engine's environment before its switches are prepared, and waits by running short
 * nested event loops.
 */
#include "bench/GuiBenchKit.h"

#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "app/Engine.h"

namespace pelorin::bench {

std::vector<char*> PrepareBenchEngine(int argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A variable set to an empty string counts as unset here and is replaced.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    }
    return PrepareEngine(argc, argv);
}

bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        // Timers and other events run here, between two checks.
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void QuietDialogs::Error(QWidget*, const QString& text) {
    std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
}

}  // namespace pelorin::bench
