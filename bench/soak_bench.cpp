// Soak: many search runs in one long-running process against a running demo
// server, across the three sources, with one search state and one loader
// for the whole process as the main window has. The resident memory is
// sampled after run --early and after the last run. bench/soak.sh runs it.
//
//   soak_bench --host 127.0.0.1:PORT [--runs 500] [--early 50] [--max-growth 5]
//
// Exits 1 when a run yields no row, when a run fails, or when the resident
// memory grew by more than --max-growth percent (0: no check) from run
// --early to the last run.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search/SearchRun.h"
#include "settings/net/PageLoader.h"
#include "settings/text/Codec.h"
#include "tests/core/Fakes.h"
#include "tests/core/TempFolder.h"

namespace {

using namespace pelorin;

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Options {
    std::string host;
    int runs = 500;
    int early = 50;
    double maxGrowth = 5;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--host") {
            o.host = value;
        } else if (name == "--runs") {
            o.runs = atoi(value);
        } else if (name == "--early") {
            o.early = atoi(value);
        } else if (name == "--max-growth") {
            o.maxGrowth = atof(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !o.host.empty() && o.early >= 1 && o.runs >= o.early;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: soak_bench --host HOST:PORT [--runs N] [--early K] "
                     "[--max-growth PERCENT]\n");
        return 2;
    }
    const test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    for (const char* key : {"Maker", "Youtube", "Google", "Milliyet"}) {
        ini.WriteIni("HOSTS", key, options.host);
    }

    const char* sources[] = {"Youtube", "Google", "Milliyet"};
    const std::string queries[] = {"kedi", codec::T("köpek"), "komik", codec::T("müzik"), "futbol"};
    BasicSearchContext context{ini};
    PageLoader loader;
    test::FakeSearchView view;
    SearchRun run(context, view, loader, Hosts::Read(ini));

    long early = 0;
    long pages = 0;
    long rows = 0;
    int failures = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 1; i <= options.runs; ++i) {
        context.SetSearchSource(sources[i % 3]);
        view.box = queries[i % 5];
        view.pages.clear();  // one run's record at a time, so that it does not grow
        view.events.clear();
        try {
            run.Start();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "run %d: %s\n", i, e.what());
            ++failures;
        }
        if (context.Results().RowCount() == 0) {
            std::fprintf(stderr, "run %d (%s, %s): no rows\n", i, sources[i % 3], view.box.c_str());
            ++failures;
        }
        pages += static_cast<long>(view.pages.size());
        rows += context.Results().RowCount();
        if (i == options.early) early = ResidentKiB();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long last = ResidentKiB();
    const double growth = 100.0 * static_cast<double>(last - early) / static_cast<double>(early);

    std::printf("runs: %d, pages: %ld, rows: %ld, time: %.1f s (%.1f ms a run)\n", options.runs,
                pages, rows, seconds, 1000 * seconds / options.runs);
    std::printf("resident memory: %ld KiB after run %d, %ld KiB after run %d, growth %+.2f %%%s\n",
                early, options.early, last, options.runs, growth,
                options.maxGrowth > 0 ? "" : " (not checked)");
    if (failures > 0) {
        std::printf("FAILED: %d runs failed or found nothing\n", failures);
        return 1;
    }
    if (options.maxGrowth > 0 && growth >= options.maxGrowth) {
        std::printf("FAILED: growth of %.2f %% is not below %.2f %%\n", growth, options.maxGrowth);
        return 1;
    }
    return 0;
}
