#pragma once
// "İndir" (cxButton1Click, cxButton12Click): what it does with a row is its
// source's download rule in the sources' table.
//
// A source's own files (the Youtube source): the steps of the core's
// Download, with the same messages, addresses and token rule, driven by
// Web3's signals instead of a nested wait. A download only queues for Web3
// and moves on as its loads end, so it never sits on the call stack beneath
// a search or a thumbnail capture; those wait for it while they pump events
// (see Web3Guard). Web3 is given back once the file address has loaded; the
// engine's download request that follows is handed to a DownloadSaver.
//
// The download tool at the video's watch page (the live sources): the
// choice of quality, sound and subtitles, then the save dialogue, which
// proposes the title as a file name (with " (2)" ... when that name is
// taken); the download then joins the downloads list, which runs a set
// number at once. The panel shows the one running download's progress, or
// how many run and wait, and its button cancels the one running download.
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "library/Download.h"
#include "library/ProcessSpawn.h"

class QTimer;
class QWebEngineDownloadRequest;
class QWidget;

namespace pelorin {

class Dialogs;
class DownloadList;
struct DownloadItem;
enum class DownloadState;
class DownloadPanel;
class FavoritesStore;
class IniFile;
class ResultTable;
struct Source;
class Web3Guard;
class WebView;

class DownloadController : public QObject {
    Q_OBJECT
  public:
    struct Context {
        WebView* web3;
        Web3Guard* guard;
        Dialogs* dialogs;
        QWidget* dialogParent;
        const IniFile* settings;
        std::function<std::string()> langCode;
        // A source's web host, "host" or "host:port".
        std::function<std::string(std::string_view source)> siteHost;
        std::function<std::chrono::milliseconds()> timeLimit;  // for each load on Web3
        DownloadPanel* panel;                                  // the status bar's
        // The tool's environment (the one the program started with); its
        // PATH finds the tool.
        Environment environment;
        DownloadList* list;  // the tool's downloads go there
        // Whether the window is in front: "play now?" is asked only then.
        std::function<bool()> inFront;
    };

    // Web3, the guard and the settings must outlive the controller; the
    // controller must outlive the guard's queue (the window owns them all).
    explicit DownloadController(Context context, QObject* parent = nullptr);
    ~DownloadController() override;

    // The window's cxButton1Click and cxButton12Click.
    void Start(const ResultTable& tv);        // the current result row
    void Start(const FavoritesStore& store);  // nothing without a current favourite
    void Start(const DownloadRow& row);

    // Downloads waiting for Web3 or loading on it.
    int Pending() const { return pending_; }
    // The downloads panel's cancel button: ends the one running tool download.
    void Cancel();

  signals:
    // A saved file's path, or empty when a download ended without one.
    void downloadDone(const QString& savedPath);
    // The user chose to play a saved video now.
    void playRequested(const QString& savedPath);
    // A download ended, told before any box: the saved file's path, or why
    // it failed (both empty when it was cancelled).
    void downloadEnded(const QString& savedPath, const QString& failure);

  private:
    struct Requested {
        QString address;
        std::string video;
        int navigation;             // Web3's navigation that asked for it
        std::string title, source;  // for its line in the downloads list
    };

    QString StartFolder() const;  // where the save dialogue opens
    void StartTool(const Source& source, const DownloadRow& row);
    void LineChanged(qint64 id);
    void ShowListProgress();
    void ToolEnded(qint64 id);
    QString ToolOutcomeText(const DownloadItem& item) const;
    // The one running tool download, when exactly one runs.
    const DownloadItem* OnlyRunning() const;
    int ToolLinesIn(DownloadState state) const;
    void LoadPlayer(const DownloadRow& row, const std::string& host);
    void LoadFile(const DownloadRow& row, const std::string& host);
    void WhenLoaded(const std::string& address, std::function<void()> next);
    void LoadEnded();
    void TakeRequest(QWebEngineDownloadRequest* request);
    // The user's file that `request` brings, removed from requested_; nothing
    // for a download that no user asked for.
    std::optional<Requested> TakeRequested(QWebEngineDownloadRequest* request);

    Context context_;
    int pending_ = 0;
    QTimer* limit_;
    QMetaObject::Connection watch_;
    std::function<void()> next_;
    // The files the user's downloads asked Web3 for, newest last: each is
    // taken once, and no other download is.
    std::deque<Requested> requested_;
};

}  // namespace pelorin
