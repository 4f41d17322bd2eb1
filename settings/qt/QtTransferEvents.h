#pragma once
// A transfer driver's sockets and timer on the window's event loop: socket
// notifiers and a single-shot timer report to the driver, so transfers move
// on while the window handles its events, a modal message's included.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>

#include "settings/transfer/TransferEvents.h"

namespace pelorin {

class QtTransferEvents : public QObject, public TransferEvents {
  public:
    explicit QtTransferEvents(QObject* parent = nullptr);
    ~QtTransferEvents() override;

    void Watch(curl_socket_t socket, bool read, bool write) override;
    void StartTimer(long ms) override;

  private:
    struct Watched {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    QSocketNotifier* Notifier(curl_socket_t socket, QSocketNotifier::Type type);
    static void Release(QSocketNotifier*& notifier);

    std::map<curl_socket_t, Watched> sockets_;
    QTimer timer_;
};

}  // namespace pelorin
