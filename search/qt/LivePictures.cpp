#include "search/qt/LivePictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "search/qt/Jpeg.h"

namespace pelorin {
namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

// The format of a remote picture, by its first bytes: JPEG, PNG or WebP, the
// formats picture hosts serve; null for anything else, so that none of Qt's
// other decoders (SVG, TIFF and the rest) ever reads bytes from the network.
const char* PictureFormat(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) return "jpeg";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "png";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
        return "webp";
    }
    return nullptr;
}

// Scaled to cover 120 x 90 whole, keeping its proportions, with the middle
// kept of what overhangs: a 16:9 picture (Dailymotion's 213 x 120) loses its
// sides, not its shapes. A picture that covers twice that keeps twice that
// (240 x 180), so that a screen of two device pixels a pixel shows it sharp.
QImage Filled(const QImage& picture) {
    const QSize twice(2 * kWidth, 2 * kHeight);
    const QSize size =
        picture.size().expandedTo(twice) == picture.size() ? twice : QSize(kWidth, kHeight);
    const QImage covering =
        picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return covering.copy((covering.width() - size.width()) / 2,
                         (covering.height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace

LivePictures::LivePictures(ResultTable& table, PictureFetchLimits limits, QObject* parent)
    : QObject(parent), table_(table), fetch_(limits) {
    fetch_.MoveByEvents(events_, [this](const PictureJob& job, std::optional<std::string> body) {
        Fetched(job, std::move(body));
    });
    table_.AddListener(this);
}

LivePictures::~LivePictures() {
    Close();
    table_.RemoveListener(this);
}

std::string LivePictures::RowPicture(const std::string& bytes) {
    const char* format = PictureFormat(bytes);
    if (!format) return {};
    try {
        QByteArray data =
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(false);  // that format's decoder, or none
        QImage picture = reader.read();
        if (picture.isNull()) return {};
        if (picture.size() != QSize(kWidth, kHeight) &&
            picture.size() != QSize(2 * kWidth, 2 * kHeight)) {
            picture = Filled(picture);
        }
        return JpegBytes(picture.convertToFormat(QImage::Format_RGB32));
    } catch (const std::exception&) {
        return {};
    }
}

void LivePictures::LoadPicture(std::uint64_t row) {
    const int index = table_.IndexOf(row);
    if (closing_ || index < 0 || wanted_.contains(row)) return;
    // The larger picture where the source names one.
    const ResultRow& stored = table_.Row(index);
    std::string address = stored.RESIM2X.empty() ? stored.RESIM : stored.RESIM2X;
    if (address.empty()) return;
    wanted_.insert(row);
    fetch_.Add({row, std::move(address)});
}

void LivePictures::Clear() {
    const bool had = !wanted_.empty();
    wanted_.clear();
    fetch_.DropAll();
    ++generation_;
    {
        std::lock_guard lock(mutex_);
        decodes_.clear();
    }
    if (had) emit idle();
}

void LivePictures::Close() {
    closing_ = true;
    fetch_.DropAll();
    ++generation_;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        decodes_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    wanted_.clear();
}

// A picture's bytes go to the thread; one that did not come is done with.
void LivePictures::Fetched(const PictureJob& job, std::optional<std::string> body) {
    if (!wanted_.contains(job.row)) return;
    if (!body) return Arrived(generation_, job.row, {});
    {
        std::lock_guard lock(mutex_);
        if (ending_) return;
        decodes_.push_back({generation_, job.row, std::move(*body)});
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
}

// The thread: turns each picture into the row's JPEG and hands it to the
// window's thread with the search it was asked in.
void LivePictures::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !decodes_.empty(); });
        if (ending_) return;
        Decode decode = std::move(decodes_.front());
        decodes_.pop_front();
        lock.unlock();
        std::string jpeg = RowPicture(decode.bytes);
        QMetaObject::invokeMethod(
            this,
            [this, generation = decode.generation, row = decode.row, jpeg = std::move(jpeg)] {
                Arrived(generation, row, jpeg);
            },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void LivePictures::Arrived(std::uint64_t generation, std::uint64_t row, const std::string& jpeg) {
    if (generation != generation_) return;
    if (wanted_.erase(row) == 0) return;
    if (!jpeg.empty() && table_.SetPicture(row, jpeg)) emit pictureStored(row);
    if (wanted_.empty()) emit idle();
}

}  // namespace pelorin
