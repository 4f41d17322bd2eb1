// Program start: the application, one browser profile for every view, the
// main window and the mini browser window, and the message loop until the
// main window is closed.
#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QWebEngineProfile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Engine.h"
#include "app/Program.h"
#include "app/StartupProbe.h"
#include "app/TfMain.h"
#include "desktop/Appearance.h"
#include "desktop/InstanceHandover.h"
#include "library/FileLayout.h"
#include "library/ProcessSpawn.h"
#include "settings/qt/Dialogs.h"

namespace {

constexpr const char* kUsage =
    "usage: pelorin [--help] [--version] [--new-instance] [Qt options] [FILE | ADDRESS]\n"
    "Pelorin searches video sites and shows the results with their thumbnails.\n"
    "  FILE            a video file to play in the program's own player\n"
    "  ADDRESS         an http or https video page to play through the download tool\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "  --new-instance  open a window of its own, even when Pelorin runs already\n"
    "                  (else the running program's window comes to the front and\n"
    "                  plays the FILE or ADDRESS)\n"
    "The settings file is pelorin.Ini beside the program when its folder may be\n"
    "written, else $XDG_CONFIG_HOME/pelorin/pelorin.Ini; the favourites are in the\n"
    "same folder as the program, or in $XDG_DATA_HOME/pelorin.\n";

// --help and --version are answered before anything of Qt starts, so they
// need neither a display nor the browser engine.
bool AnsweredWithoutWindow(int argc, char** argv, int& status) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pelorin %s\n", PELORIN_VERSION);
            status = 0;
            return true;
        }
    }
    return false;
}

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// How long a later start waits for the running program to take its words.
constexpr std::chrono::seconds kHandoverTime{5};

}  // namespace

int main(int argc, char** argv) {
    if (int status = 0; AnsweredWithoutWindow(argc, argv, status)) return status;
    // One window: a program that runs already takes this start's command
    // line, before anything of Qt starts here.
    const bool ownWindow = HasOption(argc, argv, "--new-instance");
    const std::filesystem::path socket = pelorin::InstanceSocketPath(Variable("XDG_RUNTIME_DIR"));
    if (!ownWindow) {
        std::error_code error;
        const std::vector<std::string> words = pelorin::HandoverWords(
            std::vector<std::string>(argv + 1, argv + argc), std::filesystem::current_path(error));
        if (pelorin::HandOver(socket, words, kHandoverTime) == pelorin::Handover::kDelivered) {
            return 0;
        }
    }
    // Before PrepareEngine sets variables for this process alone.
    const pelorin::Environment environment = pelorin::CurrentEnvironment();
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
    pelorin::SpawnLauncher launcher(environment);
    const std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
    pelorin::ProgramSeams seams{
        sharedProfile,
        dialogs,
        launcher,
        environment,
        pelorin::XdgEnvironment::FromProcess(),
        pelorin::ChooseFileLayout(executable, pelorin::UserFolders::FromProcess(),
                                  pelorin::InstallPaths::Built()),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()};
    seams.sessionBus = Variable("DBUS_SESSION_BUS_ADDRESS");
    if (!ownWindow) seams.instanceSocket = socket;
    seams.gtkTheme = [] {
        const std::string home = Variable("HOME");
        const std::string config = Variable("XDG_CONFIG_HOME");
        return pelorin::GtkThemeName(std::getenv("GTK_THEME"),
                                     !config.empty() ? std::filesystem::path(config)
                                     : home.empty()  ? std::filesystem::path()
                                                     : std::filesystem::path(home) / ".config");
    };
    pelorin::Program program(seams);
    probe.Watch(&program.fMain());
    program.fMain().show();
    // `pelorin FILE` or `pelorin ADDRESS`: played once the window is up.
    if (const QString opened = pelorin::OpenedFromArguments(QCoreApplication::arguments());
        !opened.isEmpty()) {
        QTimer::singleShot(0, &program.fMain(),
                           [&program, opened] { program.fMain().OpenAnything(opened); });
    }
    return app.exec();
}
