/*
 * Hands Web3 to its queued users one at a time, in order of arrival.
 */
#include "search/qt/Web3Guard.h"

namespace pelorin {

Web3Guard::Web3Guard(QObject* parent) : QObject(parent) {}

void Web3Guard::Enqueue(std::function<void()> start) {
    queue_.push_back(std::move(start));
    if (holder_ == Holder::None) Release();
}

void Web3Guard::Release() {
    holder_ = Holder::None;
    if (!queue_.empty()) {
        // Taken off the queue before the call, since `start` may itself call Release or Enqueue.
        const std::function<void()> start = std::move(queue_.front());
        queue_.pop_front();
        holder_ = Holder::Async;
        start();
    }
}

}  // namespace pelorin
