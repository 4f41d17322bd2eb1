#pragma once
// Keeps the window's look as the setting "Görünüm" / "Appearance" says:
// light, dark, or the desktop's preference, read from the desktop portal
// (org.freedesktop.portal.Settings, org.freedesktop.appearance
// color-scheme) and followed while the program runs; without the portal,
// the GTK theme's name decides.
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/Appearance.h"

namespace pelorin {

class IniFile;

class AppearanceWatcher : public QObject {
    Q_OBJECT
  public:
    // `apply` is called at once and then whenever the look changes;
    // `gtkTheme` names the GTK theme when asked. `settings` must outlive
    // the watcher.
    AppearanceWatcher(QDBusConnection bus, const IniFile& settings,
                      std::function<std::string()> gtkTheme, std::function<void(Look)> apply,
                      QObject* parent = nullptr);

    // The setting may have changed.
    void Reconsider();
    Look Current() const { return look_; }

  private slots:
    void PortalSettingChanged(const QString& nameSpace, const QString& key,
                              const QDBusVariant& value);

  private:
    void TakeScheme(const QVariant& value);

    QDBusConnection bus_;
    const IniFile& settings_;
    std::function<std::string()> gtkTheme_;
    std::function<void(Look)> apply_;
    std::optional<std::uint32_t> portalScheme_;
    Look look_ = Look::kLight;
    bool applied_ = false;
};

}  // namespace pelorin
