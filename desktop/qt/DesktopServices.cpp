/*
 * Builds the desktop parts around one bus connection and passes events between them. Player
 * changes reach ControlsChanged, which informs the window's hook, the media controls on the bus
 * and the screensaver keeper; a later start's words reach Open. Several parts hold references to
 * others, so the order in which they are made and destroyed matters.
 */
#include "desktop/qt/DesktopServices.h"

#include "desktop/DesktopSettings.h"
#include "desktop/ScreenAwake.h"
#include "desktop/qt/AppearanceWatcher.h"
#include "desktop/qt/DesktopNotifier.h"
#include "desktop/qt/InstanceServer.h"
#include "desktop/qt/LocalPlayerControls.h"
#include "desktop/qt/MprisService.h"
#include "desktop/qt/ScreenSaverInhibitor.h"
#include "settings/Codec.h"
#include "settings/Language.h"

namespace pelorin {
namespace {

QDBusConnection Connect(const std::string& address, const QString& name) {
    if (address.empty()) return QDBusConnection(name);  // not connected
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}

}  // namespace

DesktopServices::DesktopServices(Seams seams, Hooks hooks, QObject* parent)
    : QObject(parent),
      seams_(std::move(seams)),
      hooks_(std::move(hooks)),
      // A connection of its own, under a name no other live set of services has.
      busName_(QStringLiteral("pelorin-desktop-%1").arg(reinterpret_cast<quintptr>(this))),
      bus_(Connect(seams_.busAddress, busName_)) {
    controls_ = std::make_unique<LocalPlayerControls>(hooks_.flvPage, hooks_.otherPlayers);
    if (hooks_.describeRemote) {
        controls_->SetDescribeRemote([describe = hooks_.describeRemote](const QString& watch)
                                         -> std::optional<LocalPlayerControls::Remote> {
            auto known = describe(watch);
            if (!known) return std::nullopt;
            return LocalPlayerControls::Remote{std::move(known->first), std::move(known->second)};
        });
    }
    inhibitor_ = std::make_unique<ScreenSaverInhibitor>(bus_);
    awake_ = std::make_unique<ScreenAwake>(*inhibitor_);
    notifier_ = std::make_unique<DesktopNotifier>(bus_, *seams_.settings, seams_.langCode);
    instances_ = std::make_unique<InstanceServer>(seams_.instanceSocket);
    connect(instances_.get(), &InstanceServer::received, this, &DesktopServices::Open);
    appearance_ = std::make_unique<AppearanceWatcher>(bus_, *seams_.settings, seams_.gtkTheme,
                                                      hooks_.applyLook);
    // Set only now because ControlsChanged uses awake_ without a null check.
    controls_->SetListener([this] { ControlsChanged(); });
    // Makes mpris_ if the setting and the bus allow it; it also uses appearance_, which must exist
    // by then.
    SettingsChanged();
}

DesktopServices::~DesktopServices() {
    appearance_.reset();
    instances_.reset();
    mpris_.reset();
    // From here no player change can reach ControlsChanged, which would use awake_ after its
    // reset.
    controls_->SetListener({});
    inhibitor_->Leaving();
    // ScreenAwake's destructor may still call Release on the inhibitor, so it has to go first.
    awake_.reset();  // lets the screensaver be
    inhibitor_.reset();
    notifier_.reset();
    controls_.reset();
    // Last, once the parts that were given this connection are gone.
    if (bus_.isConnected()) QDBusConnection::disconnectFromBus(busName_);
}

DesktopNotices& DesktopServices::Notices() const { return *notifier_; }

bool DesktopServices::KeepingScreenAwake() const { return awake_->Inhibiting(); }

void DesktopServices::SettingsChanged() {
    const DesktopSettings settings = DesktopSettings::Read(*seams_.settings);
    // A service that already runs is kept, so changing another setting does not take the controls
    // off the bus and back.
    if (settings.mediaControls && !mpris_ && bus_.isConnected()) {
        MprisService::Hooks hooks{hooks_.raise, hooks_.quit, hooks_.open};
        mpris_ = std::make_unique<MprisService>(bus_, *controls_, std::move(hooks));
    } else if (!settings.mediaControls) {
        mpris_.reset();
    }
    appearance_->Reconsider();
}

void DesktopServices::Open(const QStringList& words) {
    if (hooks_.raise) hooks_.raise();
    // Only the first word is played. With none, or an empty one, the window just comes to the
    // front.
    if (!words.isEmpty() && !words.front().isEmpty() && hooks_.open) hooks_.open(words.front());
}

void DesktopServices::ControlsChanged() {
    if (hooks_.playerChanged) hooks_.playerChanged();
    if (mpris_) mpris_->ControlsChanged();
    // Called on every change, volume included; Follow ignores a state that alters nothing. The
    // text is converted because the inhibitor expects UTF-8.
    awake_->Follow(controls_->State(), codec::Utf8FromCp1254(PeekLangText(
                                           *seams_.settings, seams_.langCode(), "inhibitreason")));
}

}  // namespace pelorin
