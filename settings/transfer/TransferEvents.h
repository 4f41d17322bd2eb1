#pragma once
// Where a transfer driver's sockets and timer are watched when the events of
// a loop move its transfers on (the window's event loop): the driver says
// which sockets and which timer libcurl wants, and the loop reports back
// when a socket is ready or the timer is due. Nothing waits: each report
// moves the transfers on as far as they go and returns.
#include <curl/curl.h>

namespace pelorin {

class TransferDriver;

class TransferEvents {
  public:
    TransferEvents() = default;
    TransferEvents(const TransferEvents&) = delete;
    TransferEvents& operator=(const TransferEvents&) = delete;
    // Drops the driver's transfers under way: none is left without a watch.
    virtual ~TransferEvents();

    // `socket` is to be watched for reading, writing, or no longer (both false).
    virtual void Watch(curl_socket_t socket, bool read, bool write) = 0;
    // Due is to be reported after `ms` milliseconds, instead of any earlier
    // timer; a negative `ms` ends the timer.
    virtual void StartTimer(long ms) = 0;

  protected:
    // The loop's reports.
    void Ready(curl_socket_t socket, bool read, bool write);
    void Due();

  private:
    friend class TransferDriver;
    TransferDriver* driver_ = nullptr;
};

}  // namespace pelorin
