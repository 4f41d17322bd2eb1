// The local video player with a 1080p video: a 20 s H.264 file of 1920 x 1080
// at 30 frames a second (made by the benchmark with the ffmpeg command, kept
// in the build folder), played in the FLV Player page with the picture at
// 1280 x 720. It prints
// - pictures painted per second and the process's CPU time over the same
//   stretch (percent of one core), over 10 s of playback;
// - the time from the double-click in the file list to the first picture
//   painted: the first play (which loads the player's module) and the plays
//   after "Kapat" (median and range);
// - the process's memory (resident set and PSS) before the first play,
//   while playing and after "Kapat".
//
//   QT_QPA_PLATFORM=offscreen build/bin/player_guibench [PLAYS]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "bench/GuiBenchKit.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/FolderList.h"
#include "library/qt/LocalPlayer.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/WebView.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/TestMedia.h"

namespace pelorin {
namespace {

using bench::QuietDialogs;
using bench::WaitUntil;

namespace fs = std::filesystem;

constexpr test::MediaRecipe kVideo = {
    "hd1080p30.mp4",
    "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 "
    "-f lavfi -i sine=frequency=440:duration=20 "
    "-c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -c:a aac -b:a 96k -movflags +faststart"};
constexpr QSize kPicture(1280, 720);

long Kb(const char* file, const char* key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

// How many files of the media engine's libraries are mapped: its module,
// libmpv and FFmpeg's.
int EngineFilesMapped() {
    std::ifstream in("/proc/self/maps");
    std::string line, last;
    int files = 0;
    while (std::getline(in, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string file = line.substr(slash);
        if (file == last) continue;
        last = file;
        for (const char* name : {"libpelorin-player", "libmpv", "libavcodec", "libavformat"}) {
            if (file.find(name) != std::string::npos) ++files;
        }
    }
    return files;
}

std::string Memory() {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "resident %ld MB (anonymous %ld, files %ld), PSS %ld MB, %d of 4 engine libraries mapped",
        Kb("/proc/self/status", "VmRSS:") / 1024, Kb("/proc/self/status", "RssAnon:") / 1024,
        Kb("/proc/self/status", "RssFile:") / 1024, Kb("/proc/self/smaps_rollup", "Pss:") / 1024,
        EngineFilesMapped());
    return text;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class Bench {
  public:
    Bench() {
        ConfigureProfile(&profile_);
        page_ = std::make_unique<FlvPlayerPage>(new WebView(&profile_), exe_.Path(),
                                                PELORIN_BIN_DIR, dialogs_);
        page_->resize(kPicture.width() + 200, kPicture.height() + 320);
        page_->show();
        fs::copy_file(test::MediaFile(kVideo), videos_.Path() / "video.mp4");
        page_->Path1()->SetDirectory(QString::fromStdString(videos_.Path().string()));
        WaitUntil([&] { return !page_->Listing(); }, 10000);  // File1 is listed off the thread
    }

    // Milliseconds from the double-click to the first picture painted.
    double Play() {
        QListWidget* list = page_->File1();
        list->setCurrentRow(0);
        const int painted = player_ ? player_->FramesPainted() : 0;
        QElapsedTimer clock;
        clock.start();
        page_->File1DblClick();
        player_ = page_->Player();
        if (!player_ || !WaitUntil([&] { return player_->FramesPainted() > painted; }, 30000)) {
            std::fprintf(stderr, "no picture: %s\n",
                         player_ ? player_->Message().toUtf8().constData() : "no player");
            std::exit(1);
        }
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    // The page sized so that the picture is 1280 x 720.
    void FitPicture() {
        QWidget* picture = player_->findChild<QWidget*>(QStringLiteral("PlayerPicture"));
        for (int i = 0; i < 3 && picture->size() != kPicture; ++i) {
            page_->resize(page_->size() + kPicture - picture->size());
            WaitUntil([] { return false; }, 100);
        }
        std::printf("picture %dx%d\n", picture->width(), picture->height());
    }

    void Close() { player_->findChild<QToolButton*>(QStringLiteral("PlayerClose"))->click(); }

    void Run(int plays) {
        WaitUntil([] { return false; }, 2000);  // the page settles
        std::printf("before the first play: %s\n", Memory().c_str());
        std::printf("first play, double-click to first picture: %.0f ms\n", Play());
        FitPicture();
        // Two seconds in, the stretch measured.
        WaitUntil([] { return false; }, 2000);
        const int painted = player_->FramesPainted();
        const double cpu = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        WaitUntil([] { return false; }, 10000);
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("pictures painted: %.1f a second; CPU: %.0f %% of one core\n",
                    (player_->FramesPainted() - painted) / seconds,
                    (CpuSeconds() - cpu) / seconds * 100);
        std::printf("while playing: %s\n", Memory().c_str());
        Close();
        std::printf("after Kapat: %s\n", Memory().c_str());
        std::vector<double> times;
        for (int i = 0; i < plays; ++i) {
            times.push_back(Play());
            WaitUntil([] { return false; }, 1000);
            Close();
            WaitUntil([] { return false; }, 300);
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "later plays, double-click to first picture: median %.0f ms (%.0f-%.0f, %d plays)\n",
            times[times.size() / 2], times.front(), times.back(), plays);
        std::printf("after Kapat: %s\n", Memory().c_str());
    }

  private:
    QWebEngineProfile profile_;
    QuietDialogs dialogs_;
    test::TempFolder exe_;
    test::TempFolder videos_;
    std::unique_ptr<FlvPlayerPage> page_;
    LocalPlayer* player_ = nullptr;
};

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    const int plays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<char*> args = pelorin::bench::PrepareBenchEngine(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    pelorin::Bench bench;
    bench.Run(plays);
    return 0;
}
