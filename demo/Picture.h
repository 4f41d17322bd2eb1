#pragma once
// Thumbnail pictures made on request: a small landscape whose colours and
// shapes come from a hash of the video identifier and the picture name.
#include <string>
#include <string_view>

namespace pelorin::demo {

// JPEG bytes of a width x height picture, or empty when encoding fails.
std::string ThumbnailJpeg(std::string_view id, std::string_view name, int width, int height);

}  // namespace pelorin::demo
