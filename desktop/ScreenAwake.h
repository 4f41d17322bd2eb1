#pragma once
// Keeps the desktop's screensaver off while a video plays and is not paused:
// one inhibition while the player says it plays, released as soon as it
// pauses, ends, is closed or the keeper goes (the program's exit).
#include <string>

#include "desktop/MediaControls.h"

namespace pelorin {

// The desktop's screensaver: asks it to stay off, and lets it be again.
class Inhibitor {
  public:
    virtual ~Inhibitor() = default;
    virtual void Inhibit(const std::string& reason) = 0;  // reason: UTF-8
    virtual void Release() = 0;
};

class ScreenAwake {
  public:
    explicit ScreenAwake(Inhibitor& inhibitor) : inhibitor_(inhibitor) {}
    ~ScreenAwake();
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // The player's state now; `reason` is said to the desktop (UTF-8).
    void Follow(PlaybackState state, const std::string& reason);
    bool Inhibiting() const { return inhibiting_; }

  private:
    Inhibitor& inhibitor_;
    bool inhibiting_ = false;
};

}  // namespace pelorin
