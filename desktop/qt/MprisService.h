#pragma once
// The player on the session bus as org.mpris.MediaPlayer2.pelorin, for the
// desktop's media keys and player applets: the two interfaces answer from
// the player's controls, and a change of the player is sent as
// PropertiesChanged (a jump of the position as Seeked). Not connected, or
// refused the name, it offers nothing and says nothing.
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantMap>
#include <functional>

#include "desktop/MediaControls.h"

namespace pelorin {

class MprisPlayerAdaptor;

class MprisService : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<void()> raise;               // the window to the front
        std::function<void()> quit;                // the program ends
        std::function<void(const QString&)> open;  // a file or address to play
    };

    static constexpr const char* kPath = "/org/mpris/MediaPlayer2";

    // `controls` must outlive the service. The caller passes on the
    // controls' changes through ControlsChanged.
    MprisService(QDBusConnection bus, MediaControls& controls, Hooks hooks,
                 QObject* parent = nullptr);
    ~MprisService() override;

    // The name it holds on the bus; empty when it holds none.
    QString ServiceName() const { return name_; }
    void ControlsChanged();

    // For the interfaces.
    MediaControls& Controls() const { return controls_; }
    const Hooks& GetHooks() const { return hooks_; }
    QVariantMap Metadata() const;
    QString TrackPath() const;  // the object path of what plays
    // Moves the position and says so (Seeked).
    void MoveTo(qint64 us);

  private:
    QVariantMap ChangeableProperties() const;

    QDBusConnection bus_;
    MediaControls& controls_;
    Hooks hooks_;
    MprisPlayerAdaptor* player_ = nullptr;
    QString name_;
    QVariantMap sent_;  // the properties as last sent
    // Where the position should be now, when nothing jumped.
    qint64 lastPositionUs_ = 0;
    QElapsedTimer sincePosition_;
};

}  // namespace pelorin
