/*
 * Passes the core queue's callbacks on as Qt signals and gives each watched descriptor a read
 * notifier whose activation calls the queue's Readable; handling_ marks that call, since Unwatch
 * may be reached from inside it.
 */
#include "library/qt/DownloadList.h"

#include <QTimer>

namespace pelorin {

DownloadList::DownloadList(DownloadQueueSetup setup, DownloadStore& store, QObject* parent)
    : QObject(parent), queue_(std::move(setup), store, *this) {}

DownloadList::~DownloadList() { queue_.Suspend(); }

void DownloadList::DownloadsChanged() { emit listChanged(); }

void DownloadList::DownloadChanged(std::int64_t id) { emit lineChanged(id); }

void DownloadList::Watch(std::int64_t id, int fd) {
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this, id] {
        handling_ = id;
        queue_.Readable(id);
        handling_ = 0;
    });
    notifiers_[id] = std::move(notifier);
}

// The notifier whose signal is being handled goes once its handler is over.
void DownloadList::Unwatch(std::int64_t id) {
    const auto it = notifiers_.find(id);
    if (it == notifiers_.end()) return;
    // Disabled first, because a notifier kept for later deletion could otherwise fire again before
    // the event loop deletes it.
    it->second->setEnabled(false);
    if (id == handling_) it->second.release()->deleteLater();
    notifiers_.erase(it);
}

void DownloadList::DownloadEnded(const DownloadItem& item) {
    // Only the id is captured, so nothing depends on `item` still existing when the timer fires.
    QTimer::singleShot(0, this, [this, id = item.id] { emit ended(id); });
}

}  // namespace pelorin
