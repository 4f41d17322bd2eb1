/*
 * Ties a tool's run to the event loop: the notifier wakes Readable, which polls the run, passes
 * progress on and, at the end, silences the notifier before emitting finished.
 */
#include "library/qt/ToolDownloader.h"

#include <QTimer>

namespace pelorin {

ToolDownloader::ToolDownloader(const ToolRequest& request, QObject* parent)
    : QObject(parent), run_(request) {
    if (!Running()) {
        // Delayed so that the creator can connect to finished first. notifier_ stays null here;
        // Cancel returns before using it.
        QTimer::singleShot(0, this, &ToolDownloader::finished);
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(run_.Fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ToolDownloader::Readable);
}

void ToolDownloader::Readable() {
    const ToolEvents events = run_.Poll();
    if (events.progressed) emit progressed();
    if (events.finished) Finish();
}

void ToolDownloader::Cancel() {
    if (!Running()) return;
    run_.Cancel();
    notifier_->setEnabled(false);
    QTimer::singleShot(0, this, &ToolDownloader::finished);
}

void ToolDownloader::Finish() {
    notifier_->setEnabled(false);
    emit finished();
}

}  // namespace pelorin
