/*
 * Downloads pictures through one transfer driver, at most limits_.parallel at a time. After
 * MoveByEvents, Add queues jobs and Ended refills the free places from the queue; Run instead
 * pulls jobs from a callback and returns when the driver is done. Both hand done the body, or
 * nullopt for a failure. Add uses byEvents_ unchecked, so MoveByEvents has to come first.
 */
#include "search/PictureFetch.h"

#include <deque>
#include <list>

namespace pelorin {
namespace {

struct PictureTransfer : Transfer {
    PictureTransfer(const PictureFetchLimits& limits, PictureJob picture)
        : Transfer({.userAgent = "Pelorin", .timeLimit = limits.timeLimit, .maxRedirects = 3},
                   limits.sizeLimit),
          job(std::move(picture)) {}
    PictureJob job;
};

// The body when the transfer ended with a 200 answer.
std::optional<std::string> Result(Transfer& transfer) {
    // An empty body counts as a failure even with status 200, so a body handed to done has at
    // least one byte.
    if (transfer.Result() != CURLE_OK || transfer.Status() != 200 || transfer.Body().empty()) {
        return std::nullopt;
    }
    return transfer.TakeBody();
}

}  // namespace

struct PictureFetch::ByEvents {
    Done done;
    // A list, because the driver works on references to these transfers: adding or removing one
    // leaves the others at their addresses.
    std::list<PictureTransfer> running;
    std::deque<PictureJob> kept;
};

PictureFetch::PictureFetch(PictureFetchLimits limits) : limits_(limits) {
    // One connection per host is reused by the next transfer to it.
    driver_.LimitConnectionsPerHost(limits_.parallel);
}

// The driver lets go of the transfers before they go.
PictureFetch::~PictureFetch() { driver_.DropAll(); }

void PictureFetch::MoveByEvents(TransferEvents& events, Done done) {
    byEvents_ = std::make_unique<ByEvents>();
    byEvents_->done = std::move(done);
    driver_.MoveByEvents(events, [this](Transfer& transfer) { Ended(transfer); });
}

void PictureFetch::Add(PictureJob job) {
    byEvents_->kept.push_back(std::move(job));
    Fill();
}

void PictureFetch::DropAll() {
    // The driver lets go first, since the clearing below destroys the transfers. Dropped jobs get
    // no call of done. When only Run is used, byEvents_ is null.
    driver_.DropAll();
    if (!byEvents_) return;
    byEvents_->running.clear();
    byEvents_->kept.clear();
}

void PictureFetch::Fill() {
    ByEvents& mode = *byEvents_;
    while (static_cast<int>(mode.running.size()) < limits_.parallel && !mode.kept.empty()) {
        PictureTransfer& transfer =
            mode.running.emplace_back(limits_, std::move(mode.kept.front()));
        mode.kept.pop_front();
        transfer.SetAddress(transfer.job.address);
        if (!driver_.Valid() || !driver_.Start(transfer)) {
            // The job is moved out before pop_back destroys the transfer that holds it. The
            // refused transfer is the last in the list, and the loop then tries the next job.
            PictureJob failed = std::move(transfer.job);
            mode.running.pop_back();
            mode.done(failed, std::nullopt);
        }
    }
}

// The driver has let go of the transfer already.
void PictureFetch::Ended(Transfer& ended) noexcept {
    auto& transfer = static_cast<PictureTransfer&>(ended);
    try {
        std::optional<std::string> body = Result(transfer);
        // Body and job are taken out first, because remove_if destroys the transfer. Removing it
        // before Fill frees its place for a waiting job.
        const PictureJob job = std::move(transfer.job);
        byEvents_->running.remove_if(
            [&transfer](const PictureTransfer& t) { return &t == &transfer; });
        byEvents_->done(job, std::move(body));
        Fill();
    } catch (...) {
        // No memory for a picture: it does not come, and the others go on.
    }
}

void PictureFetch::Run(const Next& next, const Done& done, const std::atomic<bool>& stop) {
    if (!driver_.Valid()) return;
    std::list<PictureTransfer> running;
    // Whatever way the run ends, the driver lets go of its transfers before
    // they go.
    struct DropOnExit {
        TransferDriver& driver;
        // The guard is declared after running and so is destroyed before it, also when an
        // exception leaves Run.
        ~DropOnExit() { driver.DropAll(); }
    } dropOnExit{driver_};
    const auto fill = [&] {
        while (static_cast<int>(running.size()) < limits_.parallel && !stop) {
            std::optional<PictureJob> job = next();
            // An empty answer ends this round only: next is asked again after each finished
            // transfer, unless stop is set.
            if (!job) return;
            PictureTransfer& transfer = running.emplace_back(limits_, std::move(*job));
            transfer.SetAddress(transfer.job.address);
            if (!driver_.Start(transfer)) {
                PictureJob failed = std::move(transfer.job);
                running.pop_back();
                done(failed, std::nullopt);
            }
        }
    };
    const auto ended = [&](Transfer& ended) {
        auto& transfer = static_cast<PictureTransfer&>(ended);
        std::optional<std::string> body = Result(transfer);
        const PictureJob job = std::move(transfer.job);
        running.remove_if([&transfer](const PictureTransfer& t) { return &t == &transfer; });
        done(job, std::move(body));
        fill();
    };
    fill();
    driver_.Run({.stop = &stop}, ended);
}

}  // namespace pelorin
