#pragma once
// The downloads list on the window's event loop: it owns the core's queue
// and watches each running download's descriptor with a socket notifier, so
// the window never waits for the tool. Its signals tell the page and the
// status bar what changed.
#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>

#include "library/DownloadQueue.h"

namespace pelorin {

class DownloadList : public QObject, public DownloadQueueView {
    Q_OBJECT
  public:
    // `store` must outlive the list. Nothing runs until Restore.
    DownloadList(DownloadQueueSetup setup, DownloadStore& store, QObject* parent = nullptr);
    // Running downloads are suspended, to go on at the next start.
    ~DownloadList() override;

    DownloadQueue& Queue() { return queue_; }
    const DownloadQueue& Queue() const { return queue_; }

    // DownloadQueueView
    void DownloadsChanged() override;
    void DownloadChanged(std::int64_t id) override;
    void Watch(std::int64_t id, int fd) override;
    void Unwatch(std::int64_t id) override;
    void DownloadEnded(const DownloadItem& item) override;

  signals:
    void listChanged();
    void lineChanged(qint64 id);
    // A download is done or failed (not cancelled); from the event loop, after the list has
    // moved on, so that a handler may show a box or start another download.
    void ended(qint64 id);

  private:
    std::map<std::int64_t, std::unique_ptr<QSocketNotifier>> notifiers_;
    std::int64_t handling_ = 0;  // the download whose descriptor's signal is being handled
    DownloadQueue queue_;        // after notifiers_: it goes first, and unwatches as it suspends
};

}  // namespace pelorin
