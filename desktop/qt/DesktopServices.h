#pragma once
// Everything of the program that the desktop sees beside its windows: the
// player's media controls on the session bus, the screensaver kept off
// while a video plays, the socket where later starts hand over their
// command line, the notifications and the light or dark look. Without a
// session bus, only the socket and the look are there, and nothing is said.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/Appearance.h"

namespace pelorin {

class AppearanceWatcher;
class DesktopNotices;
class DesktopNotifier;
class FlvPlayerPage;
class IniFile;
class InstanceServer;
class LocalPlayer;
class LocalPlayerControls;
class MprisService;
class ScreenAwake;
class ScreenSaverInhibitor;

class DesktopServices : public QObject {
    Q_OBJECT
  public:
    struct Seams {
        std::string busAddress;                // the session bus; empty: none
        std::filesystem::path instanceSocket;  // empty: later starts keep to themselves
        const IniFile* settings;               // outlives the services
        std::function<std::string()> langCode;
        std::function<std::string()> gtkTheme;  // the GTK theme's name
    };
    struct Hooks {
        std::function<void()> raise;               // the main window to the front
        std::function<void()> quit;                // the program ends
        std::function<void(const QString&)> open;  // a file or address to play
        std::function<void(Look)> applyLook;
        std::function<FlvPlayerPage*()> flvPage;  // null until the window has made it
        std::function<std::vector<LocalPlayer*>()> otherPlayers;  // made so far
        // The title and picture of a remote video the player plays, by its watch page.
        std::function<std::optional<std::pair<std::string, std::string>>(const QString& watch)>
            describeRemote;
        std::function<void()> playerChanged;  // the player came, or its state changed
    };

    DesktopServices(Seams seams, Hooks hooks, QObject* parent = nullptr);
    ~DesktopServices() override;

    // The settings page changed [DESKTOP]: the media controls come or go,
    // the look follows.
    void SettingsChanged();
    // A later start's words: the window to the front, and what it names played.
    void Open(const QStringList& words);

    bool BusConnected() const { return bus_.isConnected(); }
    LocalPlayerControls& Controls() const { return *controls_; }
    DesktopNotices& Notices() const;
    const InstanceServer& Instances() const { return *instances_; }
    MprisService* Mpris() const { return mpris_.get(); }  // null while off or without a bus
    const AppearanceWatcher& Appearance() const { return *appearance_; }
    bool KeepingScreenAwake() const;

  private:
    void ControlsChanged();

    Seams seams_;
    Hooks hooks_;
    QString busName_;
    QDBusConnection bus_;
    std::unique_ptr<LocalPlayerControls> controls_;
    std::unique_ptr<ScreenSaverInhibitor> inhibitor_;
    std::unique_ptr<ScreenAwake> awake_;  // before the inhibitor goes
    std::unique_ptr<MprisService> mpris_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<InstanceServer> instances_;
    std::unique_ptr<AppearanceWatcher> appearance_;
};

}  // namespace pelorin
