/*
 * Gets texts from the maker's server in two ways. Fetch asks for both page addresses together,
 * stores them and then releases the actions WhenArrived has queued; MakerText holds its caller in
 * a nested event loop until its answer comes. Close ends those loops and sets a flag that stays
 * set, so later MakerText calls return nothing.
 */
#include "app/RemoteTexts.h"

#include <QEventLoop>
#include <algorithm>

#include "settings/RemoteAddress.h"
#include "settings/qt/Guarded.h"

namespace pelorin {

RemoteTexts::RemoteTexts(std::function<std::optional<std::string>()> makerHost,
                         std::function<std::chrono::milliseconds()> timeLimit, Dialogs& dialogs,
                         std::function<QWidget*()> dialogParent)
    : makerHost_(std::move(makerHost)),
      timeLimit_(std::move(timeLimit)),
      dialogs_(dialogs),
      dialogParent_(std::move(dialogParent)) {}

RemoteTexts::~RemoteTexts() = default;

// A text that is no web address leaves its page empty: nothing plays, and
// the side panel stays blank.
void RemoteTexts::Fetch() {
    pending_ = true;
    fetch_ = std::make_unique<BackgroundFetch>(
        std::vector<std::string>{MakerAddress("/Pelorin/Goster.txt"),
                                 MakerAddress("/Pelorin/Reklam.txt")},
        GetUrlLimits{}, [this](std::vector<UrlAnswer> answers) {
            playerPageURL_ = RemoteAddress(answers[0].body);
            adPageURL_ = RemoteAddress(answers[1].body);
            // Cleared before the actions run, so one that calls WhenArrived again has its new
            // action run at once instead of left in the queue.
            pending_ = false;
            std::vector<std::function<void()>> waiting = std::move(waiting_);
            waiting_.clear();
            for (const auto& action : waiting) Guarded(dialogs_, dialogParent_(), action);
        });
}

void RemoteTexts::WhenArrived(std::function<void()> action) {
    if (pending_) {
        waiting_.push_back(std::move(action));
    } else {
        action();
    }
}

std::string RemoteTexts::MakerAddress(const std::string& path) const {
    const std::optional<std::string> host = makerHost_();
    if (!host) return {};
    return "http://" + *host + path;
}

// The fetch runs on its own thread; the window goes on meanwhile, and
// whatever the user starts then (a search, a download) runs as usual.
std::optional<std::string> RemoteTexts::MakerText(const std::string& path) {
    if (!makerHost_() || closing_) return std::nullopt;
    GetUrlLimits limits;
    limits.total = timeLimit_();
    // Connecting may not outlast the whole: with a total of 5 s, a connect limit of 10 s becomes 5
    // s.
    limits.connect = std::min(limits.connect, limits.total);
    std::optional<UrlAnswer> answer;
    QEventLoop loop;
    // Declared after the answer and the loop its callback refers to, so it is destroyed before
    // them.
    BackgroundFetch fetch({MakerAddress(path)}, limits, [&](std::vector<UrlAnswer> answers) {
        answer = std::move(answers[0]);
        loop.quit();
    });
    waits_.push_back(&loop);
    loop.exec();
    waits_.erase(std::find(waits_.begin(), waits_.end(), &loop));
    // A Close during the wait discards even an answer that did arrive.
    if (closing_ || !answer || answer->status != 200) return std::nullopt;
    return std::move(answer->body);
}

void RemoteTexts::Close() {
    closing_ = true;
    for (QEventLoop* wait : waits_) wait->quit();
}

}  // namespace pelorin
