#pragma once
// A ToolDownload driven by the event loop: a socket notifier watches its
// descriptor, so the window never waits for the tool.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "library/download/ToolDownload.h"

namespace pelorin {

class ToolDownloader : public QObject {
    Q_OBJECT
  public:
    explicit ToolDownloader(const ToolRequest& request, QObject* parent = nullptr);

    const ToolDownload& Run() const { return run_; }
    bool Running() const { return run_.Outcome() == ToolOutcome::kRunning; }
    // Ends the tool and its group (ToolDownload::Cancel); `finished` follows
    // from the event loop.
    void Cancel();

  signals:
    void progressed();
    // Once, from the event loop, also for a request that could not start.
    void finished();

  private:
    void Readable();
    void Finish();

    ToolDownload run_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pelorin
