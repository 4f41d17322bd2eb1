#include "app/Program.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QThread>
#include <QWebEngineProfile>

#include "app/Pictures.h"
#include "app/TfMain.h"
#include "library/qt/DefaultBrowser.h"
#include "library/qt/DownloadController.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/Player.h"
#include "library/qt/TfBrowser.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ThumbnailCapture.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// How often a closed program looks whether its handlers have returned.
constexpr int kQuitPollMs = 10;

}  // namespace

Program::Program(QWebEngineProfile* profile, const std::filesystem::path& executable,
                 BrowseHook browse)
    : browse_(std::move(browse)) {
    fMain_ = std::make_unique<TfMain>(profile, executable,
                                      [this](TfMain& window) { AttachPages(window); });
    TfMain& window = *fMain_;

    // Before Web3's first load: the capture gives Web3 its own page.
    capture_ = std::make_unique<ThumbnailCapture>(*window.Web3(), window.Web3Lock(),
                                                  window.ExeDir(), window.LoadTimeLimit());
    window.SetResimYukle([this] { ResimYukle(); });

    downloads_ = std::make_unique<DownloadController>(DownloadController::Context{
        window.Web3(),
        &window.Web3Lock(),
        &window,
        &window.Settings(),
        [this] { return fMain_->LangCode(); },
        [this] { return fMain_->CurrentHosts().youtube; },
        window.LoadTimeLimit(),
        [this](const QString& text) { fMain_->SetStatusText(FromQString(text)); },
    });

    // After the main window, whose texts give the link caption.
    fBrowser_ = std::make_unique<TfBrowser>(
        profile, window.ExeDir(), ToQString(window.BrowserLinkCaption()),
        [this](const std::string& url) { Guarded(fBrowser_.get(), [&] { Browse(url); }); });
    player_ = std::make_unique<Player>(
        Player::Targets{&window, window.Page1(), window.Tab(2), window.Web2(), fBrowser_.get()});
    window.SetBrowseHook([this](const std::string& url) { Browse(url); });

    // Only the program ends the loop (see QuitWhenUnwound), not Qt's own
    // quit when the last window closes.
    window.setAttribute(Qt::WA_QuitOnClose, false);
    quit_.setInterval(kQuitPollMs);
    connect(&quit_, &QTimer::timeout, this, &Program::QuitWhenUnwound);
    ConnectHandlers();
}

Program::~Program() = default;

// Runs inside the main window's construction, before its start-up sequence.
void Program::AttachPages(TfMain& window) {
    favourites_ = new FavoritesPage;
    window.SetTab3Contents(favourites_, favourites_);
    // The favourites' buttons look like those of the search page.
    const auto decorate = [this](const char* name, const char* picture) {
        if (auto* button = favourites_->findChild<QPushButton*>(QLatin1String(name))) {
            button->setIcon(pictures::Icon(QLatin1String(picture)));
            button->setIconSize(QSize(16, 16));
            button->setMinimumWidth(120);
        }
    };
    decorate("cxButton12", "download");
    decorate("cxButton3", "delete");
    // One Web4: the tree's player page and the FLV player's page both show there.
    flv_ = new FlvPlayerPage(window.Web4(), window.ExeDir());
    window.SetTab4Contents(flv_);
    window.SetFavouritesOpener(
        [this, &window] { favourites_->Open(window.ExeDir() / "Tarvesk.sys"); });
}

void Program::ConnectHandlers() {
    TfMain& window = *fMain_;
    const auto on = [this](auto* sender, auto signal, void (Program::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { Guarded(fMain_.get(), [&] { (this->*handler)(); }); });
    };
    on(window.cxButton4(), &QPushButton::clicked, &Program::cxButton2Click);
    on(window.cxButton1(), &QPushButton::clicked, &Program::cxButton1Click);
    on(window.Grid(), &ResultGrid::doubleClicked, &Program::cxlistCellDblClick);
    on(window.Label4(), &ClickLabel::clicked, &Program::Label4Click);
    on(favourites_, &FavoritesPage::downloadRequested, &Program::cxButton12Click);
    on(favourites_, &FavoritesPage::playRequested, &Program::cxFavCellDblClick);
    connect(&window, &TfMain::closed, this, &Program::MainClosed);
}

// With no result focused there is nothing to remember; a store that did not
// open still says so.
void Program::cxButton2Click() {
    const ResultTable& tv = fMain_->Results();
    if (!tv.HasCurrent() && favourites_->Store().Active()) return;
    favourites_->AddFromResult(tv.CurrentRow(), fMain_->Settings(), fMain_->LangCode());
}

void Program::cxButton1Click() { downloads_->cxButton1Click(fMain_->Results()); }

void Program::cxButton12Click() { downloads_->cxButton12Click(favourites_->Store()); }

void Program::cxlistCellDblClick() {
    player_->cxlistCellDblClick(fMain_->Ch2()->isChecked(), fMain_->PlayerPageURL(),
                                fMain_->Results());
}

void Program::cxFavCellDblClick() {
    player_->cxFavCellDblClick(fMain_->Ch2()->isChecked(), fMain_->PlayerPageURL(),
                               favourites_->Store());
}

void Program::Label4Click() {
    player_->Label4Click([this](const std::string& url) { Browse(url); });
}

// A closed window starts no more captures; the one under way ends by itself.
void Program::ResimYukle() {
    if (fMain_->Closing()) return;
    const std::string maker = fMain_->CurrentHosts().maker;
    struct Count {
        int& n;
        explicit Count(int& count) : n(++count) {}
        ~Count() { --n; }
    } capturing(capturing_);
    capture_->ResimYukle(fMain_->Results(), maker);
}

void Program::Browse(const std::string& url) {
    if (browse_) {
        browse_(url);
    } else {
        OpenInDefaultBrowser(url);
    }
}

void Program::MainClosed() {
    fBrowser_->hide();
    quit_.start();
}

// Ending the event loop under a nested wait would make every later wait's
// own loop return at once, and a wait that polls a page would spin until its
// time limit. So the loop ends only from its own level, with no capture on
// the stack.
void Program::QuitWhenUnwound() {
    if (QThread::currentThread()->loopLevel() > 1 || capturing_ > 0) return;
    quit_.stop();
    QCoreApplication::quit();
}

}  // namespace pelorin
