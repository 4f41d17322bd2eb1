#pragma once
// Thumbnails of the live sources' rows: the row's picture address (RESIM,
// from the API's answer) is fetched straight away, several at a time, by
// transfers that the window's event loop moves on; a picture of another size
// is scaled to fill 120 x 90 and cut to it, keeping its middle, on a thread
// of its own, and stored in the row's IMG as JPEG, found by the row's key.
// No browser view takes part, and nothing waits: the window goes on
// meanwhile, and the results reach the table through its event loop.
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "search/PictureFetch.h"
#include "search/ResultTable.h"
#include "settings/qt/QtTransferEvents.h"

namespace pelorin {

class LivePictures : public QObject, private ResultTableListener {
    Q_OBJECT
  public:
    // `table` must outlive this.
    explicit LivePictures(ResultTable& table, PictureFetchLimits limits = {},
                          QObject* parent = nullptr);
    ~LivePictures() override;

    // The stored row with key `row` wants its picture.
    void LoadPicture(std::uint64_t row);
    // The rows still waiting are dropped; a new search does this through
    // the table's emptying.
    void Clear();
    // Nothing more starts; transfers under way end, and the thread with them.
    void Close();

    bool Wants(std::uint64_t row) const { return wanted_.contains(row); }
    int Waiting() const { return static_cast<int>(wanted_.size()); }

    // The picture as the row keeps it: JPEG (quality 90) of 120 x 90, the
    // bytes scaled to fill that size and cut to it, keeping the middle,
    // when they have another; empty when they are
    // no JPEG, PNG or WebP picture. Safe on any thread.
    static std::string RowPicture(const std::string& bytes);

  signals:
    void pictureStored(std::uint64_t row);
    // Every picture asked for has come or failed.
    void idle();

  private:
    struct Decode {
        std::uint64_t generation, row;
        std::string bytes;
    };
    void RowsCleared() override { Clear(); }
    void Fetched(const PictureJob& job, std::optional<std::string> body);
    void Work();
    void Arrived(std::uint64_t generation, std::uint64_t row, const std::string& jpeg);

    ResultTable& table_;
    std::unordered_set<std::uint64_t> wanted_;  // on the window's thread
    std::uint64_t generation_ = 0;              // a search's pictures; on the window's thread
    bool closing_ = false;
    QtTransferEvents events_;
    PictureFetch fetch_;  // after its events: its transfers go first

    std::mutex mutex_;  // guards what follows, shared with the thread
    std::condition_variable wake_;
    std::deque<Decode> decodes_;
    bool ending_ = false;
    std::thread thread_;  // decodes and scales, so the window does not
};

}  // namespace pelorin
