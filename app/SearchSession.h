#pragma once
// Everything of a run of the program that is not a widget: the search state
// and counters, the result table, the result-page loader and the search run,
// the remote texts and the hosts, the hidden browser Web3 with its guard, the
// thumbnail capture, the downloads, the player and the favourites. The
// program builds it and hands it to the main window, which keeps the
// controls and forwards its handlers here; the session reaches the window
// only through SessionView.
#include <QString>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/RemoteTexts.h"
#include "library/Favorites.h"
#include "library/Player.h"
#include "library/ProcessSpawn.h"
#include "library/qt/DownloadController.h"
#include "library/qt/DownloadList.h"
#include "library/qt/DownloadPanel.h"
#include "search/SearchContext.h"
#include "search/SearchRun.h"
#include "search/qt/LivePictures.h"
#include "search/qt/ThumbnailCapture.h"
#include "search/qt/Web3Guard.h"
#include "settings/PageLoader.h"
#include "settings/PageLoaderSettings.h"
#include "settings/qt/WebView.h"

class QWebEngineProfile;
class QWidget;

namespace pelorin {

class Dialogs;

// What the session needs of the window: the search page's controls, the
// status bar (its downloads panel too) and the two places where a video plays.
class SessionView : public SearchRunView, public PlaybackView, public DownloadPanel {
  public:
    virtual bool PictureOption() const = 0;  // Ch1
    // Status panel 1 has a new text; the window may word it again later
    // through StatusPanelText (after a language switch).
    virtual void ShowStatusText(const std::string& text) = 0;
    // The result rows the grid shows (first, last).
    virtual std::pair<int, int> VisibleResultRows() const = 0;
    // The parent of the session's dialogues.
    virtual QWidget* DialogParent() = 0;
    // The search page's order and filters for a live search.
    virtual LiveFilters LiveFilterChoices() const { return {}; }
};

class SearchSession : public BasicSearchContext {
  public:
    // `filesDir` holds the program's files; `settingsFile` is the settings
    // file. The dialogues must outlive the session. `environment` is the one
    // the program started with, for the programs it starts. The program
    // makes the session first, then the window that shows it, which attaches
    // itself as the session's view.
    SearchSession(std::function<QWebEngineProfile*()> profile,
                  const std::filesystem::path& filesDir, const std::filesystem::path& settingsFile,
                  Dialogs& dialogs, Environment environment);
    // The view: the main window, which goes before the session, with no
    // event handled in between. The session knows the window only as this.
    void Attach(SessionView& view);
    ~SearchSession() override;

    // Start-up: the hosts and the loader's limits from the settings file.
    void ReadHostsAndLimits();
    // The settings page changed the file: the hosts and limits are read
    // again, for the next search (at once when none runs, else when it ends).
    void SettingsChanged();
    // The texts on the maker's web server.
    RemoteTexts& Texts() { return texts_; }

    // The search box's handlers.
    void StartSearch();
    // A stop ends the run before it returns.
    void StopSearch();
    // A run began and what follows its end has not yet run.
    bool Searching() const { return searching_; }
    // "More results": the last live search's next pages.
    void MoreResults();

    // The handlers that act on the focused result or the current favourite.
    // A play waits for the player page's address.
    void PlayResult(bool inner);
    void PlayFavourite(bool inner);
    // A video of the library (history, queue, followed channels).
    void PlayVideo(bool inner, PlayedVideo video);
    void DownloadResult();
    void DownloadFavourite();
    // The downloads panel's cancel button.
    void CancelDownload();

    // The favourites file's store, and the favourites that wait for their
    // result's picture.
    Favorites& Favourites() { return favourites_; }

    // The window has been closed: waits return, and the captures end.
    void Close();
    bool Closing() const { return closing_; }

    // The hosts and limits read at start-up, or now when start-up stopped
    // before reading them (that may throw the write error).
    const Hosts& CurrentHosts();
    const PageLoaderLimits& LoaderLimits();
    // The load time limit, without reading anything: the default when
    // start-up stopped before the limits were read.
    std::chrono::milliseconds LoadTimeLimit() const;

    // Web3 and what uses it are made when first needed: making them starts
    // the browser engine.
    WebView& Web3() { return *Engine().web3; }
    Web3Guard& Web3Lock() { return web3Guard_; }
    // The result pages' loader, the main window's Web1 (not the mini
    // browser's view of that name).
    PageLoader& Loader();
    DownloadController& Downloads() { return Engine().downloads; }
    // The downloads list: the tool's downloads, waiting, running and ended. Its stored lines
    // go on from where they were once the browser engine (and with it the downloads' part of
    // the window) has started.
    DownloadList& DownloadsList() { return downloadList_; }
    // Where the downloads list is kept (the library database): given before
    // the list is read; the list stays in memory until then. The window
    // gives it back (UseDownloadStore(nullptr)) before its library closes.
    void UseDownloadStore(std::unique_ptr<DownloadStore> store);
    SearchRun& Run();

    // SearchContext, where the window comes in.
    bool PictureOption() const override;
    bool LargePictures() const override { return true; }
    LiveFilters ChosenFilters() const override {
        return view_ ? view_->LiveFilterChoices() : LiveFilters{};
    }
    void SetStatusText(const std::string& text) override;
    void SetRunState(RunState state) override;
    // Status panel 1's text in the current language: the run's state, or
    // the last text set outside a run, as it was set.
    std::string StatusPanelText();
    // The window's event loop moves the search on: a step handles no
    // messages inside it.
    void ProcessMessages() override {}
    void LoadPicture(std::uint64_t row) override;
    // The thumbnail capture, made when first needed.
    ThumbnailCapture& Pictures();
    // Pictures waiting or being captured.
    bool PicturesPending() const {
        return (pictures_ &&
                (pictures_->capture->Waiting() > 0 || pictures_->capture->Running() > 0)) ||
               (livePictures_ && livePictures_->Waiting() > 0);
    }
    // Whether the row's picture is still to come.
    bool PictureWanted(std::uint64_t row) const {
        return (pictures_ && pictures_->capture->Wants(row)) ||
               (livePictures_ && livePictures_->Wants(row));
    }
    // The live source's pictures, fetched straight from their addresses;
    // made when first needed.
    LivePictures& LiveThumbnails();

  private:
    struct EngineParts {
        std::unique_ptr<WebView> web3;  // a window of its own, never on screen
        DownloadController downloads;   // goes before Web3
    };
    // The capture's views besides Web3: four views in all took a 61-row
    // search's pictures at about a third of Web3's time alone on two cores
    // (bench/thumbnail_guibench).
    static constexpr int kOwnPictureViews = 3;
    struct PictureParts {
        std::vector<std::unique_ptr<WebView>> views;  // off screen, as Web3
        std::optional<ThumbnailCapture> capture;      // goes before its views
    };
    EngineParts& Engine();
    void PictureArrived(std::uint64_t row);
    void RunEnded(std::exception_ptr error);

    std::function<QWebEngineProfile*()> profile_;
    std::filesystem::path filesDir_;
    SessionView* view_ = nullptr;  // attached by the window
    Dialogs& dialogs_;
    QObject events_;  // the context of the session's own connections and posted calls
    Environment environment_;
    std::optional<Hosts> hosts_;
    std::optional<PageLoaderLimits> limits_;
    std::atomic<bool> closing_{false};
    bool searching_ = false;            // a run lists rows
    std::string runSource_;             // the source the run searches
    bool reread_ = false;               // the settings changed during a run
    std::optional<RunState> runState_;  // none: a text of its own is shown
    RemoteTexts texts_;

    std::optional<PageLoader> loader_;  // made with the limits of the settings file
    std::unique_ptr<SearchRun> run_;
    Web3Guard web3Guard_;
    std::unique_ptr<EngineParts> engine_;
    std::unique_ptr<PictureParts> pictures_;
    std::unique_ptr<LivePictures> livePictures_;
    std::optional<Player> player_;  // made on the view
    Favorites favourites_;
    std::unique_ptr<DownloadStore> downloadStore_;
    DownloadList downloadList_;  // after its store
};

}  // namespace pelorin
