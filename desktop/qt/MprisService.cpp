/*
 * Puts the media controls on the session's bus and tells clients what changed. The constructor
 * makes the adaptors, registers the object and then takes a name; an empty name_ afterwards means
 * that the service is not on the bus, and nothing is sent. ControlsChanged compares a fresh set of
 * properties with sent_, the set clients last knew, and sends the differences. The last position
 * and the time since it was noted serve to tell a jump from ordinary playing.
 */
#include "desktop/qt/MprisService.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>
#include <cstdlib>

#include "desktop/qt/MprisAdaptors.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

constexpr const char* kName = "org.mpris.MediaPlayer2.pelorin";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// A position this far from where playing on would have put it has jumped.
constexpr qint64 kJumpUs = 1500 * 1000;

}  // namespace

MprisService::MprisService(QDBusConnection bus, MediaControls& controls, Hooks hooks,
                           QObject* parent)
    : QObject(parent), bus_(std::move(bus)), controls_(controls), hooks_(std::move(hooks)) {
    // Owned by this object as its parent, so no pointer is kept. Both adaptors must exist before
    // the object is used on the bus, as they supply its interfaces.
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
    sincePosition_.start();
    // The object comes before the name, so that a client that sees the name appear finds the
    // object already there.
    if (!bus_.isConnected() || !bus_.registerObject(QString::fromLatin1(kPath), this)) return;
    // A second program (started with --new-instance) takes a name of its own.
    for (const QString& name :
         {QString::fromLatin1(kName), QString::fromLatin1(kName) + QStringLiteral(".instance") +
                                          QString::number(QCoreApplication::applicationPid())}) {
        // Fails when another program holds the name. Process 4242 would then try
        // org.mpris.MediaPlayer2.pelorin.instance4242.
        if (bus_.registerService(name)) {
            name_ = name;
            break;
        }
    }
    if (name_.isEmpty()) bus_.unregisterObject(QString::fromLatin1(kPath));
    // The starting point for comparison: the first ControlsChanged sends only what differs from
    // this.
    sent_ = ChangeableProperties();
    lastPositionUs_ = controls_.PositionUs();
}

MprisService::~MprisService() {
    if (name_.isEmpty()) return;
    bus_.unregisterService(name_);
    bus_.unregisterObject(QString::fromLatin1(kPath));
}

QString MprisService::TrackPath() const {
    const std::string id = controls_.Info().id;
    if (id.empty()) return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    // An object path takes letters, digits and "_" only: the identifier in hex.
    return QStringLiteral("/org/pelorin/track/") +
           QString::fromLatin1(QByteArray::fromStdString(id).toHex());
}

QVariantMap MprisService::Metadata() const {
    const MediaInfo info = controls_.Info();
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackPath())));
    // With nothing loaded the map holds the NoTrack path alone.
    if (info.id.empty()) return map;
    map.insert(QStringLiteral("xesam:title"), ToQString(info.title));
    if (!info.channel.empty()) {
        // A list even for one name, since the metadata standard defines the artist as a list of
        // strings.
        map.insert(QStringLiteral("xesam:artist"), QStringList{ToQString(info.channel)});
    }
    if (info.lengthUs > 0) {
        map.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(info.lengthUs));
    }
    if (!info.picture.empty()) {
        map.insert(QStringLiteral("mpris:artUrl"),
                   QUrl::fromLocalFile(QString::fromStdString(info.picture.string()))
                       .toString(QUrl::FullyEncoded));
    }
    if (!info.url.empty()) map.insert(QStringLiteral("xesam:url"), ToQString(info.url));
    return map;
}

// The keys must be spelled as the adaptor's properties are, since they are sent as property names.
// Position is left out: it moves all the time while playing, and would make every comparison find
// a change.
QVariantMap MprisService::ChangeableProperties() const {
    const bool loaded = !controls_.Info().id.empty();
    return {
        {QStringLiteral("PlaybackStatus"), player_->PlaybackStatus()},
        {QStringLiteral("Metadata"), Metadata()},
        {QStringLiteral("Volume"), controls_.Volume()},
        {QStringLiteral("CanGoNext"), controls_.CanGoNext()},
        {QStringLiteral("CanGoPrevious"), controls_.CanGoPrevious()},
        {QStringLiteral("CanPlay"), loaded},
        {QStringLiteral("CanPause"), loaded},
        {QStringLiteral("CanSeek"), loaded && controls_.Info().lengthUs > 0},
    };
}

void MprisService::ControlsChanged() {
    const qint64 position = controls_.PositionUs();
    qint64 expected = lastPositionUs_;
    // The status sent last tells how the time since then was spent, so the old one is used and not
    // the new. If it was playing at 10 s and 2 s have passed, 12 s is expected: 12.3 s is ordinary
    // playing, 40 s is a jump.
    if (sent_.value(QStringLiteral("PlaybackStatus")) == QStringLiteral("Playing")) {
        expected += sincePosition_.elapsed() * 1000;
    }
    lastPositionUs_ = position;
    sincePosition_.restart();
    if (name_.isEmpty()) return;

    const QVariantMap now = ChangeableProperties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (sent_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    // Changed metadata counts as a new track, so the fall from 90 s to 0 when the next video
    // starts is not reported as a seek.
    const bool newTrack = changed.contains(QStringLiteral("Metadata"));
    sent_ = now;
    if (!changed.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        // The last list is for properties named without a value; it stays empty because the new
        // values are sent along.
        signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
        bus_.send(signal);
    }
    if (!newTrack && std::llabs(position - expected) > kJumpUs) emit player_->Seeked(position);
}

void MprisService::MoveTo(qint64 us) {
    controls_.SetPosition(us);
    // Noting the target here keeps the next ControlsChanged from taking the same move for a jump
    // and emitting Seeked a second time.
    lastPositionUs_ = us;
    sincePosition_.restart();
    if (!name_.isEmpty()) emit player_->Seeked(us);
}

}  // namespace pelorin
