#include "app/Program.h"

#include <QCoreApplication>
#include <QThread>

#include "app/TfMain.h"
#include "library/DemoServerChild.h"
#include "library/ProcessSpawn.h"
#include "settings/Language.h"
#include "settings/qt/Dialogs.h"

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
    if (const Outcome prepared = PrepareFiles(seams.files, runner); !prepared) {
        seams.dialogs.Error(nullptr, QString::fromStdString(prepared.Error()));
    }
    // Before the window asks the maker's server for its texts.
    DemoAnswer answered = DemoAnswer::Nothing;
    if (!seams.demoAddress.empty()) {
        auto started =
            StartDemoServerIfNeeded(IniFile(seams.files.settingsFile), seams.files.programs,
                                    seams.demoAddress, seams.environment, &answered);
        if (started) {
            demo_ = std::move(*started);
        } else {
            seams.dialogs.Error(nullptr, QString::fromStdString(started.Error()));
        }
    }
    session_ =
        std::make_unique<SearchSession>(seams.profile, seams.files.filesFolder,
                                        seams.files.settingsFile, seams.dialogs, seams.environment);
    fMain_ = std::make_unique<TfMain>(seams, *session_);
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
}

Program::~Program() {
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

}  // namespace pelorin
