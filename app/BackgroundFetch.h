#pragma once
// Short texts from the maker's web server (the two remote texts of start-up,
// the version text), fetched on a thread of their own, one after the other,
// so that the window never waits for that server. The answers come back on
// the window's thread.
#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "settings/net/GetUrl.h"

namespace pelorin {

class BackgroundFetch : public QObject {
  public:
    using Done = std::function<void(std::vector<UrlAnswer> answers)>;

    // Starts fetching `addresses` (code page 1254) within `limits`; `done`
    // runs on this object's thread once every fetch has ended, with one
    // answer per address.
    BackgroundFetch(std::vector<std::string> addresses, GetUrlLimits limits, Done done);
    // A fetch still under way is abandoned; its answer never arrives.
    ~BackgroundFetch() override;

  private:
    Done done_;
    std::atomic<bool> abandon_{false};
    std::thread worker_;
};

}  // namespace pelorin
