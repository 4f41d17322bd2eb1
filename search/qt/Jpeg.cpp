/*
 * Encodes a QImage as JPEG in memory, then copies the bytes into a std::string.
 */
#include "search/qt/Jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace pelorin {

std::string JpegBytes(const QImage& picture) {
    constexpr int kQuality = 90;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kQuality);
    // Bytes from a failed write are dropped, so callers get empty, not part of a picture.
    if (!writer.write(picture)) return {};
    return std::string(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
}

}  // namespace pelorin
