// The followed channels' refresh in the window: 200 channels (YouTube feeds,
// Dailymotion and PeerTube lists in turn) against the demo server with every
// answer 100 ms late. The channels are fetched four at a time on a thread of
// their own and stored on the window's thread as each comes. Targets: the
// whole refresh within 1.1 x 200 x 100 ms / 4 = 5.5 s, and the window's
// thread never busy for more than 50 ms at a stretch (a 1 ms timer on it
// measures its longest gap).
//
//   build/bin/library_refresh_guibench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "bench/GuiBenchKit.h"
#include "library/qt/LibraryWindow.h"
#include "settings/IniFile.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

constexpr int kChannels = 200;
constexpr int kDelayMs = 100;

test::DemoServer* server = nullptr;

void BM_RefreshTwoHundredChannels(benchmark::State& state) {
    bench::QuietDialogs dialogs;
    double refreshMs = 0, longestGap = 0;
    int videos = 0, failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::TempFolder folder;
        std::ofstream(folder / "pelorin.Ini")
            << "[YOUTUBEAPI]\nHost=http://" << server->HostPort() << "\n[DAILYMOTION]\nHost=http://"
            << server->HostPort() << "\n[LIBRARY]\nRefreshMinutes=0\n";
        const IniFile ini(folder / "pelorin.Ini");
        LibraryHost host;
        host.settings = [&]() -> const IniFile& { return ini; };
        host.langCode = [] { return std::string("TR"); };
        host.dialogs = &dialogs;
        LibraryWindow library(folder / "library.sqlite", std::move(host));
        std::vector<Subscriptions::Wanted> wanted;
        for (int i = 0; i < kChannels; ++i) {
            const std::string n = std::to_string(i);
            switch (i % 3) {
                case 0:
                    wanted.push_back({"YoutubeLive", "UCpelorinBench" + n, ""});
                    break;
                case 1:
                    wanted.push_back({"Dailymotion", "x2bench" + n, ""});
                    break;
                default:
                    wanted.push_back({"PeerTube", "bench" + n + "@" + server->HostPort(), ""});
            }
        }
        library.Channels()->FollowAll(wanted, 1);
        // The refresh the library starts by itself at start-up runs first.
        bench::WaitUntil([&] { return false; }, 10);
        bench::WaitUntil([&] { return !library.Refreshing(); }, 60000);
        bool done = false;
        QObject::connect(&library, &LibraryWindow::refreshed, [&] { done = true; });
        QElapsedTimer gap;
        double longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        state.ResumeTiming();

        QElapsedTimer whole;
        whole.start();
        gap.start();
        ticker.start();
        library.Refresh();
        bench::WaitUntil([&] { return done; }, 60000);
        const double ms = static_cast<double>(whole.nsecsElapsed()) / 1e6;
        ticker.stop();

        state.PauseTiming();
        refreshMs += ms;
        longestGap = std::max(longestGap, longest);
        videos = static_cast<int>(library.Channels()->Feed().size());
        failed = 0;
        for (const Channel& c : library.Channels()->List()) failed += c.error.empty() ? 0 : 1;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    const double ideal = kChannels * kDelayMs / 4.0;
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["ratio"] = refreshMs / n / ideal;
    state.counters["longest_busy_ms"] = longestGap;
    state.counters["videos"] = videos;
    if (failed > 0) state.SkipWithError("a channel failed");
}
BENCHMARK(BM_RefreshTwoHundredChannels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelorin::test::DemoServer server({"--api-delay", std::to_string(pelorin::kDelayMs)});
    pelorin::server = &server;
    benchmark::RunSpecifiedBenchmarks();
    pelorin::server = nullptr;
    benchmark::Shutdown();
    return 0;
}
