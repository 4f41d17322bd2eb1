#pragma once
// The desktop's screensaver (org.freedesktop.ScreenSaver on the session
// bus) asked to stay off, and let go again. The calls never wait: the
// inhibition's cookie comes when it comes, and a release asked for before
// it came lets go of it then.
#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusPendingCallWatcher;

#include "desktop/ScreenAwake.h"

namespace pelorin {

class ScreenSaverInhibitor : public QObject, public Inhibitor {
  public:
    explicit ScreenSaverInhibitor(QDBusConnection bus, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void Inhibit(const std::string& reason) override;
    void Release() override;
    // The program ends: a release from now on is sent before the connection
    // closes (it waits a moment for the answer), not only queued.
    void Leaving() { leaving_ = true; }

  private:
    void UnInhibit(uint cookie);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool leaving_ = false;
    bool asking_ = false;  // an Inhibit call waits for its answer
    std::optional<uint> cookie_;
    QDBusPendingCallWatcher* watcher_ = nullptr;  // the Inhibit call on its way
};

}  // namespace pelorin
