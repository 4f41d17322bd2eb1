/*
 * Merges the setting, the portal's colour scheme and the GTK theme's name into one Look and hands
 * it to a callback. The constructor settles a first look from what is known at once, then
 * subscribes to the portal's changes and asks for the present value without blocking. The answer
 * and later signals both pass through TakeScheme, which stores the number and calls Reconsider; an
 * unchanged look stops there.
 */
#include "desktop/qt/AppearanceWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "desktop/DesktopSettings.h"

namespace pelorin {
namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNameSpace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// Read answers a variant in a variant (older portals), or one variant.
QVariant Unwrapped(QVariant value) {
    // The type test ends the loop at the first value that is not a QDBusVariant; deeper nesting
    // than four layers is left wrapped.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

AppearanceWatcher::AppearanceWatcher(QDBusConnection bus, const IniFile& settings,
                                     std::function<std::string()> gtkTheme,
                                     std::function<void(Look)> apply, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      settings_(settings),
      gtkTheme_(std::move(gtkTheme)),
      apply_(std::move(apply)) {
    // Runs before any bus traffic, so there is a look even without a bus; with "system" the
    // theme's name decides until the portal answers.
    Reconsider();
    if (!bus_.isConnected()) return;
    // The slot's variant must be known by name, or the connection is refused.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the Read call goes out, so that a change in between is not missed.
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                 QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                 SLOT(PortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(kNameSpace) << QString::fromLatin1(kKey);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error leaves portalScheme_ untouched, and the look already applied stays.
        if (!reply.isError()) TakeScheme(reply.value().variant());
    });
}

void AppearanceWatcher::Reconsider() {
    const AppearanceChoice choice = DesktopSettings::Read(settings_).appearance;
    // The theme's name only counts when the portal says nothing.
    const std::string theme =
        choice == AppearanceChoice::kSystem && portalScheme_.value_or(0) == 0 && gtkTheme_
            ? gtkTheme_()
            : std::string();
    const Look look = ChooseLook(choice, portalScheme_, theme);
    // applied_ lets the first look through even when it equals look_'s initial kLight.
    if (applied_ && look == look_) return;
    look_ = look;
    applied_ = true;
    if (apply_) apply_(look);
}

void AppearanceWatcher::PortalSettingChanged(const QString& nameSpace, const QString& key,
                                             const QDBusVariant& value) {
    // The signal reports the portal's other settings too.
    if (nameSpace != QLatin1String(kNameSpace) || key != QLatin1String(kKey)) return;
    TakeScheme(value.variant());
}

// A value of another type than a number is taken as no preference.
void AppearanceWatcher::TakeScheme(const QVariant& value) {
    const QVariant scheme = Unwrapped(value);
    bool ok = false;
    const uint number = scheme.toUInt(&ok);
    portalScheme_ = ok ? std::optional<std::uint32_t>(number) : std::nullopt;
    Reconsider();
}

}  // namespace pelorin
