#pragma once
// The media controls of the program's players: the one that has something
// open (the FLV Player page's, "Video İzle"'s or the mini window's; one plays
// at a time), what it plays, its state and volume, read from the player as
// it is; changes are looked for a few times a second, since the players'
// callbacks belong to the window. There is no queue of videos until one is
// attached.
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/MediaControls.h"

namespace pelorin {

class FlvPlayerPage;
class LocalPlayer;

class LocalPlayerControls : public QObject, public MediaControls {
  public:
    // What the window knows of a remote video the player plays (by its
    // watch page): its title and picture (JPEG bytes), code page 1254.
    struct Remote {
        std::string title, picture;
    };
    using DescribeRemote = std::function<std::optional<Remote>(const QString& watch)>;

    // The watch queue's side of Next and Previous.
    struct Queue {
        std::function<bool()> hasNext, hasPrevious;
        std::function<void()> next, previous;
    };

    // `page` gives the FLV Player page once the window has made it, else
    // null; `others` the window's other players made so far ("Video İzle",
    // the mini window).
    LocalPlayerControls(std::function<FlvPlayerPage*()> page,
                        std::function<std::vector<LocalPlayer*>()> others,
                        QObject* parent = nullptr);

    void AttachQueue(Queue queue);
    void SetDescribeRemote(DescribeRemote describe) { describe_ = std::move(describe); }

    PlaybackState State() const override;
    MediaInfo Info() const override;
    std::int64_t PositionUs() const override;
    double Volume() const override;
    void SetVolume(double volume) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SetPosition(std::int64_t us) override;
    bool CanGoNext() const override;
    bool CanGoPrevious() const override;
    void Next() override;
    void Previous() override;

    // Looks at the player now, and tells the listener of what changed.
    void Look();

  private:
    struct Seen {
        PlaybackState state = PlaybackState::kStopped;
        MediaInfo info;
        double volume = 1;
        bool next = false, previous = false;
        std::int64_t positionUs = 0;
    };
    Seen Now() const;
    FlvPlayerPage* Page() const;
    LocalPlayer* Current() const;

    std::function<FlvPlayerPage*()> page_;
    std::function<std::vector<LocalPlayer*>()> others_;
    Queue queue_;
    DescribeRemote describe_;
    // The picture of what plays, as a file for the desktop to show.
    std::filesystem::path PictureFile(const std::string& id, const std::string& jpeg) const;
    mutable std::unique_ptr<QTemporaryDir> pictures_;
    mutable std::string pictureId_;
    mutable std::filesystem::path picturePath_;
    mutable int written_ = 0;
    Seen seen_;
    QTimer poll_;
};

}  // namespace pelorin
