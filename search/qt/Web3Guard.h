#pragma once
// Web3, the hidden browser, is shared by the thumbnail capture and the
// downloads; each reads what Web3 shows after its own navigation, so only one
// of them may drive it at a time.
//
// Two kinds of user take it. A waiter (the capture) drives
// Web3 from inside a nested event loop; an asynchronous user (a download)
// moves on through Web3's signals and never blocks. A waiter waits for an
// asynchronous holder, which progresses while the waiter pumps events, but
// never for another waiter: that one sits lower on the call stack and cannot
// finish before the upper one returns, so the upper one gives up at once.
// Asynchronous users queue, and each starts as soon as Web3 is free.
#include <QObject>
#include <chrono>
#include <deque>
#include <functional>

namespace pelorin {

class Web3Guard : public QObject {
    Q_OBJECT
  public:
    enum class Holder { None, Waiter, Async };

    explicit Web3Guard(QObject* parent = nullptr);

    Holder CurrentHolder() const { return holder_; }
    int Queued() const { return static_cast<int>(queue_.size()); }

    // For a waiter: true once Web3 is its own. False when another waiter
    // holds it, or when asynchronous users still hold it after `limit`.
    bool AcquireForWait(std::chrono::milliseconds limit);

    // For an asynchronous user: `start` runs when Web3 is its own (at once
    // when it is free). The user calls Release when it is done with Web3.
    void Enqueue(std::function<void()> start);

    // Gives Web3 back; the next queued user, if any, takes it.
    void Release();

  signals:
    void released();

  private:
    Holder holder_ = Holder::None;
    std::deque<std::function<void()>> queue_;
};

// A waiter's hold on Web3 for the length of a scope.
class Web3Lease {
  public:
    Web3Lease(Web3Guard& guard, std::chrono::milliseconds limit)
        : guard_(guard), held_(guard.AcquireForWait(limit)) {}
    ~Web3Lease() {
        if (held_) guard_.Release();
    }
    Web3Lease(const Web3Lease&) = delete;
    Web3Lease& operator=(const Web3Lease&) = delete;

    explicit operator bool() const { return held_; }

  private:
    Web3Guard& guard_;
    bool held_;
};

}  // namespace pelorin
