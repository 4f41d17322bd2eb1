#pragma once
// The main window `fMain`: caption bar, navigation tree and side panel on the
// left, the pages Tab1..Tab5 on the right, the status bar at the bottom. It
// owns everything that lives for the whole run: the page buffer, the search
// fields, the remote texts, the result table `tv` and the browser controls
// Web1..Web6. Its start-up sequence runs when it is created.
#include <QWidget>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "search/SearchContext.h"
#include "search/SearchRun.h"
#include "search/qt/Web3Guard.h"
#include "settings/IniFile.h"
#include "settings/PageLoader.h"
#include "settings/qt/TextTargets.h"
#include "settings/qt/WebView.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QWebEngineProfile;

namespace pelorin {

class CaptionBar;
class ClickLabel;
class ResultGrid;
class ResultModel;
class StatusBar;

class TfMain : public QWidget, public SearchContext, public SearchRunView {
    Q_OBJECT
  public:
    // Plugs the pages of the other subsystems in once the controls exist and
    // before the start-up sequence runs, so that its last step finds the
    // favourites.
    using PagesHook = std::function<void(TfMain&)>;

    // `executable` is the program's path: its folder holds the program's
    // files, and the settings file is named after it.
    TfMain(QWebEngineProfile* profile, std::filesystem::path executable,
           const PagesHook& attachPages = {}, QWidget* parent = nullptr);
    ~TfMain() override;

    // Handlers and methods, named as the window's events and routines.
    void FormCreate();
    void Tree1Click();
    void btnaraClick();
    void btndurdurClick();
    void cxButton22Click();  // English
    void cxButton5Click();   // Türkçe
    void dilYukle();
    bool Update();
    void lblUpdateClick();
    // Start-up step 13: opens the favourites through the opener given.
    void OpenFavourites();
    void SetFavouritesOpener(std::function<void()> opener) { openFavourites_ = std::move(opener); }

    // Fields of the window (code page 1254).
    const std::string& PlayerPageURL() const { return playerPageURL_; }
    const std::string& AdPageURL() const { return adPageURL_; }
    const std::string& BrowserLinkCaption() const { return browserLinkCaption_; }
    // The maker's web server address followed by `path`; empty before the
    // hosts have been read.
    std::string MakerAddress(const std::string& path) const;
    // The settings file's hosts, read at start-up (or now, when start-up
    // stopped before reading them; that may throw the write error).
    const Hosts& CurrentHosts();
    // The result-page loader's limits from the settings file, read at
    // start-up (or now, like the hosts).
    const PageLoaderLimits& LoaderLimits();
    // The load time limit, without reading anything: the default when
    // start-up stopped before the limits were read.
    std::chrono::milliseconds LoadTimeLimit() const;
    bool StartupCompleted() const { return startupCompleted_; }
    // The window has been closed; the program is ending.
    bool Closing() const { return closing_; }

    // What the pages of the other subsystems build on.
    QWebEngineProfile* Profile() const { return profile_; }
    const std::filesystem::path& ExeDir() const { return exeDir_; }
    std::string ExeFile(const std::string& name) const;  // exe folder + name, code page 1254
    PageLoader& Web1();
    WebView* Web2() const { return web2_; }
    WebView* Web3() const { return web3_.get(); }  // off screen, still rendering
    Web3Guard& Web3Lock() { return web3Guard_; }   // one user of Web3 at a time
    WebView* Web4() const { return web4_; }
    WebView* Web5() const { return web5_; }
    WebView* Web6() const { return web6_; }
    QTabWidget* Page1() const { return page1_; }
    QWidget* Tab(int number) const { return tabs_.at(number - 1); }  // 1..5
    void ShowPage(QWidget* tab);
    ResultModel* ListModel() const { return model_; }
    ResultGrid* Grid() const { return cxlist_; }
    StatusBar* Status1() const { return status_; }
    QCheckBox* Ch1() const { return ch1_; }
    QCheckBox* Ch2() const { return ch2_; }
    QPushButton* cxButton4() const { return cxButton4_; }  // add to favourites
    QPushButton* cxButton1() const { return cxButton1_; }  // download
    ClickLabel* Label4() const { return label4_; }
    MessagePump& Pump() { return *this; }

    // Plugging in the pages of the other subsystems. The window owns what
    // it is given; the favourites page takes part of the language texts.
    void SetTab3Contents(QWidget* contents, TextTargets* texts);
    void SetTab4Contents(QWidget* contents);  // left of Web4
    void SetResimYukle(std::function<void()> hook) { resimYukle_ = std::move(hook); }
    void SetBrowseHook(std::function<void(const std::string&)> hook) { browse_ = std::move(hook); }

    // SearchContext
    PageLines& Pages() override { return pageLines_; }
    ResultTable& Results() override { return tv_; }
    int& TotalFound() override { return totalFound_; }
    int& MilliyetTaken() override { return milliyetTaken_; }
    std::atomic<bool>& StopRequested() override { return stopRequested_; }
    std::string SearchSource() const override { return searchSource_; }
    std::string LangCode() const override { return langCode_; }
    const IniFile& Settings() const override { return settings_; }
    bool PictureOption() const override;
    std::string StatusText() const override { return statusText_; }
    void SetStatusText(const std::string& text) override;
    void ProcessMessages() override;
    void ResimYukle() override;

    // SearchRunView
    std::string SearchBoxText() const override;
    void ShowStopPicture(bool running) override;
    void SetAnimation(bool on) override;

  signals:
    // The window was closed: the program ends, even while the mini browser
    // window is still open.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Layout, built before the start-up sequence runs.
    void BuildWindow();
    QWidget* BuildLeftColumn();
    QWidget* BuildPages();
    QWidget* BuildSearchPage();
    QWidget* BuildPlayerPage();
    QWidget* BuildPlaceholderPage(const QString& name);
    QWidget* BuildFlvPage();
    QWidget* BuildHelpPage();
    void BuildTree();
    WebView* NewWebView(const QString& name, QWidget* parent);
    void ConnectHandlers();

    QTreeWidgetItem* Node(int number) const;  // in tree order, 0..6
    SearchRun& Run();
    void ApplyFavouriteTexts();
    void ShowDescription(int row);

    QWebEngineProfile* profile_;
    std::filesystem::path exeDir_;
    IniFile settings_;

    // Fields
    std::string langCode_;
    std::string browserLinkCaption_;
    PageLines pageLines_;
    std::atomic<bool> stopRequested_{false};
    std::string playerPageURL_;
    std::string adPageURL_;
    std::string searchSource_;
    int totalFound_ = 0;
    int milliyetTaken_ = 0;
    std::string statusText_;
    ResultTable tv_;
    std::optional<Hosts> hosts_;
    std::optional<PageLoaderLimits> limits_;
    bool startupCompleted_ = false;
    std::atomic<bool> closing_{false};

    std::optional<PageLoader> web1_;  // made with the limits of the settings file
    std::unique_ptr<SearchRun> run_;
    std::unique_ptr<WebView> web3_;  // a window of its own, never on screen
    Web3Guard web3Guard_;
    std::function<void()> openFavourites_;
    std::function<void()> resimYukle_;
    std::function<void(const std::string&)> browse_;
    TextTargets* favouriteTexts_ = nullptr;
    std::array<QString, TextTargets::TargetCount> favouriteTextValues_;

    // Controls
    CaptionBar* caption_ = nullptr;
    QTreeWidget* tree1_ = nullptr;
    ClickLabel* lblUpdate_ = nullptr;
    WebView* web6_ = nullptr;
    QPushButton* cxButton5_ = nullptr;
    QPushButton* cxButton22_ = nullptr;
    QTabWidget* page1_ = nullptr;
    std::array<QWidget*, 5> tabs_{};
    QLabel* label1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QToolButton* btnara_ = nullptr;
    QToolButton* btndurdur_ = nullptr;
    QCheckBox* ch1_ = nullptr;
    QCheckBox* ch2_ = nullptr;
    ResultModel* model_ = nullptr;
    ResultGrid* cxlist_ = nullptr;
    QPlainTextEdit* cxDBMemo1_ = nullptr;
    QPushButton* cxButton4_ = nullptr;
    QPushButton* cxButton1_ = nullptr;
    WebView* web2_ = nullptr;
    ClickLabel* label4_ = nullptr;
    QWidget* tab3Contents_ = nullptr;
    QWidget* tab4Contents_ = nullptr;
    WebView* web4_ = nullptr;
    WebView* web5_ = nullptr;
    StatusBar* status_ = nullptr;
};

}  // namespace pelorin
