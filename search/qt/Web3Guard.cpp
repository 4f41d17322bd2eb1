#include "search/qt/Web3Guard.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace pelorin {

Web3Guard::Web3Guard(QObject* parent) : QObject(parent) {}

bool Web3Guard::AcquireForWait(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    QElapsedTimer clock;
    clock.start();
    while (holder_ != Holder::None) {
        if (holder_ == Holder::Waiter) return false;
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= 0ms) return false;
        QEventLoop loop;
        QTimer::singleShot(std::min<std::chrono::milliseconds>(left, 50ms), &loop,
                           &QEventLoop::quit);
        connect(this, &Web3Guard::released, &loop, &QEventLoop::quit);
        loop.exec();
    }
    holder_ = Holder::Waiter;
    return true;
}

void Web3Guard::Enqueue(std::function<void()> start) {
    queue_.push_back(std::move(start));
    if (holder_ == Holder::None) Release();
}

void Web3Guard::Release() {
    holder_ = Holder::None;
    if (!queue_.empty()) {
        const std::function<void()> start = std::move(queue_.front());
        queue_.pop_front();
        holder_ = Holder::Async;
        start();
        return;
    }
    emit released();
}

}  // namespace pelorin
