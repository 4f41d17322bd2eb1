#include "search/PictureFetch.h"

#include <list>

#include "settings/transfer/TransferDriver.h"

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
    if (transfer.Result() != CURLE_OK || transfer.Status() != 200 || transfer.Body().empty()) {
        return std::nullopt;
    }
    return transfer.TakeBody();
}

}  // namespace

void FetchPictures(const PictureFetchLimits& limits,
                   const std::function<std::optional<PictureJob>()>& next,
                   const std::function<void(const PictureJob&, std::optional<std::string>)>& done,
                   const std::atomic<bool>& stop) {
    std::list<PictureTransfer> running;  // before the driver, which drops them first
    TransferDriver driver;
    if (!driver.Valid()) return;
    // One connection per host is reused by the next transfer to it.
    driver.LimitConnectionsPerHost(limits.parallel);
    bool more = true;

    const auto fill = [&] {
        while (more && static_cast<int>(running.size()) < limits.parallel && !stop) {
            std::optional<PictureJob> job = next();
            if (!job) {
                more = false;
                break;
            }
            PictureTransfer& transfer = running.emplace_back(limits, std::move(*job));
            transfer.SetAddress(transfer.job.address);
            if (!driver.Start(transfer)) {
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
    driver.Run({.stop = &stop}, ended);
}

}  // namespace pelorin
