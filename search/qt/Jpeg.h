#pragma once
// The JPEG form in which a result row keeps its picture.
#include <string>

class QImage;

namespace pelorin {

// `picture` as JPEG bytes at quality 90; empty when it cannot be encoded.
std::string JpegBytes(const QImage& picture);

}  // namespace pelorin
