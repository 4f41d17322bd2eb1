#pragma once
// Every request of the browser engine's views (pages, their pictures and
// scripts, the players, downloads) passes here first. A request for a
// loopback address where another user's program listens is blocked (see
// settings/net/LoopbackGuard.h), and one for the address this run
// routes to the program's own demo server goes there (RunRoutes.h).
#include <QWebEngineUrlRequestInterceptor>

namespace pelorin {

class LoopbackInterceptor : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace pelorin
