#pragma once
// The downloads list: every download the user asked for, in order, each
// waiting, downloading, done, failed or cancelled. At most `parallel` tool
// downloads run at once; the others wait in the order they were added. The
// list is kept in a store (the library database) and survives a restart: a
// download that was running when the program closed is suspended with the
// tool's partial files and starts again, going on from them, when the list
// is read next time.
//
// Driven from the UI thread without blocking it: the view watches each
// running download's descriptor (Watch/Unwatch) and calls Readable() when it
// is readable, as ToolDownload describes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/DownloadChoice.h"
#include "library/ProcessSpawn.h"
#include "library/ToolDownload.h"
#include "library/ToolOutput.h"

namespace pelorin {

enum class DownloadState { Waiting, Running, Done, Failed, Cancelled };

struct DownloadItem {
    std::int64_t id = 0;  // the store's; 0 until added
    std::string title;    // code page 1254
    std::string source;   // a source's name
    std::string watch;    // the watch page, code page 1254
    DownloadChoice choice;
    std::filesystem::path target;      // as the user chose it
    std::filesystem::path workFolder;  // the tool's partial files while not ended
    DownloadState state = DownloadState::Waiting;
    ToolProgress progress;
    // How the last run ended (kRunning: none ended yet; kNotStarted also when no tool was
    // found), the tool's error line as plain program text, and the system's error number.
    ToolOutcome outcome = ToolOutcome::kRunning;
    std::string error;
    int systemError = 0;
    // The listener that refused the watch page's address (another user's), as
    // "host:port"; not kept in the store.
    std::string refusedPeer = {};
    std::filesystem::path saved;                   // the file made, once done
    std::vector<std::filesystem::path> sideFiles;  // subtitles beside it
    // A line for a download that runs elsewhere (a site's own file through the hidden
    // browser): no tool, no retry, and it cannot go on after a restart.
    bool external = false;
    bool operator==(const DownloadItem&) const = default;
};

// Where the list lives.
class DownloadStore {
  public:
    virtual ~DownloadStore() = default;
    virtual std::vector<DownloadItem> LoadDownloads() = 0;           // in the order added
    virtual std::int64_t AddDownload(const DownloadItem& item) = 0;  // its new id
    virtual void UpdateDownload(const DownloadItem& item) = 0;
    virtual void RemoveDownload(std::int64_t id) = 0;
};

// The list kept in memory only: the program uses it while the library database is closed,
// so that downloads still run, for this session.
class MemoryDownloadStore : public DownloadStore {
  public:
    std::vector<DownloadItem> LoadDownloads() override { return rows_; }
    std::int64_t AddDownload(const DownloadItem& item) override;
    void UpdateDownload(const DownloadItem& item) override;
    void RemoveDownload(std::int64_t id) override;

  private:
    std::vector<DownloadItem> rows_;
    std::int64_t last_ = 0;
};

// What the list tells its view.
class DownloadQueueView {
  public:
    virtual ~DownloadQueueView() = default;
    virtual void DownloadsChanged() = 0;                // the list's lines or order
    virtual void DownloadChanged(std::int64_t id) = 0;  // one line's state or progress
    virtual void Watch(std::int64_t id, int fd) = 0;    // call Readable(id) when readable
    virtual void Unwatch(std::int64_t id) = 0;
    virtual void DownloadEnded(const DownloadItem& item) = 0;  // done or failed, not cancelled
};

struct DownloadQueueSetup {
    Environment environment;                // the tool's
    std::function<std::string()> tool;      // the tool's path; empty when missing
    std::function<int()> parallel;          // how many run at once
    std::function<std::string()> language;  // the interface language's code
    std::function<bool()> ffmpeg;           // whether ffmpeg can be found
};

class DownloadQueue {
  public:
    DownloadQueue(DownloadQueueSetup setup, DownloadStore& store, DownloadQueueView& view);
    // Running downloads are suspended, as the program closes.
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // Keeps the list in `store` from now on (which must outlive the queue or
    // the next UseStore); before Restore, so that the list is read from it.
    void UseStore(DownloadStore& store) { store_ = &store; }
    // Reads the stored list; downloads that were running wait again, first in line.
    void Restore();
    // Adds a download at the end of the list; its id.
    std::int64_t Add(DownloadItem item);
    void Cancel(std::int64_t id);  // a waiting or running one
    void Retry(std::int64_t id);   // a failed or cancelled one waits again, at the end
    void Remove(std::int64_t id);  // off the list; a running one is cancelled first
    void Readable(std::int64_t id);

    // A download that runs elsewhere, shown as a running line: it does not count against
    // `parallel`; Cancel asks `cancel`, and the line ends when ExternalEnded says so.
    std::int64_t AddExternal(DownloadItem item, std::function<void()> cancel);
    void ExternalProgress(std::int64_t id, const ToolProgress& progress);
    // `outcome` kSaved (the file at `saved`), kCancelled, or a failure with `error`.
    void ExternalEnded(std::int64_t id, ToolOutcome outcome, const std::filesystem::path& saved,
                       const std::string& error);
    // Stops the running downloads, keeping their partial files for the next start.
    void Suspend();

    const std::vector<DownloadItem>& Items() const { return items_; }
    const DownloadItem* Find(std::int64_t id) const;
    int CountIn(DownloadState state) const;

  private:
    struct Run;
    DownloadItem* Item(std::int64_t id);
    void StartWaiting();
    void StartRun(DownloadItem& item);
    void EndRun(DownloadItem& item);
    void Store(const DownloadItem& item);

    DownloadQueueSetup setup_;
    DownloadStore* store_;
    DownloadQueueView& view_;
    std::vector<DownloadItem> items_;
    std::vector<std::unique_ptr<Run>> runs_;
    std::vector<std::pair<std::int64_t, std::function<void()>>> externalCancels_;
    bool suspended_ = false;
};

}  // namespace pelorin
