/*
 * Runs a D-Bus daemon of its own for the GUI tests and puts objects on it that answer under the
 * desktop's well-known service names, so the real session bus is not involved. PrivateBus starts
 * the daemon, reads the address it prints and connects to it; the other classes take a connection
 * and register or subscribe on it in their constructors. What arrives is kept in plain lists in
 * order of arrival, for a test to compare afterwards.
 */
#include "tests/gui/BusStandIns.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <atomic>

namespace pelorin::test {

PrivateBus::PrivateBus() {
    // Qt hands back the existing connection when a name is already in use, so each bus gets its
    // own: test-bus-1, then test-bus-2.
    static std::atomic<int> made{0};
    name_ = QStringLiteral("test-bus-%1").arg(++made);
    // The daemon ends with the test process, however that ends: left
    // behind, it would hold the files it inherited (the test's output).
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10000)) return;
    QByteArray line;
    const QDeadlineTimer deadline(10000);
    // The address may come in pieces, so reading goes on until the line end; the 10 seconds cover
    // all rounds together.
    while (!line.contains('\n') && !deadline.hasExpired()) {
        if (daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            line += daemon_.readAllStandardOutput();
        }
    }
    const QString address = QString::fromUtf8(line).trimmed();
    if (address.isEmpty()) return;
    // address_ is set only here, so after any failure above it keeps its initial value.
    if (QDBusConnection::connectToBus(address, name_).isConnected()) {
        address_ = address.toStdString();
    }
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(name_);
    daemon_.terminate();
    // The second wait collects a daemon that had to be killed.
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(5000);
}

ScreenSaverStandIn::ScreenSaverStandIn(QDBusConnection bus) {
    // The object goes up before the name, so a client that sees the name appear can call at once.
    bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                       QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}

uint ScreenSaverStandIn::Inhibit(const QString&, const QString&) {
    const uint cookie = next_++;
    calls << QStringLiteral("Inhibit %1").arg(cookie);
    return cookie;
}

void ScreenSaverStandIn::UnInhibit(uint cookie) {
    calls << QStringLiteral("UnInhibit %1").arg(cookie);
}

int ScreenSaverStandIn::Held() const {
    int held = 0;
    // "UnInhibit 1" does not start with "Inhibit" and counts -1: two Inhibits and one UnInhibit
    // give 1. Cookies are not matched.
    for (const QString& call : calls) held += call.startsWith(QLatin1String("Inhibit")) ? 1 : -1;
    return held;
}

NotificationsStandIn::NotificationsStandIn(QDBusConnection bus) {
    bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                       QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint NotificationsStandIn::Notify(const QString& application, uint, const QString& icon,
                                  const QString& summary, const QString& body, const QStringList&,
                                  const QVariantMap&, int) {
    notices.push_back({application, icon, summary, body});
    // The size after the push is the id: 1 for the first notice, never 0. A replacing notice is
    // added like a new one.
    return static_cast<uint>(notices.size());
}

PortalStandIn::PortalStandIn(QDBusConnection bus, uint scheme) : bus_(bus), scheme_(scheme) {
    bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

// As the older portals answer: the value in a variant in a variant.
QDBusVariant PortalStandIn::Read(const QString&, const QString&) {
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
}

void PortalStandIn::Change(uint scheme) {
    // Stored before the signal, so a client that answers it with Read gets the new value.
    scheme_ = scheme;
    emit SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                        QStringLiteral("color-scheme"), QDBusVariant(scheme));
}

PlayerSignals::PlayerSignals(QDBusConnection bus, const QString& service) {
    const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    bus.connect(service, path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                QStringLiteral("Seeked"), this, SLOT(Seeked(qlonglong)));
}

void PlayerSignals::PropertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList&) {
    // A player's other interfaces report changes on this same path; those are dropped.
    if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) changes.push_back(changed);
}

void PlayerSignals::Seeked(qlonglong position) { seeks.push_back(position); }

}  // namespace pelorin::test
