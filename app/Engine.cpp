#include "app/Engine.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtGlobal>

namespace pelorin {

// One renderer process serves all views: they show small pages, and every
// further renderer costs tens of megabytes. The pages need no GPU, and its
// process would cost as much again.
std::vector<char*> WithEngineSwitches(int argc, char** argv) {
    static char limit[] = "--renderer-process-limit=1";
    static char noGpu[] = "--disable-gpu";
    std::vector<char*> args(argv, argv + argc);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        args.push_back(limit);
        args.push_back(noGpu);
    }
    args.push_back(nullptr);
    return args;
}

void ConfigureProfile(QWebEngineProfile* profile) {
    // A page that loads must not take the keyboard from the search box.
    profile->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

}  // namespace pelorin
