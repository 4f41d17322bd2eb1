#include "app/Program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <map>
#include <vector>

#include "app/AccessibleTexts.h"
#include "app/TfMain.h"
#include "app/WindowStyle.h"
#include "desktop/DesktopNotices.h"
#include "desktop/qt/DesktopServices.h"
#include "desktop/qt/DesktopSettingsGroup.h"
#include "desktop/qt/LocalPlayerControls.h"
#include "library/DemoServerChild.h"
#include "library/ProcessSpawn.h"
#include "library/db/LibraryStores.h"
#include "library/qt/DownloadController.h"
#include "library/qt/LibraryWindow.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "settings/Codec.h"
#include "settings/Language.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"
#include "settings/transfer/RunRoutes.h"

namespace pelorin {
namespace {

std::vector<std::string> Cp1254(const std::vector<std::string>& utf8) {
    std::vector<std::string> texts;
    for (const std::string& text : utf8) texts.push_back(codec::Cp1254FromUtf8(text));
    return texts;
}

// How often a closed program looks whether its handlers have returned.
constexpr int kQuitPollMs = 10;

}  // namespace

Program::Program(const ProgramSeams& seams) : dialogs_(seams.dialogs) {
    // The files first: the window reads its settings as it is built. What
    // could not be made is said once; the window then works on as it does
    // with a missing file.
    SpawnRunner runner("");
    if (const std::string problems = PrepareFiles(seams.files, runner); !problems.empty()) {
        seams.dialogs.Error(nullptr, QString::fromStdString(problems));
    }
    // Before the window asks the maker's server for its texts.
    DemoAnswer answered = DemoAnswer::Nothing;
    bool failed = false;
    if (!seams.demoAddress.empty()) {
        auto started =
            StartDemoServerIfNeeded(IniFile(seams.files.settingsFile), seams.files.programs,
                                    seams.demoAddress, seams.environment, &answered);
        failed = !started;
        if (started) demo_ = std::move(*started);
        // Another program holds the demo address: the program's own server
        // answers for it in this run.
        if (demo_ && demo_->HostPort() != seams.demoAddress) {
            route_ = std::make_unique<ScopedRunRoute>(seams.demoAddress, demo_->HostPort());
        }
    }
    session_ =
        std::make_unique<SearchSession>(seams.profile, seams.files.filesFolder,
                                        seams.files.settingsFile, seams.dialogs, seams.environment);
    fMain_ = std::make_unique<TfMain>(seams, *session_);
    // Said once, in the interface's language, so that what follows does not
    // look like the demo server's doing: the program's own server stands in
    // for the demo address, or the hosts there get another program's pages.
    const auto text = [this](const char* key) {
        return PeekLangText(session_->Settings(), session_->LangCode(), key);
    };
    if (route_) {
        session_->SetStatusText(text("demoown") + demo_->HostPort());
    } else if (answered == DemoAnswer::Other) {
        session_->SetStatusText(text("demoother") + seams.demoAddress);
    }
    // A start that failed is told over the window, once it is shown.
    if (failed) {
        shownError_ = ToQString(text("demofailed") + "pelorin-demo-server");
        fMain_->installEventFilter(this);
    }
    // Only the program ends the loop (see QuitWhenUnwound), not Qt's own
    // quit when the last window closes.
    fMain_->setAttribute(Qt::WA_QuitOnClose, false);
    quit_.setInterval(kQuitPollMs);
    connect(&quit_, &QTimer::timeout, this, &Program::QuitWhenUnwound);
    connect(fMain_.get(), &TfMain::closed, this, &Program::MainClosed);
    StartDesktop(seams);
}

Program::~Program() {
    desktop_.reset();
    fMain_.reset();
    session_.reset();
    route_.reset();
    demo_.reset();
}

bool Program::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fMain_.get() && event->type() == QEvent::Show) {
        fMain_->removeEventFilter(this);
        // After the show has been handled: the box then comes over the window.
        QTimer::singleShot(0, this, [this] { dialogs_.Error(fMain_.get(), shownError_); });
    }
    return false;
}

void Program::MainClosed() { quit_.start(); }

// Ending the event loop under a nested wait would make every later wait's
// own loop return at once, and a wait that polls a page would spin until its
// time limit. So the loop ends only from its own level.
void Program::QuitWhenUnwound() {
    if (QThread::currentThread()->loopLevel() > 1) return;
    quit_.stop();
    QCoreApplication::quit();
}

void Program::StartDesktop(const ProgramSeams& seams) {
    TfMain* window = fMain_.get();
    DesktopServices::Hooks hooks{
        [window] {
            window->show();
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
        },
        [window] { window->close(); },
        [this](const QString& what) { Open(what); },
        [this](Look look) { ApplyLook(look); },
        [window] { return window->FlvPlayerIfMade(); },
        [window] {
            std::vector<LocalPlayer*> made;
            if (LocalPlayer* inner = window->InnerPlayerIfMade()) made.push_back(inner);
            if (window->EngineStarted()) {
                if (LocalPlayer* mini = window->fBrowser().Player()) made.push_back(mini);
            }
            return made;
        },
        [window](const QString& watch) -> std::optional<std::pair<std::string, std::string>> {
            const NativeVideo& video = window->LastNativeVideo();
            if (ToQString(video.watch) != watch) return std::nullopt;
            return std::pair{video.title, video.picture};
        },
        // The player is made at the first play: named for screen readers then.
        [this] { NameControls(fMain_.get(), session_->Settings(), session_->LangCode()); },
    };
    desktop_ = std::make_unique<DesktopServices>(
        DesktopServices::Seams{seams.sessionBus, seams.instanceSocket, &session_->Settings(),
                               [this] { return session_->LangCode(); }, seams.gtkTheme},
        std::move(hooks));
    // The watch queue's steps are the media keys' next and previous.
    LibraryWindow& library = window->Library();
    desktop_->Controls().AttachQueue(
        {[&library] { return library.HasNext(); }, [&library] { return library.HasPrevious(); },
         [&library] { library.PlayNext(); }, [&library] { library.PlayPrevious(); }});
    // New videos of followed channels are told once each, by channel; those
    // the library held unseen already at the start are not news.
    for (const FeedVideo& video : library.UnseenVideos())
        told_.insert(video.source + '\n' + video.video);
    connect(&library, &LibraryWindow::refreshed, this, [this, &library] {
        std::map<std::string, std::vector<std::string>> fresh;
        for (const FeedVideo& video : library.UnseenVideos()) {
            if (told_.insert(video.source + '\n' + video.video).second) {
                fresh[video.channelTitle].push_back(video.title);
            }
        }
        for (const auto& [channel, titles] : fresh) {
            desktop_->Notices().NewVideos(codec::Cp1254FromUtf8(channel), Cp1254(titles));
        }
    });
    if (auto* group = window->findChild<DesktopSettingsGroup*>()) {
        connect(group, &DesktopSettingsGroup::changed, desktop_.get(),
                &DesktopServices::SettingsChanged);
    }
    // A download's end is told to the desktop too, before any box; the
    // pages made with the engine are named for screen readers.
    connect(window, &TfMain::engineStarted, this, [this] {
        NameControls(fMain_.get(), session_->Settings(), session_->LangCode());
        connect(&session_->Downloads(), &DownloadController::downloadEnded, desktop_.get(),
                [this](const QString& saved, const QString& failure) {
                    if (!saved.isEmpty()) {
                        desktop_->Notices().DownloadFinished(saved.toStdString());
                    } else if (!failure.isEmpty()) {
                        desktop_->Notices().DownloadFailed(FromQString(failure));
                    }
                });
    });
}

void Program::Open(const QString& what) {
    emit openRequested(what);
    Guarded(dialogs_, fMain_.get(), [&] { fMain_->OpenAnything(what); });
}

void Program::ApplyLook(Look look) {
    QApplication::setPalette(WindowPalette(look));
    fMain_->setStyleSheet(WindowStyle(look));
}

}  // namespace pelorin
