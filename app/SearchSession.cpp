#include "app/SearchSession.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "library/DownloadChoice.h"
#include "library/DownloadTool.h"
#include "search/Sources.h"
#include "settings/Language.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"
#include "settings/qt/QtTransferEvents.h"

namespace pelorin {
namespace {

// Web3 (and the capture's second view) is a window of its own that is never
// put on the screen: it still renders, so its pages can be drawn into
// pictures.
std::unique_ptr<WebView> NewOffScreenView(QWebEngineProfile* profile, const QString& name) {
    auto web3 = std::make_unique<WebView>(profile);
    web3->setObjectName(name);
    web3->setAttribute(Qt::WA_DontShowOnScreen);
    web3->setAttribute(Qt::WA_QuitOnClose, false);
    web3->resize(120, 90);
    web3->show();
    return web3;
}

}  // namespace

SearchSession::SearchSession(std::function<QWebEngineProfile*()> profile,
                             const std::filesystem::path& filesDir,
                             const std::filesystem::path& settingsFile, Dialogs& dialogs,
                             Environment environment)
    : BasicSearchContext(IniFile(settingsFile)),
      profile_(std::move(profile)),
      filesDir_(filesDir),
      dialogs_(dialogs),
      environment_(std::move(environment)),
      texts_(
          [this]() -> std::optional<std::string> {
              if (!hosts_) return std::nullopt;
              return hosts_->maker;
          },
          [this] { return LoadTimeLimit(); }, dialogs,
          [this] { return view_ ? view_->DialogParent() : nullptr; }),
      favourites_(Results(), [this](std::uint64_t row) { return PictureWanted(row); }),
      downloadStore_(std::make_unique<MemoryDownloadStore>()),
      downloadList_(
          DownloadQueueSetup{
              environment_,
              [this] {
                  return FindDownloadTool(Settings(), EnvironmentValue(environment_, "PATH"));
              },
              [this] { return ReadParallel(Settings()); },
              [this] { return std::string(LangCode() == "ENG" ? "en" : "tr"); },
              [this] {
                  return !FindProgram("ffmpeg", EnvironmentValue(environment_, "PATH")).empty();
              },
          },
          *downloadStore_) {
    SetSearchSource("");
    SetLangCode("");
}

void SearchSession::Attach(SessionView& view) {
    view_ = &view;
    player_.emplace(view);
}

SearchSession::~SearchSession() {
    // The run goes before the table it fills, the capture and the downloads
    // before the views they drive.
    run_.reset();
    livePictures_.reset();
    pictures_.reset();
    engine_.reset();
}

SearchSession::EngineParts& SearchSession::Engine() {
    if (engine_) return *engine_;
    auto web3 = NewOffScreenView(profile_(), QStringLiteral("Web3"));
    WebView& view = *web3;
    engine_.reset(new EngineParts{
        std::move(web3),
        DownloadController(DownloadController::Context{
            &view,
            &web3Guard_,
            &dialogs_,
            view_->DialogParent(),
            &Settings(),
            [this] { return LangCode(); },
            [this](std::string_view source) { return std::string(CurrentHosts().Site(source)); },
            [this] { return LoadTimeLimit(); },
            view_,
            environment_,
            &downloadList_,
            [this] {
                QWidget* window = view_ ? view_->DialogParent() : nullptr;
                return window && window->isActiveWindow();
            },
        }),
    });
    downloadList_.Queue().Restore();
    return *engine_;
}

// Made with the first picture asked for: its views cost memory that a
// search without pictures never needs.
ThumbnailCapture& SearchSession::Pictures() {
    if (pictures_) return *pictures_->capture;
    WebView& web3 = Web3();
    pictures_ = std::make_unique<PictureParts>();
    // The views come with the first picture started, after the run that
    // asked for it, if that is quick.
    const auto ownViews = [this] {
        std::vector<WebView*> own;
        for (int i = 1; i <= kOwnPictureViews; ++i) {
            pictures_->views.push_back(
                NewOffScreenView(profile_(), QStringLiteral("Web3Pictures%1").arg(i)));
            own.push_back(pictures_->views.back().get());
        }
        return own;
    };
    pictures_->capture.emplace(web3, web3Guard_, ownViews, filesDir_,
                               ThumbnailCapture::Context{
                                   &Results(),
                                   [this] { return CurrentHosts().maker; },
                                   [this] { return LoadTimeLimit(); },
                                   [this] { return view_->VisibleResultRows(); },
                                   [this] { return searching_; },
                               });
    QObject::connect(&*pictures_->capture, &ThumbnailCapture::pictureStored, &events_,
                     [this](std::uint64_t row) { PictureArrived(row); });
    return *pictures_->capture;
}

LivePictures& SearchSession::LiveThumbnails() {
    if (livePictures_) return *livePictures_;
    PictureFetchLimits limits;
    limits.timeLimit = LoadTimeLimit();
    livePictures_ = std::make_unique<LivePictures>(Results(), limits);
    QObject::connect(livePictures_.get(), &LivePictures::pictureStored, &events_,
                     [this](std::uint64_t row) { PictureArrived(row); });
    return *livePictures_;
}

void SearchSession::ReadHostsAndLimits() {
    Settings().KeepSecretsPrivate();
    hosts_ = Hosts::Read(Settings());
    limits_ = ReadPageLoaderLimits(Settings());
    loader_.emplace(*limits_);
}

void SearchSession::SettingsChanged() {
    // The run holds the hosts and the loader it was made with.
    if (searching_) {
        reread_ = true;
        return;
    }
    reread_ = false;
    run_.reset();
    loader_.reset();
    ReadHostsAndLimits();
}

// The hosts are read at start-up; when start-up stopped before that, the
// first run reads them (and shows the write error, if any, as its own).
// The run is moved by the window's event loop: its pages and API replies
// come as socket and timer events, so no handler waits for it.
SearchRun& SearchSession::Run() {
    if (!run_) {
        auto run = std::make_unique<SearchRun>(*this, *view_, Loader(), CurrentHosts());
        run->MoveByEvents([] { return std::make_unique<QtTransferEvents>(); },
                          [this](std::exception_ptr error) { RunEnded(error); });
        run_ = std::move(run);
    }
    return *run_;
}

void SearchSession::StartSearch() {
    if (searching_) return;
    searching_ = true;
    runSource_ = SearchSource();
    try {
        if (!Run().Start()) searching_ = false;
    } catch (...) {
        searching_ = false;
        throw;
    }
}

void SearchSession::StopSearch() {
    StopRequested() = true;
    if (run_) run_->Stop();
}

// The run's last step calls this from inside the run; what follows its end
// runs from the event loop's top, where the run may be made anew (the
// settings changed during it) and its error be shown.
void SearchSession::RunEnded(std::exception_ptr error) {
    QTimer::singleShot(0, &events_, [this, error] {
        searching_ = false;
        if (pictures_) pictures_->capture->Wake();
        Guarded(dialogs_, view_->DialogParent(), [&] {
            if (reread_) SettingsChanged();
        });
        if (error) {
            Guarded(dialogs_, view_->DialogParent(), [&] { std::rethrow_exception(error); });
        }
    });
}

// As StartSearch: the run's end comes by RunEnded.
void SearchSession::MoreResults() {
    if (searching_) return;
    searching_ = true;
    runSource_ = Live().source;
    try {
        if (!Run().More()) searching_ = false;
    } catch (...) {
        searching_ = false;
        throw;
    }
}

void SearchSession::PlayResult(bool inner) {
    texts_.WhenArrived([this, inner, video = PlayedVideo::FromResult(Results())] {
        player_->Play(inner, texts_.PlayerPageURL(), video, Settings());
    });
}

void SearchSession::PlayFavourite(bool inner) {
    texts_.WhenArrived([this, inner, video = PlayedVideo::FromFavourite(favourites_.Store())] {
        player_->Play(inner, texts_.PlayerPageURL(), video, Settings());
    });
}

void SearchSession::PlayVideo(bool inner, PlayedVideo video) {
    texts_.WhenArrived([this, inner, video = std::move(video)] {
        player_->Play(inner, texts_.PlayerPageURL(), video, Settings());
    });
}

void SearchSession::UseDownloadStore(std::unique_ptr<DownloadStore> store) {
    if (!store) {
        // What runs stops here, its partial files kept for the next start.
        downloadList_.Queue().Suspend();
        store = std::make_unique<MemoryDownloadStore>();
    }
    downloadList_.Queue().UseStore(*store);
    downloadStore_ = std::move(store);
}

void SearchSession::DownloadResult() { Downloads().Start(Results()); }

void SearchSession::DownloadFavourite() { Downloads().Start(favourites_.Store()); }

void SearchSession::CancelDownload() {
    if (engine_) engine_->downloads.Cancel();
}

// A favourite added before its result's picture came takes it.
void SearchSession::PictureArrived(std::uint64_t row) {
    Guarded(dialogs_, view_->DialogParent(), [&] { favourites_.PictureArrived(row); });
}

void SearchSession::Close() {
    StopSearch();
    closing_ = true;
    if (pictures_) pictures_->capture->Close();
    if (livePictures_) livePictures_->Close();
    texts_.Close();
}

const Hosts& SearchSession::CurrentHosts() {
    if (!hosts_) hosts_ = Hosts::Read(Settings());
    return *hosts_;
}

const PageLoaderLimits& SearchSession::LoaderLimits() {
    if (!limits_) limits_ = ReadPageLoaderLimits(Settings());
    return *limits_;
}

std::chrono::milliseconds SearchSession::LoadTimeLimit() const {
    return limits_ ? limits_->timeLimit : PageLoaderLimits{}.timeLimit;
}

PageLoader& SearchSession::Loader() {
    if (!loader_) loader_.emplace(LoaderLimits());
    return *loader_;
}

bool SearchSession::PictureOption() const { return view_ && view_->PictureOption(); }

// A text during a run is a page's count; any other is shown as it is set.
void SearchSession::SetStatusText(const std::string& text) {
    BasicSearchContext::SetStatusText(text);
    if (runState_ == RunState::Started || runState_ == RunState::Running) {
        runState_ = RunState::Running;
    } else {
        runState_.reset();
    }
    if (view_) view_->ShowStatusText(StatusPanelText());
}

void SearchSession::SetRunState(RunState state) {
    runState_ = state;
    if (view_) view_->ShowStatusText(StatusPanelText());
}

std::string SearchSession::StatusPanelText() {
    if (!runState_) return StatusText();
    const std::string text = RunStatusText(Settings(), LangCode(), *runState_, TotalFound());
    // A note of the run (a source left out) stands before it while it runs.
    const bool running = *runState_ == RunState::Started || *runState_ == RunState::Running;
    if (!running) return text;
    // Another node picked while the run goes on: the run keeps its source,
    // and says which it is.
    const Source* source =
        searching_ && runSource_ != SearchSource() ? FindSource(runSource_) : nullptr;
    if (!source) return RunNote() + text;
    const auto peek = [&](std::string_view key) {
        return PeekLangText(Settings(), LangCode(), key);
    };
    return peek("runsource") + NodeCaption(*source, peek) + " - " + RunNote() + text;
}

// The row is listed already; its picture comes from the capture's queue.
void SearchSession::LoadPicture(std::uint64_t row) {
    if (closing_) return;
    const int index = Results().IndexOf(row);
    const Source* source = index >= 0 ? FindSource(Results().Row(index).SOURCE) : nullptr;
    if (source && source->pictures == PictureRoute::DirectFetch) {
        LiveThumbnails().LoadPicture(row);
        return;
    }
    Pictures().LoadPicture(row);
}

}  // namespace pelorin
