/*
 * Turns calls and property reads from the bus into calls on the service's controls and hooks.
 * Nothing is cached here: each answer is taken from the controls at the moment it is asked for.
 * Requests are checked against that same state first, as a client may call a method without
 * reading the matching Can property. Seek and SetPosition move through the service's MoveTo, so
 * that its position record stays right and clients hear of the jump.
 */
#include "desktop/qt/MprisAdaptors.h"

#include "desktop/qt/MprisService.h"

namespace pelorin {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QStringList MprisRootAdaptor::SupportedUriSchemes() const {
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("video/mp4"),       QStringLiteral("video/x-flv"),
            QStringLiteral("video/webm"),      QStringLiteral("video/x-matroska"),
            QStringLiteral("video/x-msvideo"), QStringLiteral("video/quicktime"),
            QStringLiteral("video/mpeg"),      QStringLiteral("video/ogg")};
}

void MprisRootAdaptor::Raise() {
    // A hook may be unset, and calling an empty std::function throws.
    if (service_->GetHooks().raise) service_->GetHooks().raise();
}

void MprisRootAdaptor::Quit() {
    if (service_->GetHooks().quit) service_->GetHooks().quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    switch (service_->Controls().State()) {
        case PlaybackState::kPlaying:
            return QStringLiteral("Playing");
        case PlaybackState::kPaused:
            return QStringLiteral("Paused");
        case PlaybackState::kStopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisPlayerAdaptor::Metadata() const { return service_->Metadata(); }
double MprisPlayerAdaptor::Volume() const { return service_->Controls().Volume(); }

void MprisPlayerAdaptor::SetVolume(double volume) {
    // Held to the range 0 to 1: a request for 1.5 sets 1, and one for -0.2 sets 0.
    service_->Controls().SetVolume(volume < 0 ? 0 : volume > 1 ? 1 : volume);
}

qlonglong MprisPlayerAdaptor::Position() const { return service_->Controls().PositionUs(); }
bool MprisPlayerAdaptor::CanGoNext() const { return service_->Controls().CanGoNext(); }
bool MprisPlayerAdaptor::CanGoPrevious() const { return service_->Controls().CanGoPrevious(); }
// An empty id means that nothing is loaded. MprisService::ChangeableProperties announces CanPlay,
// CanPause and CanSeek by the same tests, so change both together.
bool MprisPlayerAdaptor::CanPlay() const { return !service_->Controls().Info().id.empty(); }
bool MprisPlayerAdaptor::CanPause() const { return CanPlay(); }

bool MprisPlayerAdaptor::CanSeek() const {
    // A length of 0 leaves no range to seek in, even with something loaded.
    return CanPlay() && service_->Controls().Info().lengthUs > 0;
}

void MprisPlayerAdaptor::Next() {
    if (service_->Controls().CanGoNext()) service_->Controls().Next();
}

void MprisPlayerAdaptor::Previous() {
    if (service_->Controls().CanGoPrevious()) service_->Controls().Previous();
}

void MprisPlayerAdaptor::Pause() { service_->Controls().Pause(); }

void MprisPlayerAdaptor::PlayPause() {
    if (service_->Controls().State() == PlaybackState::kPlaying) {
        service_->Controls().Pause();
    } else {
        // Paused and stopped both come here; what Play does from either state is up to the
        // controls.
        service_->Controls().Play();
    }
}

void MprisPlayerAdaptor::Stop() { service_->Controls().Stop(); }
void MprisPlayerAdaptor::Play() { service_->Controls().Play(); }

// Past the end is the next video when there is one, else the end.
void MprisPlayerAdaptor::Seek(qlonglong offset) {
    if (!CanSeek()) return;
    MediaControls& controls = service_->Controls();
    const qint64 length = controls.Info().lengthUs;
    // The offset is relative and in microseconds. At 50 s of a 60 s video, an offset of 15 s gives
    // 65 s: the next video if there is one, else 60 s. At 5 s, an offset of -15 s gives -10 s,
    // which becomes 0.
    qint64 target = controls.PositionUs() + offset;
    if (target > length && controls.CanGoNext()) return controls.Next();
    if (target < 0) target = 0;
    if (target > length) target = length;
    service_->MoveTo(target);
}

// Only for what plays now, and only inside its length.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    // The track path guards against a late request: one meant for the video before must not move
    // the one that has replaced it.
    if (!CanSeek() || trackId.path() != service_->TrackPath()) return;
    // A position outside the length is ignored, not clamped as in Seek. Both 0 and the length
    // itself are accepted.
    if (position < 0 || position > service_->Controls().Info().lengthUs) return;
    service_->MoveTo(position);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    if (service_->GetHooks().open) service_->GetHooks().open(uri);
}

}  // namespace pelorin
