#include "app/BackgroundFetch.h"

#include <QMetaObject>

namespace pelorin {

BackgroundFetch::BackgroundFetch(std::vector<std::string> addresses, GetUrlLimits limits, Done done)
    : done_(std::move(done)) {
    limits.abandon = &abandon_;
    worker_ = std::thread([this, addresses = std::move(addresses), limits] {
        std::vector<UrlAnswer> answers;
        for (const std::string& address : addresses) answers.push_back(FetchURL(address, limits));
        // Queued to this object's thread; dropped with the object if it has
        // gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, answers = std::move(answers)]() mutable {
                if (!abandon_) done_(std::move(answers));
            },
            Qt::QueuedConnection);
    });
}

BackgroundFetch::~BackgroundFetch() {
    abandon_ = true;
    worker_.join();
}

}  // namespace pelorin
