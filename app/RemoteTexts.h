#pragma once
// The two short texts of start-up, fetched from the maker's web server with
// GetURL on a thread of their own, one after the other, so that the window
// never waits for that server. The answer comes back on the window's thread.
#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace pelorin {

class RemoteTexts : public QObject {
  public:
    using Done = std::function<void(std::string playerPageUrl, std::string adPageUrl)>;

    // Starts fetching the two addresses (code page 1254); `done` runs on
    // this object's thread once both fetches have ended.
    RemoteTexts(std::string playerAddress, std::string adAddress, Done done);
    // A fetch still under way is abandoned; its answer never arrives.
    ~RemoteTexts() override;

  private:
    Done done_;
    std::atomic<bool> abandon_{false};
    std::thread worker_;
};

}  // namespace pelorin
