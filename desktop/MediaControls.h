#pragma once
// What the desktop's media controls (the media keys, a panel's player
// applet) see of the program's player and ask of it. The player's side
// implements it; the session bus's side only calls it, so either can be
// replaced in a test.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace pelorin {

enum class PlaybackState { kStopped, kPlaying, kPaused };

// What is playing. Texts are code page 1254, as all program text.
struct MediaInfo {
    std::string id;  // stable while the same video plays; empty: nothing loaded
    std::string title;
    std::string channel;            // who published it; empty when not known
    std::filesystem::path picture;  // a picture file of it; empty when there is none
    std::string url;                // where it comes from: a file:// or http(s) address
    std::int64_t lengthUs = 0;      // 0 while not known

    bool operator==(const MediaInfo&) const = default;
};

class MediaControls {
  public:
    virtual ~MediaControls() = default;

    virtual PlaybackState State() const = 0;
    virtual MediaInfo Info() const = 0;
    virtual std::int64_t PositionUs() const = 0;
    virtual double Volume() const = 0;  // 0 to 1
    virtual void SetVolume(double volume) = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // To `us` from the start, inside the video's length.
    virtual void SetPosition(std::int64_t us) = 0;

    // The queue of videos to watch: false and nothing while there is none.
    virtual bool CanGoNext() const = 0;
    virtual bool CanGoPrevious() const = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;

    // Called after the state, the video, the volume or the queue changed,
    // or the position jumped; one listener.
    void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

  protected:
    void Changed() const {
        if (listener_) listener_();
    }

  private:
    std::function<void()> listener_;
};

}  // namespace pelorin
