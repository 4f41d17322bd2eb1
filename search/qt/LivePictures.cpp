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
    : QObject(parent), table_(table), limits_(limits) {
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
    if (index < 0 || wanted_.contains(row)) return;
    // The larger picture where the source names one.
    const ResultRow& stored = table_.Row(index);
    std::string address = stored.RESIM2X.empty() ? stored.RESIM : stored.RESIM2X;
    if (address.empty()) return;
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        queue_.push_back({row, std::move(address)});
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    }
    wanted_.insert(row);
    wake_.notify_one();
}

void LivePictures::Clear() {
    const bool had = !wanted_.empty();
    wanted_.clear();
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        ++generation_;
    }
    if (had) emit idle();
}

void LivePictures::Close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        queue_.clear();
        ++generation_;
    }
    stop_ = true;
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    wanted_.clear();
}

// The thread: waits for jobs, fetches them with the jobs that come
// meanwhile, and hands each picture to the window's thread with the search
// it was asked in.
void LivePictures::Work() {
    PictureFetch fetch(limits_);  // its connections serve every page's pictures
    std::unique_lock lock(mutex_);
    while (!closing_) {
        wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (closing_) break;
        lock.unlock();
        std::unordered_map<std::uint64_t, std::uint64_t> askedIn;  // row -> search
        const auto next = [&]() -> std::optional<PictureJob> {
            std::lock_guard hold(mutex_);
            if (closing_ || queue_.empty()) return std::nullopt;
            PictureJob job = std::move(queue_.front());
            queue_.pop_front();
            askedIn[job.row] = generation_;
            return job;
        };
        const auto done = [&](const PictureJob& job, std::optional<std::string> body) {
            const std::uint64_t generation = askedIn[job.row];
            askedIn.erase(job.row);
            std::string jpeg = body ? RowPicture(*body) : std::string();
            QMetaObject::invokeMethod(
                this,
                [this, generation, row = job.row, jpeg = std::move(jpeg)] {
                    Arrived(generation, row, jpeg);
                },
                Qt::QueuedConnection);
        };
        fetch.Run(next, done, stop_);
        lock.lock();
    }
}

void LivePictures::Arrived(std::uint64_t generation, std::uint64_t row, const std::string& jpeg) {
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
    }
    if (wanted_.erase(row) == 0) return;
    if (!jpeg.empty() && table_.SetPicture(row, jpeg)) emit pictureStored(row);
    if (wanted_.empty()) emit idle();
}

}  // namespace pelorin
