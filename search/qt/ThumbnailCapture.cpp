#include "search/qt/ThumbnailCapture.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QWebEngineScript>
#include <algorithm>
#include <exception>
#include <utility>

#include "search/ResultTable.h"
#include "search/qt/Jpeg.h"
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
// after the view showed another host's page) reaches the view's frame late:
// its snapshot came out white in about a quarter of the tries, even after
// the fence. Six more frames first take that delay (none white in 180
// tries).
constexpr char kNewSiteScript[] =
    "requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() =>"
    " requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() =>"
    " console.log('%1')))))));";

// A page that renders at all draws a few frames in a few dozen milliseconds.
constexpr auto kFenceLimit = 2000ms;

QUrl SiteOf(const QUrl& url) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                        QUrl::RemoveUserInfo);
}

}  // namespace

// One view and the capture it runs. A slot on Web3 holds Web3 through the
// guard from the start of its capture to the end.
struct ThumbnailCapture::Slot {
    WebView* view;
    bool shared;            // Web3, taken through the guard
    bool queued = false;    // waiting in the guard's queue
    std::uint64_t row = 0;  // the row being captured; 0 when free
    bool started = false;   // the view began the picture page's load
    QSize savedSize;        // the view's own size, given back afterwards
    QUrl lastSite;          // of the last snapshot's page
    QTimer* limit = nullptr;
    std::vector<QMetaObject::Connection> watches;

    void Unwatch() {
        for (const auto& watch : watches) QObject::disconnect(watch);
        watches.clear();
        limit->stop();
        limit->disconnect();
        view->Page()->SetConsoleListener(nullptr);
    }
};

ThumbnailCapture::ThumbnailCapture(WebView& web3, Web3Guard& guard,
                                   std::function<std::vector<WebView*>()> ownViews,
                                   std::filesystem::path exeDir, Context context, QObject* parent)
    : QObject(parent),
      guard_(guard),
      exeDir_(std::move(exeDir)),
      context_(std::move(context)),
      ownViews_(std::move(ownViews)),
      fill_(new QTimer(this)) {
    context_.table->AddListener(this);
    fill_->setSingleShot(true);
    connect(fill_, &QTimer::timeout, this, &ThumbnailCapture::Fill);
    AddSlot(&web3, true);
}

void ThumbnailCapture::AddSlot(WebView* view, bool shared) {
    auto slot = std::make_unique<Slot>();
    slot->view = view;
    slot->shared = shared;
    slot->limit = new QTimer(this);
    slot->limit->setSingleShot(true);
    slots_.push_back(std::move(slot));
}

// Web3 is not given back here: whoever still waits for it goes with the
// window (Close gives it back while they are all there).
ThumbnailCapture::~ThumbnailCapture() {
    context_.table->RemoveListener(this);
    closed_ = true;
    for (auto& slot : slots_) {
        if (slot->row) slot->Unwatch();
    }
}

std::string ThumbnailCapture::PictureAddress(std::string_view makerHost, std::string_view resim) {
    return "http://" + std::string(makerHost) + "/resim.asp?RESIM=" + std::string(resim);
}

void ThumbnailCapture::LoadPicture(std::uint64_t row) {
    if (closed_) return;
    waiting_.insert(row);
    Schedule();
}

void ThumbnailCapture::Clear() { waiting_.clear(); }

void ThumbnailCapture::RowsCleared() { Clear(); }

void ThumbnailCapture::Close() {
    if (closed_) return;
    closed_ = true;
    waiting_.clear();
    for (auto& slot : slots_) {
        if (!slot->row) continue;
        slot->Unwatch();
        slot->view->stop();
        slot->row = 0;
        if (slot->shared) guard_.Release();
    }
}

bool ThumbnailCapture::Wants(std::uint64_t row) const {
    if (waiting_.contains(row)) return true;
    return std::any_of(slots_.begin(), slots_.end(),
                       [row](const auto& slot) { return slot->row == row; });
}

int ThumbnailCapture::Running() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                          [](const auto& slot) { return slot->row != 0; }));
}

// The slots are filled from the event loop, never inside the search's own
// call that asked for a picture.
void ThumbnailCapture::Schedule() {
    Schedule(context_.searching && context_.searching() ? kRunGrace : std::chrono::milliseconds(0));
}

void ThumbnailCapture::Schedule(std::chrono::milliseconds delay) {
    if (closed_) return;
    if (fill_->isActive() && std::chrono::milliseconds(fill_->remainingTime()) <= delay) return;
    fill_->start(delay);
}

void ThumbnailCapture::Fill() {
    if (closed_) return;
    const bool searching = context_.searching && context_.searching();
    if (ownViews_ && !waiting_.empty()) {
        for (WebView* view : std::exchange(ownViews_, nullptr)()) AddSlot(view, false);
    }
    for (auto& owned : slots_) {
        Slot& slot = *owned;
        if (waiting_.empty()) break;
        if (slot.row || slot.queued) continue;
        // One picture at a time while the run lists rows.
        if (searching && (Running() > 0 || std::any_of(slots_.begin(), slots_.end(),
                                                       [](const auto& s) { return s->queued; }))) {
            break;
        }
        if (!slot.shared) {
            StartNext(slot);
            continue;
        }
        // The row is picked when Web3 is free, so that it is the most wanted
        // one by then.
        slot.queued = true;
        guard_.Enqueue([this, &slot] {
            slot.queued = false;
            StartNext(slot);
            if (!slot.row) guard_.Release();
        });
    }
    if (waiting_.empty() && Running() == 0) emit idle();
}

// The next row: the first waiting one that the grid shows, else the first
// waiting one in table order. Rows the table no longer holds are dropped.
std::uint64_t ThumbnailCapture::TakeNext() {
    const ResultTable& table = *context_.table;
    const int count = table.RowCount();
    const auto take = [&](int from, int to) -> std::uint64_t {
        for (int i = std::max(from, 0); i <= std::min(to, count - 1); ++i) {
            const std::uint64_t key = table.Row(i).key;
            if (waiting_.erase(key)) return key;
        }
        return 0;
    };
    if (waiting_.empty()) return 0;
    if (context_.visibleRows) {
        const auto [first, last] = context_.visibleRows();
        if (const std::uint64_t row = take(first, last)) return row;
    }
    if (const std::uint64_t row = take(0, count - 1)) return row;
    waiting_.clear();
    return 0;
}

void ThumbnailCapture::StartNext(Slot& slot) {
    if (closed_) return;
    const std::uint64_t row = TakeNext();
    if (!row) return;
    const ResultTable& table = *context_.table;
    slot.row = row;
    slot.started = false;
    slot.savedSize = slot.view->size();
    // An address the engine cannot load starts no load at all; the view
    // would still show the previous row's picture, which is no picture of
    // this row.
    slot.watches.push_back(
        connect(slot.view, &QWebEngineView::loadStarted, this, [&slot] { slot.started = true; }));
    slot.watches.push_back(
        connect(slot.view, &WebView::readyStateChanged, this, [this, &slot](int state) {
            if (state != 0 && state < 4) return;
            // Out of the view's own signal first.
            QTimer::singleShot(0, this, [this, &slot, row = slot.row] {
                if (slot.row == row) Loaded(slot);
            });
        }));
    connect(slot.limit, &QTimer::timeout, this, [this, &slot] {
        slot.view->stop();  // a load that outlives the limit gives no picture
        Finish(slot);
    });
    slot.limit->start(context_.timeLimit());
    emit pictureStarted(row);
    slot.view->Navigate(PictureAddress(context_.makerHost(), table.Row(table.IndexOf(row)).RESIM));
}

void ThumbnailCapture::Loaded(Slot& slot) {
    for (const auto& watch : slot.watches) disconnect(watch);
    slot.watches.clear();
    slot.limit->stop();
    slot.limit->disconnect();
    if (!slot.started) return Finish(slot);
    // The view is sized for the snapshot and given its own size back
    // afterwards.
    slot.view->resize(120, 90);
    const QUrl site = SiteOf(slot.view->url());
    const auto fence = [this, &slot, site] {
        Fence(slot, kFenceScript, [this, &slot, site] {
            slot.lastSite = site;
            Snap(slot);
        });
    };
    if (site != slot.lastSite) {
        Fence(slot, kNewSiteScript, fence);
    } else {
        fence();
    }
}

// Runs a script that logs its marker after some frames, then `next`; the
// capture gives up when the marker does not come in time.
void ThumbnailCapture::Fence(Slot& slot, const char* script, std::function<void()> next) {
    const QString marker = QStringLiteral("pelorin-fence-%1").arg(++fence_);
    slot.view->Page()->SetConsoleListener([this, &slot, marker, next](const QString& message) {
        if (message != marker) return;
        // Out of the page's signal, and not from inside this listener, which
        // the next step replaces.
        QTimer::singleShot(0, this, [&slot, next, row = slot.row] {
            if (slot.row != row) return;
            slot.view->Page()->SetConsoleListener(nullptr);
            slot.limit->stop();
            slot.limit->disconnect();
            next();
        });
    });
    connect(slot.limit, &QTimer::timeout, this, [this, &slot] { Finish(slot); });
    slot.limit->start(kFenceLimit);
    // The program's own script world: the page's scripts cannot see or
    // replace what it uses.
    slot.view->page()->runJavaScript(QString::fromLatin1(script).arg(marker),
                                     QWebEngineScript::ApplicationWorld);
}

void ThumbnailCapture::Snap(Slot& slot) {
    const std::uint64_t row = slot.row;
    std::string jpeg = CaptureBrowserImage(*slot.view, 90, 120, 90, 120);
    const bool stored = !jpeg.empty() && context_.table->SetPicture(row, std::move(jpeg));
    Finish(slot);
    if (stored) emit pictureStored(row);
}

void ThumbnailCapture::Finish(Slot& slot) {
    if (!slot.row) return;
    slot.Unwatch();
    slot.row = 0;
    if (slot.view->size() != slot.savedSize) slot.view->resize(slot.savedSize);
    // Web3 goes back after every picture: a download queued meanwhile takes
    // it before the next one.
    if (slot.shared) guard_.Release();
    Schedule();
}

std::string ThumbnailCapture::CaptureBrowserImage(WebView& view, int sourceHeight, int sourceWidth,
                                                  int targetHeight, int targetWidth) {
    try {
        const QPixmap shot = view.grab();
        if (shot.isNull()) return {};
        // On a scaled screen the snapshot has more device pixels than the view.
        const QImage source = shot.toImage().scaled(
            sourceWidth, sourceHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage target = source.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
        return StoreJpeg(target.convertToFormat(QImage::Format_RGB32));
    } catch (const std::exception&) {
        return {};
    }
}

// The JPEG goes through the scratch file IMG.Jpg beside the program, as the
// capture always has: a read-only scratch file means no pictures. A link
// planted at that path is replaced, never followed, and the row takes the
// bytes encoded here, not whatever the path holds afterwards.
std::string ThumbnailCapture::StoreJpeg(const QImage& picture) {
    const std::filesystem::path file = exeDir_ / "IMG.Jpg";
    if (!MayReplace(file)) return {};
    std::string bytes = JpegBytes(picture);
    if (bytes.empty() || WriteFileNoFollow(file, bytes)) return {};
    return bytes;
}

}  // namespace pelorin
