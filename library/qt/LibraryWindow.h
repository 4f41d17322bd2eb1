#pragma once
// The library in the window: its database, opened once, the pages History
// ("Geçmiş"), Watch queue ("İzleme listesi") and Subscriptions
// ("Abonelikler"), and what follows the program's own player from outside:
// each play recorded with the position reached (saved every 5 s, on pause,
// on "Kapat" and when the program closes), a play resumed where it was
// left, and the queue played on when a video ends. The followed channels
// are fetched on a thread of their own; the window never waits for them.
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/db/LibraryDb.h"
#include "library/db/LibraryStores.h"
#include "library/feeds/FeedRefresh.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;
class QWidget;

namespace pelorin {

class Dialogs;
class IniFile;
class LocalPlayer;
class LibraryListModel;

// What the window lends the library.
struct LibraryHost {
    std::function<const IniFile&()> settings;
    std::function<std::string()> langCode;
    Dialogs* dialogs = nullptr;
    // Plays a video of a source as a result row plays (Ch2 chooses where).
    std::function<void(const LibraryVideo& video)> play;
    // Plays a local file on the FLV Player page.
    std::function<void(const QString& file)> playFile;
    // The program's own player that plays now (or played last), once made;
    // null before. It may be another one each time.
    std::function<LocalPlayer*()> player;
    // Chooses a file to import; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption)> openFile;
    std::function<QString(QWidget* parent, const QString& caption)> saveFile;
    std::function<std::int64_t()> now = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    };
};

class LibraryWindow : public QObject {
    Q_OBJECT
  public:
    LibraryWindow(const std::filesystem::path& file, LibraryHost host, QObject* parent = nullptr);
    ~LibraryWindow() override;

    bool Available() const { return db_.IsOpen(); }
    // The library's database, for the other lists it keeps (the downloads).
    LibraryDb& Db() { return db_; }
    // What opening the file had to say (code page 1254); empty when nothing.
    const std::string& OpenMessage() const { return openMessage_; }

    QWidget* HistoryPage() const { return historyPage_; }
    QWidget* QueuePage() const { return queuePage_; }
    QWidget* SubscriptionsPage() const { return subsPage_; }

    // A play the window started (a result, a favourite): into the history,
    // and known by its watch address when the program's player plays it.
    void Played(const LibraryVideo& video);
    void AddToQueue(const LibraryVideo& video);
    // Follows a channel; false (with a message) when its source has none.
    bool Follow(const std::string& source, const std::string& channel, const std::string& title);

    // The queue's steps, for the player's keys and the desktop's media keys.
    bool HasNext() const;
    bool HasPrevious() const;
    bool PlayNext();
    bool PlayPrevious();
    WatchQueue* Queue() { return queue_.get(); }
    HistoryStore* History() { return history_.get(); }
    Subscriptions* Channels() { return subs_.get(); }

    // Fetches every followed channel again; nothing while a refresh runs.
    void Refresh();
    bool Refreshing() const { return refreshThread_.joinable(); }
    int Unseen() const;
    // The followed channels' videos not seen yet, as the last refresh left them.
    std::vector<FeedVideo> UnseenVideos() const;

    void SetLanguage();
    // The position reached is saved; the refresh is dropped.
    void Close();

    // Looks at the player now (the timer does so four times a second).
    void WatchPlayer();
    // The resume line over the player, while it shows.
    QWidget* ResumeBar() const { return resumeBar_; }

  signals:
    void unseenChanged(int unseen);
    void refreshed();  // a refresh has ended and its outcomes are stored

  private:
    QString Text(const char* key) const;
    void BuildHistoryPage();
    void BuildQueuePage();
    void BuildSubscriptionsPage();
    void Guard(const std::function<void()>& work);
    void ShowHistory();
    void ShowQueue();
    void ShowFeed();
    void PlayEntry(const LibraryVideo& video);
    void PlayQueueEntry(const QueueEntry& entry);
    void Attach(LocalPlayer* player);
    void Started(LocalPlayer* player, const QString& key);
    void SavePosition();
    void ShowResume(LocalPlayer* player, std::int64_t seconds);
    void ShowQueueBar(LocalPlayer* player, bool shown);
    void PlayerEnded();
    void PlayerClosed();
    void StoreOutcome(FeedOutcome outcome);
    void RefreshEnded();
    bool Setting(const char* key) const;
    void SetSetting(const char* key, bool on) const;
    QCheckBox* SettingBox(QWidget* page, const char* key);

    LibraryHost host_;
    LibraryDb db_;
    std::string openMessage_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<WatchQueue> queue_;
    std::unique_ptr<Subscriptions> subs_;

    // Pages
    QWidget* historyPage_ = nullptr;
    QLineEdit* historyFilter_ = nullptr;
    QTableView* historyView_ = nullptr;
    LibraryListModel* historyModel_ = nullptr;
    std::vector<HistoryEntry> historyRows_;
    QCheckBox* pauseHistory_ = nullptr;
    QAction* historyQueueAction_ = nullptr;  // the grids' context menus
    QAction* feedQueueAction_ = nullptr;
    std::vector<QPushButton*> historyButtons_;
    QWidget* queuePage_ = nullptr;
    QListWidget* queueList_ = nullptr;
    QCheckBox* playOn_ = nullptr;
    std::vector<QPushButton*> queueButtons_;
    QWidget* subsPage_ = nullptr;
    QTableView* feedView_ = nullptr;
    LibraryListModel* feedModel_ = nullptr;
    std::vector<FeedVideo> feedRows_;
    QTableWidget* channelList_ = nullptr;
    std::vector<QPushButton*> subsButtons_;
    QLabel* subsStatus_ = nullptr;

    // The player, followed from outside.
    QTimer* watch_ = nullptr;
    QPointer<LocalPlayer> attached_;
    struct Playing {
        QString key;  // the file, or the watch address
        LibraryVideo video;
        bool fromQueue = false;
        std::int64_t position = 0, duration = 0;
        std::int64_t resumeAt = 0;  // waits for the file's length
        bool playing = false;
        std::chrono::steady_clock::time_point saved;
    };
    std::optional<Playing> current_;
    bool wasVisible_ = false;
    std::optional<LibraryVideo> lastPlayed_;  // by Played, for the player's watch address
    QString queueKey_;                        // what the queue started
    QString queueId_;                         // its video's id, for a remote one
    QWidget* resumeBar_ = nullptr;
    QTimer* resumeTimer_ = nullptr;

    // The refresh
    QTimer* refreshTimer_ = nullptr;
    std::thread refreshThread_;
    std::atomic<bool> stopRefresh_{false};
    int pendingOutcomes_ = 0;
};

}  // namespace pelorin
