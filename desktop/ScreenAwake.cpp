/*
 * Turns repeated state reports into one Inhibit and one Release for each stretch of playing;
 * inhibiting_ remembers which of them came last.
 */
#include "desktop/ScreenAwake.h"

namespace pelorin {

ScreenAwake::~ScreenAwake() {
    if (inhibiting_) inhibitor_.Release();
}

void ScreenAwake::Follow(PlaybackState state, const std::string& reason) {
    const bool wanted = state == PlaybackState::kPlaying;
    if (wanted == inhibiting_) return;
    inhibiting_ = wanted;
    if (wanted) {
        inhibitor_.Inhibit(reason);
    } else {
        inhibitor_.Release();
    }
}

}  // namespace pelorin
