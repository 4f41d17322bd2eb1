// A 49-page search run against a loopback server that never runs out of
// results, next to fetching the same 49 addresses one after another with
// libcurl alone. The run does everything a real one does (waiting rule,
// capture, page split, parser, result table, settings reads); the loader's
// own cost is what the difference shows.
//
// The figure to go by comes from rounds that run the three side by side:
//   search_bench --benchmark_filter=PairedRounds
// Each on its own, alternately and many times:
//   search_bench --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
// The last lines give the search's time over the plain fetches'.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "search/Parsers.h"
#include "search/SearchRun.h"
#include "settings/Language.h"
#include "settings/net/PageLoader.h"
#include "tests/core/Fakes.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

constexpr int kPages = 49;

// Ten results per page, shaped and sized as the demo server's Google Video
// pages (about 7 KB): a style block, a search form, then each result's
// picture, link, snippet and duration.
std::string GooglePage(int start) {
    std::string page = "<HTML>\r\n<HEAD>\r\n<TITLE>kedi - Google Video</TITLE>\r\n<STYLE>\r\n";
    for (int i = 0; i < 12; ++i) {
        page += ".c" + std::to_string(i) +
                "{font-family:Arial,sans-serif;margin:0 16px;color:#222}\r\n";
    }
    page +=
        "</STYLE>\r\n</HEAD>\r\n<BODY>\r\n<DIV class=top><FORM action=\"/videosearch\">"
        "<INPUT name=q size=40 value=\"kedi\"></FORM></DIV>\r\n"
        "<DIV class=resbar>Results for <B>kedi</B> &middot; 490 video</DIV>\r\n";
    for (int id = start; id < start + 10; ++id) {
        const std::string n = std::to_string(id);
        page += "<DIV class=vresult>\r\n<DIV class=thumb><A href=\"/videoplay?docid=" + n +
                "\"><IMG class=thumb src=\"http://127.0.0.1/vi/" + n + "/1.jpg\"></A></DIV>\r\n";
        page += "<DIV><DIV class=rl><A class=l href=\"/url?q=videoplay%3Fdocid%3D" + n +
                "%26hl%3Dtr\"> <B>Kedi</B> oyunu " + n + "</A></DIV>\r\n";
        page += "<DIV class=snippet>" + std::string(300, 'k') + "</DIV>\r\n";
        page += "<DIV class=dur>3:25</DIV></DIV></DIV>\r\n";
    }
    return page +
           "<DIV class=nav><A href=\"/videosearch?q=kedi&amp;start=10\">Sonraki</A></DIV>"
           "\r\n</BODY>\r\n</HTML>\r\n";
}

class Fixture {
  public:
    Fixture() {
        server_.set_tcp_nodelay(true);
        // As the demo server and the sites' servers do, a connection is kept
        // for many requests: the server library's own default closes it
        // after the fifth, and the run would then measure a new connection
        // (its handshake and its owner's check) every five pages.
        server_.set_keep_alive_max_count(1000);
        server_.Get("/videosearch", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(GooglePage(std::stoi(req.get_param_value("start"))), "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The texts a run reads, written once; then the file is left alone
        // for a few seconds, as an installed program's settings file is, so
        // that reads may reuse its text.
        const IniFile ini(Ini());
        for (const char* key : {"Start", "Stop", "Find", "find"}) ReadLangText(ini, "TR", key);
        std::this_thread::sleep_for(std::chrono::seconds(4));
    }
    ~Fixture() {
        server_.stop();
        thread_.join();
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::filesystem::path Ini() const { return folder_ / "pelorin.Ini"; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    test::TempFolder folder_;
};

Fixture& Server() {
    static Fixture fixture;
    return fixture;
}

// The addresses the search run asks for, as they go on the wire.
std::vector<std::string> PageAddresses(bool escaped) {
    const std::string host = Server().Host();
    BasicSearchContext context{IniFile(Server().Ini())};
    test::FakeSearchView view;
    PageLoader unused;
    const SearchRun run(context, view, unused, Hosts::AllAt(host));
    std::vector<std::string> urls;
    for (int k = 1; k <= kPages; ++k) {
        const std::string url = run.PageAddress("Google", "kedi", k);
        urls.push_back(escaped ? EscapeRequestAddress(url) : url);
    }
    return urls;
}

// One whole search run, as the program makes it.
class SearchWork {
  public:
    SearchWork() {
        context_.SetSearchSource("Google");
        view_.box = "kedi";
    }
    void Once() {
        view_.pages.clear();  // the record of one run, so that it does not grow
        view_.events.clear();
        run_.Start();
    }
    // A table with no rows to reuse, as in a process's first search.
    void DropRows() { context_.Results() = ResultTable(); }
    bool Complete() {
        return view_.pages.size() == kPages && context_.Results().RowCount() == kPages * 10;
    }

  private:
    std::string host_ = Server().Host();
    BasicSearchContext context_{IniFile(Server().Ini())};
    test::FakeSearchView view_;
    PageLoader loader_;
    SearchRun run_{context_, view_, loader_, Hosts::AllAt(host_)};
};

// The loader alone, with the wait rule and the capture: what the run adds
// to the plain fetches beyond the page split and the parser.
class LoaderWork {
  public:
    void Once() {
        for (const auto& url : urls_) {
            loader_.Navigate(url);
            WaitForPage(loader_, pump_);
            loader_.TakeDocument(document_);
            bytes_ += document_.size();
        }
    }
    std::size_t Bytes() const { return bytes_; }

  private:
    std::vector<std::string> urls_ = PageAddresses(false);
    PageLoader loader_;
    test::FakePump pump_;
    std::string document_;
    std::size_t bytes_ = 0;
};

size_t Append(char* data, size_t, size_t n, void* body) {
    static_cast<std::string*>(body)->append(data, n);
    return n;
}

// The same 49 addresses fetched one after another with libcurl alone.
class PlainWork {
  public:
    PlainWork() {
        // The same request as the loader's, and, as the loader does and as
        // libcurl asks of a program with threads, no signal handling around
        // each transfer (ten system calls a fetch).
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, kPageLoaderAgent);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    }
    ~PlainWork() { curl_easy_cleanup(easy_); }
    void Once() {
        for (const auto& url : urls_) {
            body_.clear();
            curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
            curl_easy_perform(easy_);
            bytes_ += body_.size();
        }
    }
    std::size_t Bytes() const { return bytes_; }

  private:
    std::vector<std::string> urls_ = PageAddresses(true);
    CURL* easy_ = curl_easy_init();
    std::string body_;
    std::size_t bytes_ = 0;
};

// The fastest repetition shows the cost with the least disturbance from
// other work on the machine.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

void BM_SearchRun49Pages(benchmark::State& state) {
    SearchWork search;
    for (auto _ : state) search.Once();
    if (!search.Complete()) state.SkipWithError("the run did not load 49 full pages");
}
BENCHMARK(BM_SearchRun49Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

void BM_Loader49Pages(benchmark::State& state) {
    LoaderWork loader;
    for (auto _ : state) loader.Once();
    state.SetBytesProcessed(static_cast<int64_t>(loader.Bytes()));
}
BENCHMARK(BM_Loader49Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

void BM_PlainCurl49Fetches(benchmark::State& state) {
    PlainWork plain;
    for (auto _ : state) plain.Once();
    state.SetBytesProcessed(static_cast<int64_t>(plain.Bytes()));
}
BENCHMARK(BM_PlainCurl49Fetches)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The three side by side: every round runs each once, in a fresh random
// order, and the ratios are taken within the round. With the argument 1 the
// search's table is dropped before each round (not timed), so that its rows
// are written into new storage, as in a process's first search. The machine's speed
// drifts over seconds (other guests, frequency); a pair measured a few
// milliseconds apart sees the same machine, so the median of the rounds'
// ratios is far steadier than a ratio of separately measured times.
void BM_PairedRounds(benchmark::State& state) {
    SearchWork search;
    LoaderWork loader;
    PlainWork plain;
    std::mt19937 random(11);
    std::vector<double> searchRatios, loaderRatios;
    const auto timed = [](auto& work) {
        const auto start = std::chrono::steady_clock::now();
        work.Once();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        std::array<double, 3> seconds{};
        std::array<int, 3> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), random);
        if (state.range(0) == 1) search.DropRows();
        for (const int which : order) {
            seconds[which] = which == 0 ? timed(search) : which == 1 ? timed(loader) : timed(plain);
        }
        searchRatios.push_back(seconds[0] / seconds[2]);
        loaderRatios.push_back(seconds[1] / seconds[2]);
    }
    if (!search.Complete()) state.SkipWithError("the run did not load 49 full pages");
    state.counters["search/plain"] = Median(searchRatios);
    state.counters["loader/plain"] = Median(loaderRatios);
}
BENCHMARK(BM_PairedRounds)
    ->ArgName("new_rows")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5);

// What the run does with the 49 pages once they have arrived, without the
// network: the page split, the parser, storing the rows and the status
// text (read from the settings once a run). This is the run's cost over the
// loader's.
void BM_PageWork49Pages(benchmark::State& state) {
    std::vector<std::string> pages;
    for (int k = 1; k <= kPages; ++k) pages.push_back(GooglePage((k - 1) * 10));
    BasicSearchContext context{IniFile(Server().Ini())};
    for (auto _ : state) {
        context.Results().Close();
        context.Results().Open();
        context.TotalFound() = 0;
        for (const auto& page : pages) {
            context.Pages().Assign(page);
            benchmark::DoNotOptimize(Analiz_Google(context));
        }
    }
    if (context.Results().RowCount() != kPages * 10) {
        state.SkipWithError("the pages did not give 490 rows");
    }
}
BENCHMARK(BM_PageWork49Pages)->Unit(benchmark::kMicrosecond);

// Prints as usual, then the search's and the loader's times over the plain
// fetches': within rounds (the figure to go by), and from the separate
// runs' medians and fastest repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (name.find("PairedRounds") != std::string::npos) {
                paired_.push_back({name.find("new_rows:1") != std::string::npos,
                                   run.counters.at("search/plain"),
                                   run.counters.at("loader/plain")});
                continue;
            }
            const int which = name.find("SearchRun") != std::string::npos   ? 0
                              : name.find("Loader") != std::string::npos    ? 1
                              : name.find("PlainCurl") != std::string::npos ? 2
                                                                            : -1;
            if (which < 0) continue;
            times_[run.aggregate_name][which] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [newRows, search, loader] : paired_) {
            std::printf(
                "within rounds%s: search / plain libcurl %.3f (target: at most 1.05), "
                "loader / plain libcurl %.3f\n",
                newRows ? ", rows into new storage" : "", search, loader);
        }
        for (const char* statistic : {"median", "min"}) {
            const auto& t = times_[statistic];
            if (t[2] <= 0) continue;
            std::printf(
                "separate runs, %s: search / plain libcurl %.2f, loader / plain libcurl %.2f\n",
                statistic, t[0] / t[2], t[1] / t[2]);
        }
    }

  private:
    std::map<std::string, std::array<double, 3>> times_;
    std::vector<std::tuple<bool, double, double>> paired_;
};

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    pelorin::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
