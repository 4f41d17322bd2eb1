#pragma once
// The main window `fMain`: caption bar, navigation tree and side panel on the
// left, the pages Tab1..Tab5 on the right, the status bar at the bottom, and
// the mini browser window `fBrowser` that it opens beside itself. It is a
// view: it keeps the controls and their handlers, and the search session
// below it, which the program builds, owns the state and the work. Its
// start-up sequence runs when it is created.
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/ProgramSeams.h"
#include "app/QtTranslations.h"
#include "app/SearchSession.h"
#include "library/DefaultBrowser.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QAction;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QMimeData;

namespace pelorin {

class CaptionBar;
class LiveChoices;
class DownloadsPage;
class ClickLabel;
class FavoritesPage;
class LibraryWindow;
class FlvPlayerPage;
class LocalPlayer;
class ToolStreamFinder;
class ResultGrid;
class ResultModel;
class SettingsPage;
class StatusBar;
class TfBrowser;
class WebView;

class TfMain : public QWidget, public SessionView {
    Q_OBJECT
  public:
    // The program makes the session, then the window, which attaches itself
    // to the session as its view first of all. The session must outlive the
    // window.
    TfMain(const ProgramSeams& seams, SearchSession& session);
    ~TfMain() override;

    // Handlers and methods, named as the window's events and routines.
    void FormCreate();
    void Tree1Click();
    void btnaraClick();
    void btndurdurClick();
    void cxButton22Click();     // English
    void cxButton5Click();      // Türkçe
    void cxButton2Click();      // "Favorilere Ekle": the focused result
    void cxButton1Click();      // "İndir": the focused result
    void cxButton12Click();     // "Video İndir": the current favourite
    void cxlistCellDblClick();  // plays the focused result
    void cxFavCellDblClick();   // plays the current favourite
    void Label4Click();         // Web2's page in the default browser
    void dilYukle();
    bool Update();
    void lblUpdateClick();

    // Makes the browser views, Web3 and the mini browser, and loads the
    // start-up pages; at once when something needs a view, else right after
    // the window's first paint. Making them starts the browser engine.
    void StartEngine();
    bool EngineStarted() const { return web2_ != nullptr; }

    SearchSession& Session() { return *session_; }
    const std::string& BrowserLinkCaption() const { return browserLinkCaption_; }
    bool StartupCompleted() const { return startupCompleted_; }
    // The program's files folder + name, code page 1254.
    std::string FilesFolderFile(const std::string& name) const;

    // Controls that the tests and the program's other windows look at.
    TfBrowser& fBrowser() const { return *fBrowser_; }
    FavoritesPage& Favourites() const { return *favourites_; }
    LibraryWindow& Library() const { return *library_; }
    FlvPlayerPage& FlvPlayer() const { return *flv_; }
    FlvPlayerPage* FlvPlayerIfMade() const { return flv_; }  // null until the engine starts
    // The FLV Player page, shown and picked in the tree, plays `file`.
    void PlayLocalFile(const QString& file);
    WebView* Web2() const { return web2_; }
    WebView* Web4() const { return web4_; }
    WebView* Web5() const { return web5_; }
    WebView* Web6() const { return web6_; }
    QTabWidget* Page1() const { return page1_; }
    QWidget* Tab(int number) const { return tabs_.at(number - 1); }  // 1..6
    DownloadsPage* Downloads() const { return downloads_; }          // "İndirilenler"
    QWidget* KeyBar() const { return keyBar_; }  // "a key is needed", above the grid
    ResultModel* ListModel() const { return model_; }
    ResultGrid* Grid() const { return cxlist_; }
    StatusBar* Status1() const { return status_; }
    QCheckBox* Ch1() const { return ch1_; }
    QCheckBox* Ch2() const { return ch2_; }
    LiveChoices* LiveChoicesStrip() const { return liveChoices_; }  // shown for live sources
    QPushButton* MoreButton() const { return moreButton_; }         // "Daha fazla sonuç"
    void MoreResultsClick();

    // SessionView
    std::string SearchBoxText() const override;
    void ShowStopPicture(bool running) override;
    void SetAnimation(bool on) override;
    bool PictureOption() const override;
    void ShowStatusText(const std::string& text) override;
    void ShowDownloadText(const QString& text) override;
    void OfferDownloadCancel(bool offered) override;
    void DownloadEnded() override;
    std::pair<int, int> VisibleResultRows() const override;
    QWidget* DialogParent() override { return this; }
    LiveFilters LiveFilterChoices() const override;
    void ShowInPlayerTab(const std::string& address) override;
    void ShowInMiniBrowser(const std::string& address) override;

    // The program's own player (TfMainPlay.cpp).
    void PlayNatively(bool inner, const NativeVideo& video) override;
    // A local file plays on the FLV Player page; an http or https address
    // plays through the download tool, where Ch2 says. Anything else is
    // said in a message.
    void OpenAnything(const QString& what);
    void AskAddress();  // "Adres aç…" (Ctrl+L), a dialogue that does not wait
    // What a drop on the window brings: a file or link (the first), or text.
    bool OpenDropped(const QMimeData& data);
    LocalPlayer* InnerPlayer();  // on "Video İzle", made when first needed
    LocalPlayer* InnerPlayerIfMade() const { return innerPlayer_; }
    // The row the program's player was last asked to play from its watch page.
    const NativeVideo& LastNativeVideo() const { return lastNative_; }
    LocalPlayer* MiniPlayer();  // in the mini browser window

  signals:
    // The window was closed: the program ends, even while the mini browser
    // window is still open.
    void closed();
    // The browser views and the pages on them are made (StartEngine).
    void engineStarted();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Layout, built before the start-up sequence runs.
    void BuildWindow();
    QWidget* BuildLeftColumn();
    QWidget* BuildPages();
    QWidget* BuildSearchPage();
    QWidget* BuildPlayerPage();
    QWidget* BuildFavouritesPage();
    QWidget* BuildFlvPage();
    QWidget* BuildHelpPage();
    QWidget* BuildSettingsPage();
    QWidget* BuildKeyBar(QWidget* page);
    void BuildTree();
    void BuildTabOrder();
    void ConnectHandlers();
    template <class Sender, class Signal>
    void On(Sender* sender, Signal signal, void (TfMain::*handler)());

    // In tree order: 0 "Video Ara", then one node for each source of the
    // sources' table, then Favoriler, FLV Player and Yardım.
    QTreeWidgetItem* Node(int number) const;
    // A node's source's name (Qt::UserRole holds the picture number); the
    // group node holds the default source's.
    static constexpr int kSourceRole = Qt::UserRole + 1;
    static constexpr int kSettingsPicture = 10;   // the settings node's picture number
    static constexpr int kDownloadsPicture = 14;  // "İndirilenler"
    void ShowPage(QWidget* tab);
    // The desktop's file manager on `folder`.
    void OpenFolder(const QString& folder);
    void ShowDescription(int row);
    void ShowPictureColumn();  // while Ch1 is offered and ticked
    void ShowGridTexts();      // the grid's texts of the language dilYukle read
    void ShowMoreButton();     // while the last live search has more
    // BrowseURL; when the desktop has no default browser, a message over
    // `parent` (this window when null) gives the address to copy. The address
    // goes where this run routes it; one where another user's program
    // listens is not opened, and the error says so.
    void Browse(const std::string& address, QWidget* parent = nullptr);
    void NavigateStartupPages();  // start-up steps 6 to 8
    // The page and source a node stands for, without the navigations of a click.
    void PickNode(QTreeWidgetItem* node);
    // A node's name in [STATE]: its source's name, or "#" and its picture number.
    QString NodeName(QTreeWidgetItem* node) const;
    QTreeWidgetItem* NodeNamed(const QString& name) const;
    // The key bar shows while the chosen source needs a secret it lacks.
    void UpdateKeyBar();
    void ShowKeySetting();  // the key bar's button
    void SettingsChanged();
    // A settings file saved as UTF-8 is turned back into code page 1254.
    void ConvertSettingsFromUtf8();
    // [STATE]: saved when the window closes, put back after start-up.
    void SaveState();
    void RestoreState();
    void RestoreFlvFolder();  // when the FLV page is made
    // The library (TfMainLibrary.cpp): its pages after the six, its nodes
    // before "Ayarlar", its buttons on the search page, the plays it records.
    void BuildLibrary();
    void AddLibraryPages();
    void AddLibraryNodes(const std::function<QTreeWidgetItem*(const char*, int)>& page);
    bool PickLibraryNode(int picture);
    void AddLibraryButtons(QHBoxLayout* buttons, QWidget* page);
    void ConnectLibrary();
    void RecordResultPlay();
    void RecordFavouritePlay();
    void LibraryTexts();

    SearchSession* const session_;  // the program's, never null
    std::function<QWebEngineProfile*()> profile_;
    std::filesystem::path filesDir_;
    std::filesystem::path modules_;
    Dialogs& dialogs_;
    Launcher& launcher_;
    std::string path_;        // the PATH the program started with, for the desktop's helpers
    QtTranslations qtTexts_;  // Qt's own texts follow the language buttons
    DefaultBrowser browser_;
    std::string demoAddress_;  // where "every address at the demo server" points
    std::string browserLinkCaption_;
    bool startupCompleted_ = false;
    bool startupNavigations_ = false;  // start-up reached steps 6 to 8
    bool painted_ = false;
    std::string miniBrowserCaption_;
    int treeClicks_ = 0;  // the last click's number orders a waiting player page
    // A click on the search picture is a search only when its press fell on
    // it too, and not in the moments after a run ended: the stop picture had
    // that place, and a click meant for it may arrive late.
    static constexpr std::chrono::milliseconds kClicksAfterRun{400};
    std::function<std::chrono::steady_clock::time_point()> clock_;
    std::chrono::steady_clock::time_point runEnded_{};
    bool searchPressed_ = false;
    bool SearchPictureEvent(QEvent* event);  // true: the event is not the picture's

    // Controls
    CaptionBar* caption_ = nullptr;
    QTreeWidget* tree1_ = nullptr;
    ClickLabel* lblUpdate_ = nullptr;
    QWidget* web6Slot_ = nullptr;  // where Web6 goes, until the engine starts
    WebView* web6_ = nullptr;
    QPushButton* cxButton5_ = nullptr;
    QPushButton* cxButton22_ = nullptr;
    QTabWidget* page1_ = nullptr;
    std::array<QWidget*, 6> tabs_{};
    DownloadsPage* downloads_ = nullptr;
    SettingsPage* settings_ = nullptr;
    QWidget* keyBar_ = nullptr;
    QLabel* keyBarText_ = nullptr;
    QPushButton* keyBarButton_ = nullptr;
    QString savedFlvFolder_;  // put back when the FLV page is made
    QLabel* label1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QToolButton* btnara_ = nullptr;
    QToolButton* btndurdur_ = nullptr;
    QCheckBox* ch1_ = nullptr;
    QCheckBox* ch2_ = nullptr;
    ResultModel* model_ = nullptr;
    ResultGrid* cxlist_ = nullptr;
    LiveChoices* liveChoices_ = nullptr;
    QPushButton* moreButton_ = nullptr;
    QPlainTextEdit* cxDBMemo1_ = nullptr;
    QPushButton* cxButton4_ = nullptr;
    QPushButton* cxButton1_ = nullptr;
    QWidget* web2Slot_ = nullptr;
    WebView* web2_ = nullptr;
    ClickLabel* label4_ = nullptr;
    FavoritesPage* favourites_ = nullptr;
    QWidget* flvSlot_ = nullptr;
    FlvPlayerPage* flv_ = nullptr;
    WebView* web4_ = nullptr;
    QWidget* web5Slot_ = nullptr;
    WebView* web5_ = nullptr;
    StatusBar* status_ = nullptr;

    std::unique_ptr<TfBrowser> fBrowser_;
    std::unique_ptr<LibraryWindow> library_;
    QPushButton* queueButton_ = nullptr;   // "Listeye ekle"
    QPushButton* followButton_ = nullptr;  // "Kanala abone ol"
    QAction* queueAction_ = nullptr;
    QAction* followAction_ = nullptr;
    QAction* queueFavouriteAction_ = nullptr;
    QPushButton* queueFavouriteButton_ = nullptr;

    // One video at a time: whatever plays, other than `starting`, stops.
    void StopOthers(const QWidget* starting);
    void ConnectPlayer(LocalPlayer* player);
    void ReleasePlayers();
    std::string ShownVideoAddress(WebView* view, LocalPlayer* player) const;
    void BuildOpenAddress();
    Environment environment_;
    LocalPlayer* innerPlayer_ = nullptr;
    NativeVideo lastNative_;
    std::unique_ptr<ToolStreamFinder> finder_;
};

// The file or address `pelorin FILE|ADDRESS` names: the first argument that
// is not an option; empty when there is none.
QString OpenedFromArguments(const QStringList& arguments);

}  // namespace pelorin
