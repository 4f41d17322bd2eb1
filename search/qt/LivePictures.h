#pragma once
// Thumbnails of the live sources' rows: the row's picture address (RESIM,
// from the API's answer) is fetched straight away, several at a time, on a
// thread of its own; a picture of another size is scaled to fill 120 x 90
// and cut to it, keeping its middle, and stored in the row's IMG as JPEG,
// found by the row's key.
// No browser view takes part. The window goes on meanwhile: results reach
// the table through the window's event loop.
#include <QObject>
#include <atomic>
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
    void RowsCleared() override { Clear(); }
    void Work();
    void Arrived(std::uint64_t generation, std::uint64_t row, const std::string& jpeg);

    ResultTable& table_;
    PictureFetchLimits limits_;
    std::unordered_set<std::uint64_t> wanted_;  // on the window's thread

    std::mutex mutex_;  // guards what follows, shared with the thread
    std::condition_variable wake_;
    std::deque<PictureJob> queue_;
    std::uint64_t generation_ = 0;
    bool closing_ = false;
    std::atomic<bool> stop_{false};  // ends the transfers under way
    std::thread thread_;
};

}  // namespace pelorin
