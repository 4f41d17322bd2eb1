// Program start: the application, one browser profile for every view, the
// main window and the mini browser window, and the message loop until the
// main window is closed.
#include <QApplication>
#include <QWebEngineProfile>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Engine.h"
#include "app/Program.h"
#include "app/StartupProbe.h"
#include "app/TfMain.h"
#include "library/ProcessSpawn.h"
#include "settings/qt/Dialogs.h"

int main(int argc, char** argv) {
    pelorin::StartupProbe probe;
    std::vector<char*> args = pelorin::PrepareEngine(argc, argv);
    int count = static_cast<int>(args.size()) - 1;

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    pelorin::IdentifyApplication();

    // Off the record: nothing of the browsing is written to disk, and the
    // cache that the page capture reads from lives in memory. Declared
    // before the window, so it outlives every page; made when the first view
    // is, since making it starts the browser engine.
    std::unique_ptr<QWebEngineProfile> profile;
    const auto sharedProfile = [&profile] {
        if (!profile) {
            profile = std::make_unique<QWebEngineProfile>();
            pelorin::ConfigureProfile(profile.get());
        }
        return profile.get();
    };

    // The main window; closing it ends the loop once the handlers under way
    // have returned.
    pelorin::QtDialogs dialogs;
    pelorin::SpawnLauncher launcher;
    pelorin::Program program({sharedProfile, QCoreApplication::applicationFilePath().toStdString(),
                              dialogs, launcher, pelorin::XdgEnvironment::FromProcess(),
                              QCoreApplication::applicationDirPath().toStdString()});
    probe.Watch(&program.fMain());
    program.fMain().show();
    return app.exec();
}
