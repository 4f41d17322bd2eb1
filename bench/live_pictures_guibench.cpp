// The live sources' thumbnails: 50 rows (one API page) asked for at once,
// timed from the first request to the last picture stored in its row, with
// the pictures fetched straight from the demo server several at a time.
// Targets: 50 of the live YouTube source's pictures (120 x 90) in at most
// 150 ms; 50 of Dailymotion's (213 x 120, scaled to fill 120 x 90 and cut)
// in at most 30 ms with the program's 8 at a time. The argument is the
// number of transfers at a time; the program uses 8. More at a time is
// never slower since the demo server's queue of connections waiting to be
// accepted is the system's longest: see docs/PERFORMANCE.md.
//
//   QT_QPA_PLATFORM=offscreen build/bin/live_pictures_guibench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <chrono>
#include <string>

#include "search/ResultTable.h"
#include "search/qt/LivePictures.h"
#include "tests/core/DemoServer.h"

namespace pelorin {
namespace {

constexpr int kRows = 50;

test::DemoServer* server = nullptr;

// A picture's address on the demo server, which draws one for any
// identifier: the live YouTube source's or Dailymotion's.
std::string PictureAddress(bool dailymotion, const std::string& id) {
    return server->Url(dailymotion ? "/dm/thumb/" + id + ".jpg" : "/vi/" + id + "/default.jpg");
}

// Lists 50 new rows, asks for their pictures and waits for the last one;
// returns the pictures that did not come.
int PicturesOfAPage(int parallel, int batch, bool dailymotion = false) {
    ResultTable tv;
    tv.Open();
    PictureFetchLimits limits;
    limits.parallel = parallel;
    LivePictures pictures(tv, limits);
    QEventLoop loop;
    QObject::connect(&pictures, &LivePictures::idle, &loop, &QEventLoop::quit);
    for (int n = 0; n < kRows; ++n) {
        tv.Append();
        const std::uint64_t key = tv.CurrentRow().key;
        // The demo server draws a picture for any identifier.
        tv.SetString(ResultField::SOURCE, dailymotion ? "Dailymotion" : "YoutubeLive");
        tv.SetString(
            ResultField::RESIM,
            PictureAddress(dailymotion, "live" + std::to_string(batch) + "-" + std::to_string(n)));
        tv.Post();
        pictures.LoadPicture(key);
    }
    loop.exec();
    int missing = 0;
    for (int r = 0; r < tv.RowCount(); ++r) missing += tv.Row(r).IMG.empty() ? 1 : 0;
    return missing;
}

void BM_PicturesOfAnApiPage(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    int missing = 0;
    int batch = 0;
    for (auto _ : state) missing += PicturesOfAPage(parallel, ++batch);
    state.counters["missing"] = missing;
}
BENCHMARK(BM_PicturesOfAnApiPage)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DailymotionPicturesOfAPage(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    int missing = 0;
    int batch = 0;
    for (auto _ : state) missing += PicturesOfAPage(parallel, ++batch, true);
    state.counters["missing"] = missing;
}
BENCHMARK(BM_DailymotionPicturesOfAPage)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelorin::test::DemoServer server;
    pelorin::server = &server;
    pelorin::PicturesOfAPage(8, 0);  // the first connection and the JPEG codec's loading
    benchmark::RunSpecifiedBenchmarks();
    pelorin::server = nullptr;
    benchmark::Shutdown();
    return 0;
}
