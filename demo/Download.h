#pragma once
// The video download of the YouTube site: the token that /v/ID hands out on
// its redirect and the FLV file that /get_video answers with.
#include <string>
#include <string_view>

namespace pelorin::demo {

// 16 hexadecimal digits, the same for the same identifier on every run.
std::string DownloadToken(std::string_view id);

// A short, valid FLV file (Screen Video codec, 128 x 96, two seconds)
// whose colours depend on the identifier.
std::string FlvVideo(std::string_view id);

}  // namespace pelorin::demo
