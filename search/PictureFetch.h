#pragma once
// Pictures fetched straight from their addresses, several transfers at a
// time on one libcurl multi handle. The addresses come from a remote answer,
// so only http and https are fetched (redirects too), each answer is bounded
// in time and size, and only a 200 gives a picture.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// Runs until `next` has no more jobs and every transfer has ended, or until
// `stop` is set (transfers under way are dropped then, without a call of
// `done`). `next` is asked again whenever a transfer slot is free; `done`
// gets each job's body, or nothing when it failed. Both are called on the
// calling thread.
void FetchPictures(const PictureFetchLimits& limits,
                   const std::function<std::optional<PictureJob>()>& next,
                   const std::function<void(const PictureJob&, std::optional<std::string>)>& done,
                   const std::atomic<bool>& stop);

}  // namespace pelorin
