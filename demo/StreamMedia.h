#pragma once
// The media behind the demo's stream pages: the same few seconds for every
// video, at three heights, each without sound, and the sound on its own.
#include <span>
#include <string_view>

namespace pelorin::demo {

inline constexpr int kStreamHeights[] = {360, 720, 1080};

// The MPEG-TS file of one height (one of kStreamHeights); empty for another.
std::string_view StreamVideo(int height);
std::string_view StreamAudio();
// How long each file plays.
int StreamSeconds();

}  // namespace pelorin::demo
