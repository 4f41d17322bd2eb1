// Milliseconds per thumbnail over a batch of 61 rows (a demo search of
// "kedi" lists that many): every row is queued at once, as a search with
// pictures does, and the time runs until the last picture is stored. The
// capture loads the maker's picture page for each row (from the demo
// server), waits for fresh frames, and stores the 120 x 90 snapshot as JPEG
// in the row. Every row shows another picture at another address, so
// neither a frame nor the browser's cache can be reused. Argument: the
// number of views (Web3 and the capture's own).
//
//   thumbnail_guibench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <chrono>
#include <memory>

#include "app/Engine.h"
#include "bench/GuiBenchKit.h"
#include "search/ResultTable.h"
#include "search/qt/ThumbnailCapture.h"
#include "search/qt/Web3Guard.h"
#include "settings/qt/WebView.h"
#include "tests/core/DemoServer.h"

namespace pelorin {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 61;

std::unique_ptr<WebView> OffScreenView(QWebEngineProfile* profile) {
    auto view = std::make_unique<WebView>(profile);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(120, 90);
    view->show();
    return view;
}

struct Setup {
    test::DemoServer server;
    QTemporaryDir exe;
    QWebEngineProfile profile;
    std::unique_ptr<WebView> web3 = OffScreenView(&profile);
    std::vector<std::unique_ptr<WebView>> own;
    Web3Guard guard;
    int batch = 0;

    Setup() { ConfigureProfile(&profile); }

    // Queues `rows` new rows and waits for the last picture; the pictures
    // that did not come.
    int CaptureBatch(int rows, int views) {
        while (static_cast<int>(own.size()) < views - 1) own.push_back(OffScreenView(&profile));
        std::vector<WebView*> ownViews;
        for (int v = 0; v < views - 1; ++v)
            ownViews.push_back(own[static_cast<std::size_t>(v)].get());
        ResultTable tv;
        tv.Open();
        ThumbnailCapture capture(*web3, guard, [&] { return ownViews; }, exe.path().toStdString(),
                                 {&tv,
                                  [this] { return server.HostPort(); },
                                  [] { return std::chrono::milliseconds(30s); },
                                  {},
                                  {}});
        ++batch;
        for (int n = 0; n < rows; ++n) {
            tv.Append();
            const std::uint64_t key = tv.CurrentRow().key;
            // The demo server draws a picture for any identifier.
            tv.SetString(ResultField::RESIM, server.Url("/vi/bench" + std::to_string(batch) + "-" +
                                                        std::to_string(n) + "/2.jpg"));
            tv.Post();
            capture.LoadPicture(key);
        }
        QEventLoop loop;
        QObject::connect(&capture, &ThumbnailCapture::idle, &loop, &QEventLoop::quit);
        loop.exec();
        int missing = 0;
        for (int r = 0; r < tv.RowCount(); ++r) missing += tv.Row(r).IMG.empty() ? 1 : 0;
        return missing;
    }
};

Setup* setup = nullptr;

void BM_PicturesOfASearch(benchmark::State& state) {
    const int views = static_cast<int>(state.range(0));
    int missing = 0;
    std::chrono::duration<double, std::milli> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        missing += setup->CaptureBatch(kRows, views);
        spent += std::chrono::steady_clock::now() - start;
    }
    state.counters["ms_per_picture"] =
        spent.count() / (static_cast<double>(kRows) * static_cast<double>(state.iterations()));
    state.counters["missing"] = missing;
}
BENCHMARK(BM_PicturesOfASearch)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<char*> args = pelorin::bench::PrepareBenchEngine(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    {
        pelorin::Setup setup;
        pelorin::setup = &setup;
        setup.CaptureBatch(2, 2);  // the engine's start is not a picture's cost
        benchmark::RunSpecifiedBenchmarks();
        pelorin::setup = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
