#pragma once
// The media controls of the program's players: the one that has something
// open (the FLV Player page's, "Video İzle"'s or the mini window's; one plays
// at a time), what it plays, its state and volume, read from the player as
// it is; changes are looked for a few times a second, since the players'
// callbacks belong to the window. There is no queue of videos until one is
// attached.
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

#include "desktop/MediaControls.h"

namespace pelorin {

class FlvPlayerPage;
class LocalPlayer;

class LocalPlayerControls : public QObject, public MediaControls {
  public:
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
    Seen seen_;
    QTimer poll_;
};

}  // namespace pelorin
