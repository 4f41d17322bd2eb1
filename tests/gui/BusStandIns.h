#pragma once
// A session bus of the test's own (dbus-daemon --session, never the user's)
// and stand-ins for the desktop's services on it, each recording what it
// was asked.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <string>
#include <vector>

namespace pelorin::test {

// Starts a bus daemon for the test; ends it when it goes. Address() is empty
// when it could not be started.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    std::string Address() const { return address_; }
    // The test's own connection to it (the stand-ins' and the callers').
    QDBusConnection Connection() const { return QDBusConnection(name_); }

  private:
    QProcess daemon_;
    std::string address_;
    QString name_;
};

// org.freedesktop.ScreenSaver: Inhibit gives cookies 1, 2, ...
class ScreenSaverStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public:
    explicit ScreenSaverStandIn(QDBusConnection bus);

    QStringList calls;  // "Inhibit <cookie>", "UnInhibit <cookie>"
    int Held() const;   // inhibitions not let go of

  public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

  private:
    uint next_ = 1;
};

// org.freedesktop.Notifications: Notify is recorded.
class NotificationsStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    explicit NotificationsStandIn(QDBusConnection bus);

    struct Notice {
        QString application, icon, summary, body;
    };
    std::vector<Notice> notices;

  public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
};

// The desktop portal's settings: color-scheme as set, and its change told.
class PortalStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    PortalStandIn(QDBusConnection bus, uint scheme);
    void Change(uint scheme);  // SettingChanged

  public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key);

  signals:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

  private:
    QDBusConnection bus_;
    uint scheme_;
};

// What the player sends: PropertiesChanged of its player interface, Seeked.
class PlayerSignals : public QObject {
    Q_OBJECT
  public:
    PlayerSignals(QDBusConnection bus, const QString& service);

    std::vector<QVariantMap> changes;
    std::vector<qlonglong> seeks;

  public slots:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    void Seeked(qlonglong position);
};

}  // namespace pelorin::test
