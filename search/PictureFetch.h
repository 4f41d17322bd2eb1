#pragma once
// Pictures fetched straight from their addresses, several transfers at a
// time on the transfer driver. The addresses come from a remote answer, so
// only http and https are fetched (redirects too), each answer is bounded in
// time and size, and only a 200 gives a picture.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "settings/transfer/TransferDriver.h"

namespace pelorin {

struct PictureJob {
    std::uint64_t row = 0;  // the key of the row the picture belongs to
    std::string address;
};

struct PictureFetchLimits {
    std::chrono::milliseconds timeLimit{std::chrono::seconds(15)};  // for each picture
    std::size_t sizeLimit = 2 * 1024 * 1024;                        // bytes of each picture
    int parallel = 8;                                               // transfers at a time
};

// The connections to a picture host stay open from one run to the next, so
// the pictures of a search's next page need no new ones. A fetch belongs to
// the thread that runs it. It runs in one of two ways: Run, which waits for
// its jobs in a loop of its own, or moved by the events of a loop
// (MoveByEvents, then Add), where nothing waits.
class PictureFetch {
  public:
    using Next = std::function<std::optional<PictureJob>()>;
    using Done = std::function<void(const PictureJob&, std::optional<std::string>)>;

    explicit PictureFetch(PictureFetchLimits limits = {});
    ~PictureFetch();
    PictureFetch(const PictureFetch&) = delete;
    PictureFetch& operator=(const PictureFetch&) = delete;

    // Runs until `next` has no more jobs and every transfer has ended, or
    // until `stop` is set (transfers under way are dropped then, without a
    // call of `done`). `next` is asked again whenever a transfer slot is
    // free; `done` gets each job's body, or nothing when it failed. Both are
    // called on the calling thread.
    void Run(const Next& next, const Done& done, const std::atomic<bool>& stop);

    // From now on the transfers move on by the reports of `events`, and
    // `done` gets each job's body (or nothing) as its transfer ends; it must
    // not throw. Called once, before the first Add; `events` must outlive
    // the fetch's transfers.
    void MoveByEvents(TransferEvents& events, Done done);
    // Starts the job when a transfer slot is free, else keeps it for the
    // next free one.
    void Add(PictureJob job);
    // Every job under way or kept is dropped, without a call of `done`.
    void DropAll();

  private:
    struct ByEvents;
    void Fill();
    void Ended(Transfer& transfer) noexcept;

    PictureFetchLimits limits_;
    TransferDriver driver_;
    std::unique_ptr<ByEvents> byEvents_;
};

}  // namespace pelorin
