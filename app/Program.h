#pragma once
// The program as its start builds it: the main window `fMain` with the
// favourites, FLV player, thumbnail, download and playback parts plugged in,
// then the mini browser window `fBrowser`, and the handlers that join them.
// Closing the main window ends the event loop, once no handler waits inside
// it any more.
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QWebEngineProfile;

namespace pelorin {

class DownloadController;
class FavoritesPage;
class FlvPlayerPage;
class Player;
class TfBrowser;
class TfMain;
class ThumbnailCapture;

class Program : public QObject {
    Q_OBJECT
  public:
    // BrowseURL: opens an address (code page 1254) in the default browser.
    using BrowseHook = std::function<void(const std::string&)>;

    // `executable` is the program's path (see TfMain). Without `browse`, the
    // desktop's default browser is started.
    Program(QWebEngineProfile* profile, const std::filesystem::path& executable,
            BrowseHook browse = {});
    ~Program() override;

    TfMain& fMain() const { return *fMain_; }
    TfBrowser& fBrowser() const { return *fBrowser_; }
    FavoritesPage& Favourites() const { return *favourites_; }
    FlvPlayerPage& FlvPlayer() const { return *flv_; }
    DownloadController& Downloads() const { return *downloads_; }

    // Handlers that join the main window to the other parts.
    void cxButton2Click();      // "Favorilere Ekle": the focused result
    void cxButton1Click();      // "İndir": the focused result
    void cxButton12Click();     // "Video İndir": the current favourite
    void cxlistCellDblClick();  // plays the focused result
    void cxFavCellDblClick();   // plays the current favourite
    void Label4Click();         // Web2's page in the default browser
    void ResimYukle();          // thumbnail of the result row being written

  private:
    void AttachPages(TfMain& window);
    void ConnectHandlers();
    void Browse(const std::string& url);
    void MainClosed();
    void QuitWhenUnwound();

    BrowseHook browse_;
    std::unique_ptr<TfMain> fMain_;
    FavoritesPage* favourites_ = nullptr;  // owned by Tab3
    FlvPlayerPage* flv_ = nullptr;         // owned by Tab4
    std::unique_ptr<ThumbnailCapture> capture_;
    std::unique_ptr<DownloadController> downloads_;
    std::unique_ptr<TfBrowser> fBrowser_;
    std::unique_ptr<Player> player_;
    int capturing_ = 0;  // thumbnail captures on the call stack
    QTimer quit_;
};

}  // namespace pelorin
