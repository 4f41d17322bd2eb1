#pragma once
// The texts on the maker's web server. The two remote texts of start-up
// (Goster.txt, the player page's address, and Reklam.txt, the side panel's)
// are fetched while the window goes on; what needs them waits in a queue
// until they are in. Other texts (the version text) are waited for, within
// the load time limit, while the window's events go on.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BackgroundFetch.h"

class QEventLoop;
class QWidget;

namespace pelorin {

class Dialogs;

class RemoteTexts {
  public:
    // `makerHost` is the maker's server ("host" or "host:port"), nothing
    // before the hosts have been read; `timeLimit` is the load time limit.
    // The dialogues show an error of a queued action, over `window`; both
    // must outlive this.
    RemoteTexts(std::function<std::optional<std::string>()> makerHost,
                std::function<std::chrono::milliseconds()> timeLimit, Dialogs& dialogs,
                std::function<QWidget*()> dialogParent);
    ~RemoteTexts();

    // Starts fetching the two remote texts.
    void Fetch();
    // Runs `action` at once when the remote texts are in (or no fetch was
    // started), else once they arrive, in the order asked.
    void WhenArrived(std::function<void()> action);
    bool Pending() const { return pending_; }
    const std::string& PlayerPageURL() const { return playerPageURL_; }
    const std::string& AdPageURL() const { return adPageURL_; }

    // The maker's web server address followed by `path`; empty before the
    // hosts have been read.
    std::string MakerAddress(const std::string& path) const;
    // The body of a text on the maker's web server, got within the load time
    // limit while the window goes on; nothing when the server gave no 200
    // answer in time, or Close came meanwhile.
    std::optional<std::string> MakerText(const std::string& path);

    // The window has been closed: the waits return, and no more start.
    void Close();

  private:
    std::function<std::optional<std::string>()> makerHost_;
    std::function<std::chrono::milliseconds()> timeLimit_;
    Dialogs& dialogs_;
    std::function<QWidget*()> dialogParent_;
    std::string playerPageURL_;
    std::string adPageURL_;
    std::unique_ptr<BackgroundFetch> fetch_;
    bool pending_ = false;
    std::vector<std::function<void()>> waiting_;
    bool closing_ = false;
    std::vector<QEventLoop*> waits_;  // MakerText's, ended by Close
};

}  // namespace pelorin
