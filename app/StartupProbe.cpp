/*
 * Measures the time from construction to the watched window's first paint. Watch installs the
 * event filter, which removes itself at that paint.
 */
#include "app/StartupProbe.h"

#include <QDateTime>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace pelorin {

// A variable set to an empty value counts as unset.
StartupProbe::StartupProbe() : enabled_(!qEnvironmentVariableIsEmpty("PELORIN_PRINT_STARTUP")) {
    sinceMain_.start();
}

void StartupProbe::Watch(QWidget* window) {
    if (enabled_) window->installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        std::fprintf(stderr, "pelorin-startup: shown-epoch-ms=%lld since-main-ms=%lld\n",
                     static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                     static_cast<long long>(sinceMain_.elapsed()));
        std::fflush(stderr);
    }
    // False passes the event on, so the window still paints itself.
    return false;
}

}  // namespace pelorin
