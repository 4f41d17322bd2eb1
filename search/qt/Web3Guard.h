#pragma once
// Web3, the hidden browser, is shared by the thumbnail capture and the
// downloads; each reads what Web3 shows after its own navigation, so only
// one of them may drive it at a time. Its users move on through Web3's
// signals and never wait in a nested event loop: they queue, each starts as
// soon as Web3 is free, and each gives it back when it is done.
#include <QObject>
#include <deque>
#include <functional>

namespace pelorin {

class Web3Guard : public QObject {
    Q_OBJECT
  public:
    enum class Holder { None, Async };

    explicit Web3Guard(QObject* parent = nullptr);

    Holder CurrentHolder() const { return holder_; }
    int Queued() const { return static_cast<int>(queue_.size()); }

    // `start` runs when Web3 is its user's (at once when it is free). The
    // user calls Release when it is done with Web3.
    void Enqueue(std::function<void()> start);

    // Gives Web3 back; the next queued user, if any, takes it.
    void Release();

  private:
    Holder holder_ = Holder::None;
    std::deque<std::function<void()>> queue_;
};

}  // namespace pelorin
