#pragma once
// The desktop's screensaver (org.freedesktop.ScreenSaver on the session
// bus) asked to stay off, and let go again. The calls never wait: the
// inhibition's cookie comes when it comes, and a release asked for before
// it came lets go of it then.
#include <QDBusConnection>
#include <QObject>
#include <optional>

#include "desktop/ScreenAwake.h"

namespace pelorin {

class ScreenSaverInhibitor : public QObject, public Inhibitor {
  public:
    explicit ScreenSaverInhibitor(QDBusConnection bus, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void Inhibit(const std::string& reason) override;
    void Release() override;

  private:
    void UnInhibit(uint cookie);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool asking_ = false;  // an Inhibit call waits for its answer
    std::optional<uint> cookie_;
};

}  // namespace pelorin
