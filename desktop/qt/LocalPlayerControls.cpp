#include "desktop/qt/LocalPlayerControls.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QUrl>
#include <cstdlib>

#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LocalPlayer.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

constexpr int kPollMs = 200;
// A position this far from where the last look and playing on put it has
// jumped (a seek from the keyboard or the seek bar).
constexpr std::int64_t kJumpUs = 1500 * 1000;

LocalPlayer* PlayerOf(FlvPlayerPage* page) { return page ? page->Player() : nullptr; }

bool Open(const LocalPlayer* player) {
    return player && player->isVisible() && player->Active() && !player->File().isEmpty();
}

// A watch page's address, not a local file.
bool IsRemote(const QString& what) {
    return what.startsWith(QLatin1String("http://")) || what.startsWith(QLatin1String("https://"));
}

QSlider* VolumeOf(LocalPlayer* player) {
    return player ? player->findChild<QSlider*>(QStringLiteral("PlayerVolume")) : nullptr;
}

}  // namespace

FlvPlayerPage* LocalPlayerControls::Page() const { return page_ ? page_() : nullptr; }

// The player that has something open (one plays at a time), else the FLV
// page's, which plays its file again after its "Kapat".
LocalPlayer* LocalPlayerControls::Current() const {
    LocalPlayer* flv = PlayerOf(Page());
    if (Open(flv)) return flv;
    if (others_) {
        for (LocalPlayer* player : others_()) {
            if (Open(player)) return player;
        }
    }
    return flv;
}

LocalPlayerControls::LocalPlayerControls(std::function<FlvPlayerPage*()> page,
                                         std::function<std::vector<LocalPlayer*>()> others,
                                         QObject* parent)
    : QObject(parent), page_(std::move(page)), others_(std::move(others)) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &LocalPlayerControls::Look);
    poll_.start();
    seen_ = Now();
}

void LocalPlayerControls::AttachQueue(Queue queue) {
    queue_ = std::move(queue);
    Look();
}

PlaybackState LocalPlayerControls::State() const {
    LocalPlayer* player = Current();
    if (!Open(player)) return PlaybackState::kStopped;
    if (player->Playing()) return PlaybackState::kPlaying;
    // Paused, held at its end, or its streams still being found.
    return player->Length() > 0 ? PlaybackState::kPaused : PlaybackState::kStopped;
}

MediaInfo LocalPlayerControls::Info() const {
    LocalPlayer* player = Current();
    if (!Open(player)) return {};
    const QString file = player->File();
    MediaInfo info;
    info.id = file.toStdString();
    // The name the player shows above the picture: the file's, or the
    // remote video's title.
    const auto* shown = player->findChild<QLabel*>(QStringLiteral("PlayerFile"));
    const QString title = shown && !shown->toolTip().isEmpty() ? shown->toolTip()
                          : shown && !shown->text().isEmpty()  ? shown->text()
                                                               : QFileInfo(file).fileName();
    info.title = FromQString(title);
    if (describe_ && IsRemote(file)) {
        if (const std::optional<LocalPlayerControls::Remote> remote = describe_(file)) {
            if (!remote->title.empty()) info.title = remote->title;
            if (!remote->picture.empty()) info.picture = PictureFile(info.id, remote->picture);
        }
    }
    info.url =
        IsRemote(file)
            ? file.toStdString()
            : QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded().toStdString();
    info.lengthUs = player->Length() * 1000;
    return info;
}

std::int64_t LocalPlayerControls::PositionUs() const {
    LocalPlayer* player = Current();
    return player ? player->Position() * 1000 : 0;
}

double LocalPlayerControls::Volume() const {
    const QSlider* volume = VolumeOf(Current());
    return volume ? static_cast<double>(volume->value() - volume->minimum()) /
                        std::max(1, volume->maximum() - volume->minimum())
                  : 1.0;
}

void LocalPlayerControls::SetVolume(double value) {
    if (QSlider* volume = VolumeOf(Current())) {
        volume->setValue(volume->minimum() +
                         static_cast<int>(value * (volume->maximum() - volume->minimum()) + 0.5));
    }
    Look();
}

// A player that was stopped plays its file again through the page, which
// shows the player in its place.
void LocalPlayerControls::Play() {
    LocalPlayer* player = Current();
    if (!player || player->File().isEmpty()) return;
    switch (State()) {
        case PlaybackState::kPlaying:
            break;
        case PlaybackState::kPaused:
            player->TogglePause();  // at the end: again from the start
            break;
        case PlaybackState::kStopped:
            // Only the FLV page's file plays again; a closed remote video
            // is played from its row.
            if (FlvPlayerPage* page = Page(); page && player == page->Player()) {
                page->PlayFile(player->File());
            }
            break;
    }
    Look();
}

void LocalPlayerControls::Pause() {
    if (State() == PlaybackState::kPlaying) Current()->SetPaused(true);
    Look();
}

void LocalPlayerControls::Stop() {
    if (State() != PlaybackState::kStopped) Current()->Stop();
    Look();
}

void LocalPlayerControls::SetPosition(std::int64_t us) {
    if (State() != PlaybackState::kStopped) Current()->Seek(us / 1000);
    seen_.positionUs = us;
}

bool LocalPlayerControls::CanGoNext() const { return queue_.hasNext && queue_.hasNext(); }
bool LocalPlayerControls::CanGoPrevious() const {
    return queue_.hasPrevious && queue_.hasPrevious();
}

void LocalPlayerControls::Next() {
    if (CanGoNext()) queue_.next();
}

void LocalPlayerControls::Previous() {
    if (CanGoPrevious()) queue_.previous();
}

// One file, written again only when another video plays.
std::filesystem::path LocalPlayerControls::PictureFile(const std::string& id,
                                                       const std::string& jpeg) const {
    if (id == pictureId_) return picturePath_;
    if (!pictures_) pictures_ = std::make_unique<QTemporaryDir>();
    const std::filesystem::path before = picturePath_;
    pictureId_ = id;
    picturePath_.clear();
    if (!before.empty()) QFile::remove(QString::fromStdString(before.string()));
    if (!pictures_->isValid()) return {};
    // A new name for each video: a desktop may keep a picture by its address.
    const QString name = pictures_->filePath(QStringLiteral("picture-%1.jpg").arg(++written_));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(jpeg.data(), static_cast<qint64>(jpeg.size())) !=
            static_cast<qint64>(jpeg.size())) {
        return {};
    }
    picturePath_ = name.toStdString();
    return picturePath_;
}

LocalPlayerControls::Seen LocalPlayerControls::Now() const {
    return {State(), Info(), Volume(), CanGoNext(), CanGoPrevious(), PositionUs()};
}

void LocalPlayerControls::Look() {
    const Seen now = Now();
    std::int64_t expected = seen_.positionUs;
    if (seen_.state == PlaybackState::kPlaying) expected += kPollMs * 1000;
    const bool jumped = std::llabs(now.positionUs - expected) > kJumpUs;
    const bool changed = now.state != seen_.state || !(now.info == seen_.info) ||
                         now.volume != seen_.volume || now.next != seen_.next ||
                         now.previous != seen_.previous;
    seen_ = now;
    if (changed || jumped) Changed();
}

}  // namespace pelorin
