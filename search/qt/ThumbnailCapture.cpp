#include "search/qt/ThumbnailCapture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QWebEngineScript>
#include <algorithm>
#include <exception>

#include "search/qt/Web3Guard.h"
#include "settings/SafeFile.h"
#include "settings/qt/WebView.h"

namespace pelorin {
namespace {

using namespace std::chrono_literals;

// Three frames after the load, not one or two: only after the third was the
// new page always in the view's own frame here. The page's pictures are
// decoded meanwhile, and one more frame follows their decoding, so that a
// picture decoded late is in the frame too.
constexpr char kFenceScript[] =
    "Promise.all([...Array.from(document.images, (i) => i.decode().catch(() => {})),"
    " new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))])"
    ".then(() => requestAnimationFrame(() => console.log('%1')));";

// The first page from another site (the first capture of all, or the first
// after Web3 showed another host's page) reaches the view's frame late: its
// snapshot came out white in about a quarter of the tries, even after the
// fence. Six more frames first take that delay (none white in 180 tries).
constexpr char kNewSiteScript[] =
    "requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() =>"
    " requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() =>"
    " console.log('%1')))))));";

// A page that renders at all draws a few frames in a few dozen milliseconds.
constexpr auto kFenceLimit = 2000ms;

constexpr int kJpegQuality = 90;

}  // namespace

ThumbnailCapture::ThumbnailCapture(WebView& web3, Web3Guard& guard, std::filesystem::path exeDir,
                                   std::function<std::chrono::milliseconds()> timeLimit)
    : web3_(web3),
      guard_(guard),
      page_(web3.Page()),
      exeDir_(std::move(exeDir)),
      timeLimit_(std::move(timeLimit)) {}

std::string ThumbnailCapture::PictureAddress(std::string_view makerHost, std::string_view resim) {
    return "http://" + std::string(makerHost) + "/resim.asp?RESIM=" + std::string(resim);
}

void ThumbnailCapture::ResimYukle(ResultTable& tv, std::string_view makerHost) {
    Web3Lease lease(guard_, timeLimit_());
    if (!lease) return;
    // An address the engine cannot load starts no load at all; Web3 would
    // still show the previous row's picture, which is no picture of this row.
    bool started = false;
    const auto watch =
        QObject::connect(&web3_, &QWebEngineView::loadStarted, [&started] { started = true; });
    web3_.Navigate(PictureAddress(makerHost, tv.AsString(ResultField::RESIM)));
    const bool loaded = WaitForLoad();
    QObject::disconnect(watch);
    if (!loaded || !started) return;
    // Web3 is never on screen, so it needs no hiding; it is sized for the
    // snapshot and given its own size back afterwards.
    const QSize saved = web3_.size();
    web3_.resize(120, 90);
    CaptureBrowserImage(tv, 90, 120, 90, 120);
    web3_.resize(saved);
}

// The ready-state rule, bounded by the time limit; a load that outlives it
// is stopped and gives no picture.
bool ThumbnailCapture::WaitForLoad() {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int state = web3_.ReadyState();
        if (state == 0 || state >= 4) return true;
        const auto left = timeLimit_() - std::chrono::milliseconds(clock.elapsed());
        if (left <= 0ms) {
            web3_.stop();
            return false;
        }
        web3_.WaitForChange(std::min<std::chrono::milliseconds>(left, 100ms));
    }
}

bool ThumbnailCapture::RunFence(const char* script) {
    if (web3_.page() != page_) return false;  // someone gave Web3 another page
    const QString marker = QStringLiteral("pelorin-fence-%1").arg(++fence_);
    QEventLoop loop;
    bool seen = false;
    page_->SetConsoleListener([&](const QString& message) {
        if (message != marker) return;
        seen = true;
        loop.quit();
    });
    // The program's own script world: the page's scripts cannot see or
    // replace what it uses.
    page_->runJavaScript(QString::fromLatin1(script).arg(marker),
                         QWebEngineScript::ApplicationWorld);
    QTimer::singleShot(kFenceLimit, &loop, &QEventLoop::quit);
    if (!seen) loop.exec();
    page_->SetConsoleListener(nullptr);
    return seen;
}

bool ThumbnailCapture::CaptureBrowserImage(ResultTable& tv, int sourceHeight, int sourceWidth,
                                           int targetHeight, int targetWidth) {
    try {
        const QUrl site = web3_.url().adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                               QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        if (site != lastSite_ && !RunFence(kNewSiteScript)) return false;
        if (!RunFence(kFenceScript)) return false;
        lastSite_ = site;
        const QPixmap shot = web3_.grab();
        if (shot.isNull()) return false;
        // On a scaled screen the snapshot has more device pixels than the view.
        const QImage source = shot.toImage().scaled(
            sourceWidth, sourceHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage target = source.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
        return StoreJpeg(tv, target.convertToFormat(QImage::Format_RGB32));
    } catch (const std::exception&) {
        return false;  // e.g. no row open for writing
    }
}

// The JPEG goes through the scratch file IMG.Jpg beside the program, as the
// capture always has: a read-only scratch file means no pictures. A link
// planted at that path is replaced, never followed, and the row takes the
// bytes encoded here, not whatever the path holds afterwards.
bool ThumbnailCapture::StoreJpeg(ResultTable& tv, const QImage& picture) {
    const std::filesystem::path file = exeDir_ / "IMG.Jpg";
    if (!MayReplace(file)) return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(picture) || jpeg.isEmpty()) return false;
    const std::string bytes(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
    if (WriteFileNoFollow(file, bytes)) return false;
    tv.SetString(ResultField::IMG, bytes);
    return true;
}

}  // namespace pelorin
