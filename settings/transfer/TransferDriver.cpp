#include "settings/transfer/TransferDriver.h"

#include <algorithm>

namespace pelorin {
namespace {

// With a window, its messages are handled this often while transfers run,
// so that it stays usable and its stop button can be clicked. On a thread,
// a stop set elsewhere is seen this soon.
constexpr std::chrono::milliseconds kPumpTurn{20};
constexpr std::chrono::milliseconds kThreadTurn{50};

bool Stopped(const TransferWait& wait) { return wait.stop && wait.stop->load(); }

}  // namespace

TransferDriver::TransferDriver() {
    EnsureCurlGlobalInit();
    multi_ = curl_multi_init();
}

TransferDriver::~TransferDriver() {
    DropAll();
    if (events_) events_->driver_ = nullptr;
    if (multi_) curl_multi_cleanup(multi_);
}

void TransferDriver::LimitConnectionsPerHost(long connections) {
    if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, connections);
}

bool TransferDriver::Start(Transfer& transfer) {
    if (!multi_ || !transfer.Valid()) return false;
    if (curl_multi_add_handle(multi_, transfer.Easy()) != CURLM_OK) return false;
    running_.push_back(&transfer);
    return true;
}

void TransferDriver::Drop(Transfer& transfer) {
    const auto found = std::find(running_.begin(), running_.end(), &transfer);
    if (found == running_.end()) return;
    curl_multi_remove_handle(multi_, transfer.Easy());
    running_.erase(found);
}

void TransferDriver::DropAll() {
    while (!running_.empty()) Drop(*running_.back());
}

void TransferDriver::Advance(const Ended& ended) {
    if (running_.empty() || events_) return;
    int active = 0;
    curl_multi_perform(multi_, &active);
    Reap(ended);
}

void TransferDriver::Reap(const Ended& ended) {
    // The ended transfers leave the driver first, so that `ended` may start
    // others (or the same again) on a multi handle that is not being read.
    std::vector<Transfer*> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        transfer->result_ = message->data.result;
        finished.push_back(transfer);
    }
    for (Transfer* transfer : finished) Drop(*transfer);
    for (Transfer* transfer : finished) ended(*transfer);
}

void TransferDriver::WaitForActivity(std::chrono::milliseconds limit) {
    if (multi_ && !events_)
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(limit.count()), nullptr);
}

bool TransferDriver::Run(const TransferWait& wait, const Ended& ended) {
    if (events_) return running_.empty();
    const std::chrono::milliseconds turn = wait.pump ? kPumpTurn : kThreadTurn;
    try {
        for (;;) {
            if (Stopped(wait)) break;
            Advance(ended);
            if (running_.empty()) return true;
            if (wait.pump) wait.pump->ProcessMessages();
            if (Stopped(wait)) break;
            WaitForActivity(turn);
        }
    } catch (...) {
        // The caller's transfers may go with the exception: none stays here.
        DropAll();
        throw;
    }
    DropAll();
    return false;
}

void TransferDriver::MoveByEvents(TransferEvents& events, Ended ended) {
    events_ = &events;
    eventsEnded_ = std::move(ended);
    events.driver_ = this;
    if (!multi_) return;
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &TransferDriver::OnSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &TransferDriver::OnTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

int TransferDriver::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) noexcept {
    auto& driver = *static_cast<TransferDriver*>(self);
    if (!driver.events_) return 0;
    try {
        driver.events_->Watch(socket, what == CURL_POLL_IN || what == CURL_POLL_INOUT,
                              what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    } catch (...) {
        return -1;
    }
    return 0;
}

int TransferDriver::OnTimer(CURLM*, long ms, void* self) noexcept {
    auto& driver = *static_cast<TransferDriver*>(self);
    if (!driver.events_) return 0;
    try {
        driver.events_->StartTimer(ms);
    } catch (...) {
        return -1;
    }
    return 0;
}

void TransferDriver::Act(curl_socket_t socket, int mask) {
    if (!multi_) return;
    int active = 0;
    curl_multi_socket_action(multi_, socket, mask, &active);
    Reap(eventsEnded_);
}

// The events are going: the transfers under way are dropped without a word
// to them (their watches go with them).
void TransferDriver::LeaveEvents() {
    events_ = nullptr;
    DropAll();
    if (multi_) {
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, nullptr);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, nullptr);
    }
}

TransferEvents::~TransferEvents() {
    if (driver_) driver_->LeaveEvents();
}

void TransferEvents::Ready(curl_socket_t socket, bool read, bool write) {
    if (driver_) {
        driver_->Act(socket, (read ? CURL_CSELECT_IN : 0) | (write ? CURL_CSELECT_OUT : 0));
    }
}

void TransferEvents::Due() {
    if (driver_) driver_->Act(CURL_SOCKET_TIMEOUT, 0);
}

}  // namespace pelorin
