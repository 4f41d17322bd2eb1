#include "app/RemoteTexts.h"

#include <QMetaObject>

#include "settings/GetUrl.h"

namespace pelorin {

RemoteTexts::RemoteTexts(std::string playerAddress, std::string adAddress, Done done)
    : done_(std::move(done)) {
    worker_ = std::thread([this, player = std::move(playerAddress), ad = std::move(adAddress)] {
        GetUrlLimits limits;
        limits.abandon = &abandon_;
        std::string playerText = GetURL(player, limits);
        std::string adText = GetURL(ad, limits);
        // Queued to this object's thread; dropped with the object if it has
        // gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, p = std::move(playerText), a = std::move(adText)]() mutable {
                if (!abandon_) done_(std::move(p), std::move(a));
            },
            Qt::QueuedConnection);
    });
}

RemoteTexts::~RemoteTexts() {
    abandon_ = true;
    worker_.join();
}

}  // namespace pelorin
