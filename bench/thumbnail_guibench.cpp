// Milliseconds per captured thumbnail: Web3 loads the maker's picture page
// for one result (from the demo server), waits for fresh frames, and the
// 120 x 90 snapshot is stored as JPEG in the row, as in a search with
// pictures. Every capture shows another picture at another address, so
// neither a frame nor the browser's cache can be reused.
//
//   thumbnail_guibench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <chrono>
#include <memory>

#include "app/Engine.h"
#include "search/qt/ThumbnailCapture.h"
#include "search/qt/Web3Guard.h"
#include "settings/qt/WebView.h"
#include "tests/core/DemoServer.h"

namespace pelorin {
namespace {

using namespace std::chrono_literals;

struct Setup {
    test::DemoServer server;
    QTemporaryDir exe;
    QWebEngineProfile profile;
    std::unique_ptr<WebView> web3 = std::make_unique<WebView>(&profile);
    Web3Guard guard;
    std::unique_ptr<ThumbnailCapture> capture;

    Setup() {
        ConfigureProfile(&profile);
        web3->setAttribute(Qt::WA_DontShowOnScreen);
        web3->resize(120, 90);
        web3->show();
        capture = std::make_unique<ThumbnailCapture>(*web3, guard, exe.path().toStdString(),
                                                     [] { return std::chrono::milliseconds(30s); });
    }

    // One row as the YouTube parser has it when it asks for the picture.
    bool CaptureRow(int n) {
        ResultTable tv;
        tv.Open();
        tv.Insert();
        // The demo server draws a picture for any identifier.
        tv.SetString(ResultField::RESIM, server.Url("/vi/bench" + std::to_string(n) + "/2.jpg"));
        capture->ResimYukle(tv, server.HostPort());
        return !tv.AsString(ResultField::IMG).empty();
    }
};

Setup* setup = nullptr;

void BM_CaptureRow(benchmark::State& state) {
    int n = 0, failed = 0;
    for (auto _ : state) failed += setup->CaptureRow(n++) ? 0 : 1;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_CaptureRow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    }
    std::vector<char*> args = pelorin::PrepareEngine(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    {
        pelorin::Setup setup;
        pelorin::setup = &setup;
        setup.CaptureRow(0);  // the engine's start is not a row's cost
        benchmark::RunSpecifiedBenchmarks();
        pelorin::setup = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
