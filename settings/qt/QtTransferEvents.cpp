/*
 * Carries out a transfer driver's requests to watch sockets and set a timer, using Qt notifiers
 * and one QTimer. Their signals go back to the driver as Ready and Due.
 */
#include "settings/qt/QtTransferEvents.h"

namespace pelorin {

QtTransferEvents::QtTransferEvents(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Due(); });
}

QtTransferEvents::~QtTransferEvents() {
    timer_.stop();
    for (auto& [socket, watched] : sockets_) {
        // A notifier already released has left the map; as a child of this object it is deleted by
        // QObject's destructor at the latest.
        delete watched.read;
        delete watched.write;
    }
}

QSocketNotifier* QtTransferEvents::Notifier(curl_socket_t socket, QSocketNotifier::Type type) {
    auto* notifier = new QSocketNotifier(socket, type, this);
    const bool read = type == QSocketNotifier::Read;
    connect(notifier, &QSocketNotifier::activated, this,
            [this, socket, read] { Ready(socket, read, !read); });
    return notifier;
}

// A notifier may be the one whose signal is being handled: it stops at once
// and goes once its handling is over.
void QtTransferEvents::Release(QSocketNotifier*& notifier) {
    if (!notifier) return;
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

void QtTransferEvents::Watch(curl_socket_t socket, bool read, bool write) {
    Watched& watched = sockets_[socket];
    // Existing notifiers are kept: going from read and write to read alone releases only the write
    // one.
    if (read && !watched.read) watched.read = Notifier(socket, QSocketNotifier::Read);
    if (!read) Release(watched.read);
    if (write && !watched.write) watched.write = Notifier(socket, QSocketNotifier::Write);
    if (!write) Release(watched.write);
    // This must stay last, as erasing the entry ends the life of `watched`.
    if (!read && !write) sockets_.erase(socket);
}

void QtTransferEvents::StartTimer(long ms) {
    // A negative time cancels the timer; 0 fires on the next pass of the event loop.
    if (ms < 0) {
        timer_.stop();
    } else {
        timer_.start(static_cast<int>(ms));
    }
}

}  // namespace pelorin
