#pragma once
// The one place where transfers run: a libcurl multi handle that moves any
// number of transfers on together, on the calling thread. A caller that
// lives in a loop of its own (the page loader) moves them on with Advance
// and WaitForActivity; a caller that waits for its transfers calls Run,
// which also looks at the stop flag and keeps the window's messages handled
// (or, on a thread, no messages). A caller on an event loop hands the driver
// to the loop's TransferEvents instead (MoveByEvents): the loop's reports
// then move the transfers on, and each ended one comes to a callback. Each
// transfer's time limit is its own (Curl.h), as is its size cap (Transfer.h).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "settings/MessagePump.h"
#include "settings/transfer/Transfer.h"
#include "settings/transfer/TransferEvents.h"

namespace pelorin {

// How Run waits between turns.
struct TransferWait {
    MessagePump* pump = nullptr;              // none on a thread of its own
    const std::atomic<bool>* stop = nullptr;  // a set flag drops every transfer
};

class TransferDriver {
  public:
    // Gets each ended transfer, which has left the driver, with its result
    // set. It may start further transfers.
    using Ended = std::function<void(Transfer&)>;

    TransferDriver();
    ~TransferDriver();  // drops the transfers still running
    TransferDriver(const TransferDriver&) = delete;
    TransferDriver& operator=(const TransferDriver&) = delete;

    // False when libcurl could make no multi handle: nothing ever starts.
    bool Valid() const { return multi_ != nullptr; }
    // At most `connections` open to one host at a time; later transfers to it
    // wait for one to be free.
    void LimitConnectionsPerHost(long connections);

    // Starts `transfer` at its address; false when it cannot start. The
    // transfer must stay alive until it ends or is dropped.
    bool Start(Transfer& transfer);
    // Ends `transfer` without a result; nothing when it is not running.
    void Drop(Transfer& transfer);
    void DropAll();
    std::size_t Running() const { return running_.size(); }

    // Moves every transfer on as far as it goes without blocking.
    void Advance(const Ended& ended);
    // Sleeps until one of the transfers has something to do or `limit`
    // has passed.
    void WaitForActivity(std::chrono::milliseconds limit);

    // Moves the transfers on until none is left (true) or the stop flag is
    // set (false; the transfers under way are dropped, with no call of
    // `ended`). Between turns the pump handles the window's messages. What
    // `ended` or the pump throws drops the transfers under way, then passes.
    bool Run(const TransferWait& wait, const Ended& ended);

    // From now on `events` moves the transfers on, and each ended transfer
    // goes to `ended`, which must not throw; Advance, WaitForActivity and
    // Run do nothing more.
    // Called before the first Start; `events` must outlive the transfers
    // under way (its destructor drops them).
    void MoveByEvents(TransferEvents& events, Ended ended);
    bool ByEvents() const { return events_ != nullptr; }

  private:
    friend class TransferEvents;
    static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) noexcept;
    static int OnTimer(CURLM*, long ms, void* self) noexcept;
    void Act(curl_socket_t socket, int mask);
    // Takes the ended transfers out of the driver, then hands each to `ended`.
    void Reap(const Ended& ended);
    void LeaveEvents();

    TransferEvents* events_ = nullptr;
    Ended eventsEnded_;
    CURLM* multi_ = nullptr;
    std::vector<Transfer*> running_;
};

}  // namespace pelorin
