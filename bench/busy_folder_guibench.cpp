// The FLV Player page over a busy folder: 100,000 video files, and another
// thread adding one every 50 ms for 10 s while the page is shown. The
// window's thread is sampled by a timer that fires every millisecond; the
// longest gap between two of its turns is the longest time the thread was
// busy at a stretch. It prints that figure for the first listing and for the
// 10 s of changes, with the listings that came in meanwhile and the time
// from the last change to the list that shows it.
//
//   QT_QPA_PLATFORM=offscreen build/bin/busy_folder_guibench [FILES [SECONDS]]
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <QWebEngineProfile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/Engine.h"
#include "bench/GuiBenchKit.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/FolderList.h"
#include "settings/qt/WebView.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// The longest gap between two turns of the window's thread while it runs.
class Stall {
  public:
    Stall() {
        ticks_.setInterval(1);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        ticks_.start();
    }
    double StopMs() {
        ticks_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

  private:
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

int Run(int files, int seconds) {
    test::TempFolder folder;
    for (int i = 0; i < files; ++i) {
        Touch(folder / ("video " + std::to_string(i) + ".flv"));
    }
    test::TempFolder exe;
    bench::QuietDialogs dialogs;
    QWebEngineProfile profile;
    ConfigureProfile(&profile);
    FlvPlayerPage page(new WebView(&profile), exe.Path(), exe.Path(), dialogs);
    page.resize(800, 600);
    page.show();
    bench::WaitUntil([&] { return !page.Listing(); }, 60000);

    int listings = 0;
    QElapsedTimer sinceChange;
    double lastShownMs = 0;
    QObject::connect(&page, &FlvPlayerPage::filesListed, [&] {
        ++listings;
        lastShownMs = static_cast<double>(sinceChange.nsecsElapsed()) / 1e6;
    });

    Stall stall;
    stall.Start();
    page.Path1()->SetDirectory(QString::fromStdString(folder.Path().string()));
    bench::WaitUntil([&] { return !page.Listing(); }, 60000);
    const double firstMs = stall.StopMs();
    const int shown = page.File1()->count();

    listings = 0;
    std::atomic<bool> done{false};
    std::atomic<int> added{0};
    stall.Start();
    std::thread writer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto next = std::chrono::steady_clock::now();
        while (next < end) {
            Touch(folder / ("new " + std::to_string(added.load()) + ".flv"));
            ++added;
            next += std::chrono::milliseconds(50);
            std::this_thread::sleep_until(next);
        }
        done = true;
    });
    bench::WaitUntil([&] { return done.load(); }, (seconds + 5) * 1000);
    sinceChange.start();
    writer.join();
    // The last change shows within a listing or two.
    bench::WaitUntil([&] { return !page.Listing(); }, 60000);
    const double busyMs = stall.StopMs();

    std::printf("files: %d, listed: %d lines\n", files, shown);
    std::printf("first listing: longest stretch on the window's thread %.1f ms\n", firstMs);
    std::printf(
        "%d files added over %d s: longest stretch %.1f ms, %d listings, "
        "last change shown after %.0f ms\n",
        added.load(), seconds, busyMs, listings, lastShownMs);
    return busyMs < 50.0 ? 0 : 1;
}

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::vector<char*> args = pelorin::bench::PrepareBenchEngine(1, argv);
    int count = static_cast<int>(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    return pelorin::Run(files, seconds);
}
