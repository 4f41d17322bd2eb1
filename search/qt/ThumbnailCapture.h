#pragma once
// Thumbnails of YouTube results (ResimYukle). A row is listed as soon as its
// fields are read; its picture follows. The capture keeps a queue of the
// rows that want one and works through it while the search goes on and
// after it ends: an off-screen view loads the result's picture through the
// maker's picture page, and a 120 x 90 snapshot of it is stored as JPEG
// bytes in the IMG field of that row, found by its key (rows move as others
// arrive). Rows the grid shows are taken first, then the rest in table
// order.
//
// Several views work side by side, so that one page loads while another is
// drawn: Web3, which the downloads share (taken through its guard for one
// picture at a time, so a download waits for at most the picture in
// progress), and views of the capture's own. Nothing here waits in a nested event loop:
// every step follows a signal of its view.
//
// The views must render while nobody sees them (shown with
// Qt::WA_DontShowOnScreen): a hidden view paints nothing. A snapshot taken
// right at the end of a load still shows the previous page, so each capture
// first waits for fresh frames: nested animation frames, the last of which
// logs a marker that the view's page reports back.
#include <QObject>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "search/ResultTable.h"

class QImage;
class QTimer;

namespace pelorin {

class WebView;
class Web3Guard;

class ThumbnailCapture : public QObject, private ResultTableListener {
    Q_OBJECT
  public:
    struct Context {
        ResultTable* table;
        std::function<std::string()> makerHost;                // "host" or "host:port"
        std::function<std::chrono::milliseconds()> timeLimit;  // for each picture page
        // The rows the grid shows (first, last); none when not given.
        std::function<std::pair<int, int>()> visibleRows;
        // While a search run lists rows, the run goes first: a picture
        // starts only after the run has had kRunGrace to itself, and one
        // view captures; all views take part again after Wake. None given:
        // no run to yield to.
        std::function<bool()> searching;
    };

    // A search whose pages come quickly lists all its rows within this, and
    // pays nothing for its pictures; a slower one gets its visible rows'
    // pictures while it goes on.
    static constexpr std::chrono::milliseconds kRunGrace{40};

    // `web3` is shared through `guard`; `ownViews` makes the capture's own
    // views when the first picture starts (not given: Web3 alone). All must
    // outlive the capture.
    ThumbnailCapture(WebView& web3, Web3Guard& guard,
                     std::function<std::vector<WebView*>()> ownViews, std::filesystem::path exeDir,
                     Context context, QObject* parent = nullptr);
    ~ThumbnailCapture() override;

    // The stored row with key `row` wants its picture.
    void LoadPicture(std::uint64_t row);
    // The rows still waiting are dropped (a capture under way ends, and
    // finds its row gone if it went). A new search does this: the table's
    // emptying drops the queue.
    void Clear();
    // The search run has ended: every view takes part again.
    void Wake() { Schedule(std::chrono::milliseconds(0)); }
    // The window is closing: nothing more starts, loads under way are
    // stopped, and Web3 is given back.
    void Close();

    // Whether the row waits for its picture or is being captured.
    bool Wants(std::uint64_t row) const;
    // Rows waiting, and captures under way.
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    int Running() const;

    // Snapshot of `view` at the source size, stretched to the target size,
    // encoded as JPEG (quality 90) to exeDir/IMG.Jpg and read back. Empty
    // when there is no picture; never throws.
    std::string CaptureBrowserImage(WebView& view, int sourceHeight, int sourceWidth,
                                    int targetHeight, int targetWidth);

    // The picture address of a row (exposed for tests).
    static std::string PictureAddress(std::string_view makerHost, std::string_view resim);

  signals:
    // A view has taken the row and starts its capture.
    void pictureStarted(std::uint64_t row);
    // The row has its picture in the table.
    void pictureStored(std::uint64_t row);
    // The queue is empty and no capture is under way.
    void idle();

  private:
    struct Slot;

    void RowsCleared() override;
    void Schedule(std::chrono::milliseconds delay);
    void Schedule();  // at once, or after kRunGrace while a run lists rows
    void AddSlot(WebView* view, bool shared);
    void Fill();
    void StartNext(Slot& slot);
    void Loaded(Slot& slot);
    void Fence(Slot& slot, const char* script, std::function<void()> next);
    void Snap(Slot& slot);
    void Finish(Slot& slot);
    std::uint64_t TakeNext();
    std::string StoreJpeg(const QImage& picture);

    Web3Guard& guard_;
    std::filesystem::path exeDir_;
    Context context_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::unordered_set<std::uint64_t> waiting_;
    int fence_ = 0;
    bool closed_ = false;
    std::function<std::vector<WebView*>()> ownViews_;
    QTimer* fill_;
};

}  // namespace pelorin
