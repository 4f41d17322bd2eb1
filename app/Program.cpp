#include "app/Program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include "app/AccessibleTexts.h"
#include "app/TfMain.h"
#include "app/WindowStyle.h"
#include "desktop/DesktopNotices.h"
#include "desktop/qt/DesktopServices.h"
#include "desktop/qt/DesktopSettingsGroup.h"
#include "library/DemoServerChild.h"
#include "library/ProcessSpawn.h"
#include "library/qt/DownloadController.h"
#include "settings/Language.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// How often a closed program looks whether its handlers have returned.
constexpr int kQuitPollMs = 10;

}  // namespace

Program::Program(const ProgramSeams& seams) {
    // The files first: the window reads its settings as it is built. What
    // could not be made is said once; the window then works on as it does
    // with a missing file.
    SpawnRunner runner("");
    if (const std::string problems = PrepareFiles(seams.files, runner); !problems.empty()) {
        seams.dialogs.Error(nullptr, QString::fromStdString(problems));
    }
    // Before the window asks the maker's server for its texts.
    DemoAnswer answered = DemoAnswer::Nothing;
    if (!seams.demoAddress.empty()) {
        std::string error;
        demo_ = StartDemoServerIfNeeded(IniFile(seams.files.settingsFile), seams.files.programs,
                                        seams.demoAddress, seams.environment, error, &answered);
        if (!error.empty()) seams.dialogs.Error(nullptr, QString::fromStdString(error));
    }
    fMain_ = std::make_unique<TfMain>(
        seams, [this, &seams](SessionView& view, QWidget* window) -> SearchSession& {
            session_ = std::make_unique<SearchSession>(seams.profile, seams.files.filesFolder,
                                                       seams.files.settingsFile, view,
                                                       seams.dialogs, window, seams.environment);
            return *session_;
        });
    // The hosts at the demo address get another program's pages: said once,
    // so that what follows does not look like the demo server's doing.
    if (answered == DemoAnswer::Other) {
        session_->SetStatusText(
            PeekLangText(session_->Settings(), session_->LangCode(), "demoother") +
            seams.demoAddress);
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
    demo_.reset();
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
        // The player is made at the first play: named for screen readers then.
        [this] { NameControls(fMain_.get(), session_->Settings(), session_->LangCode()); },
    };
    desktop_ = std::make_unique<DesktopServices>(
        DesktopServices::Seams{seams.sessionBus, seams.instanceSocket, &session_->Settings(),
                               [this] { return session_->LangCode(); }, seams.gtkTheme},
        std::move(hooks));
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
    const QUrl url(what);
    const QString file = url.isLocalFile() ? url.toLocalFile() : what;
    if (QFileInfo(file).isFile()) return fMain_->PlayLocalFile(QFileInfo(file).absoluteFilePath());
    emit openRequested(what);
}

void Program::ApplyLook(Look look) {
    QApplication::setPalette(WindowPalette(look));
    fMain_->setStyleSheet(WindowStyle(look));
}

}  // namespace pelorin
