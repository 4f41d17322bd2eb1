// All live sources in one search against the demo server, with every API
// answer the same time late (the demo server's --api-delay), next to each
// source searched alone. The sources run side by side, so the whole search
// takes about as long as the slower source alone. Target: at most 1.2x.
// The argument is the delay of each answer in milliseconds; the counters
// give each run's time and the ratio.
//
//   build/bin/all_live_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "search/SearchRun.h"
#include "settings/net/PageLoader.h"
#include "tests/core/DemoServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using Clock = std::chrono::steady_clock;

// Matches on more than two pages of each source: with Pages=2 the live
// YouTube source makes four requests (two searches, two video details) and
// Dailymotion two.
constexpr char kText[] = "a";

test::DemoServer& ServerWithDelay(int delay) {
    static std::map<int, std::unique_ptr<test::DemoServer>> servers;
    auto& server = servers[delay];
    if (!server) {
        server = std::make_unique<test::DemoServer>(
            std::vector<std::string>{"--api-delay", std::to_string(delay)});
    }
    return *server;
}

// One whole search from the search box; its time in milliseconds.
double Search(const std::string& source, const test::DemoServer& server,
              const test::TempFolder& folder, int* rows) {
    BasicSearchContext context{IniFile(folder / "pelorin.Ini")};
    context.SetSearchSource(source);
    test::FakeSearchView view;
    view.box = kText;
    PageLoader loader;
    const auto start = Clock::now();
    SearchRun(context, view, loader, Hosts::AllAt(server.HostPort())).Start();
    *rows = context.Results().RowCount();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_AllLiveAgainstTheSlowerSource(benchmark::State& state) {
    const int delay = static_cast<int>(state.range(0));
    test::DemoServer& server = ServerWithDelay(delay);
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    ini.WriteIni("YOUTUBEAPI", "Host", "http://" + server.HostPort());
    ini.WriteIni("YOUTUBEAPI", "Key", "demo");
    ini.WriteIni("DAILYMOTION", "Host", "http://" + server.HostPort());
    double youtube = 0, dailymotion = 0, all = 0;
    int youtubeRows = 0, dailymotionRows = 0, allRows = 0;
    for (auto _ : state) {
        youtube += Search("YoutubeLive", server, folder, &youtubeRows);
        dailymotion += Search("Dailymotion", server, folder, &dailymotionRows);
        all += Search("AllLive", server, folder, &allRows);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["youtube_ms"] = youtube / n;
    state.counters["dailymotion_ms"] = dailymotion / n;
    state.counters["all_ms"] = all / n;
    state.counters["ratio"] = all / std::max(youtube, dailymotion);
    if (allRows != youtubeRows + dailymotionRows) state.SkipWithError("rows missing");
}
BENCHMARK(BM_AllLiveAgainstTheSlowerSource)
    ->Arg(0)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
}  // namespace pelorin

BENCHMARK_MAIN();
