// A 49-page search run against a loopback server that never runs out of
// results, next to fetching the same 49 addresses one after another with
// libcurl alone. The run does everything a real one does (waiting rule,
// capture, page split, parser, result table, settings reads); the loader's
// own cost is what the difference shows.
//
// Run both alternately, many times:
//   search_bench --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
// The last lines give the search's time over the plain fetches', for the
// medians and for the fastest repetitions.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "search/Parsers.h"
#include "search/SearchRun.h"
#include "settings/Language.h"
#include "settings/PageLoader.h"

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
        server_.Get("/videosearch", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(GooglePage(std::stoi(req.get_param_value("start"))), "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelorin-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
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
        std::filesystem::remove_all(folder_);
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::filesystem::path Ini() const { return folder_ / "pelorin.Ini"; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::filesystem::path folder_;
};

Fixture& Server() {
    static Fixture fixture;
    return fixture;
}

class BenchView : public SearchRunView {
  public:
    int pages = 0;
    std::string SearchBoxText() const override { return "kedi"; }
    void ShowStopPicture(bool) override {}
    void SetAnimation(bool) override {}
    void PageParsed(int k, bool) override { pages = k; }
    void ProcessMessages() override {}
};

void BM_SearchRun49Pages(benchmark::State& state) {
    const std::string host = Server().Host();
    BasicSearchContext context{IniFile(Server().Ini())};
    context.SetSearchSource("Google");
    BenchView view;
    PageLoader loader;
    SearchRun run(context, view, loader, Hosts{host, host, host, host});
    for (auto _ : state) run.Start();
    if (view.pages != kPages || context.Results().RowCount() != kPages * 10) {
        state.SkipWithError("the run did not load 49 full pages");
    }
}
// The fastest repetition shows the cost with the least disturbance from
// other work on the machine.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_SearchRun49Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// The addresses the search run asks for, as they go on the wire.
std::vector<std::string> PageAddresses(bool escaped) {
    const std::string host = Server().Host();
    BasicSearchContext context{IniFile(Server().Ini())};
    BenchView view;
    PageLoader unused;
    const SearchRun run(context, view, unused, Hosts{host, host, host, host});
    std::vector<std::string> urls;
    for (int k = 1; k <= kPages; ++k) {
        const std::string url = run.PageAddress("Google", "kedi", k);
        urls.push_back(escaped ? EscapeRequestAddress(url) : url);
    }
    return urls;
}

// The loader alone, with the wait rule and the capture: what the run adds
// to the plain fetches beyond the page split and the parser.
void BM_Loader49Pages(benchmark::State& state) {
    const std::vector<std::string> urls = PageAddresses(false);
    PageLoader loader;
    BenchView pump;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& url : urls) {
            loader.Navigate(url);
            WaitForPage(loader, pump);
            bytes += loader.Document()->size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Loader49Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// What the run does with the 49 pages once they have arrived, without the
// network: the page split, the parser, storing the rows and the status
// text's settings read. This is the run's cost over the loader's.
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

size_t Append(char* data, size_t, size_t n, void* body) {
    static_cast<std::string*>(body)->append(data, n);
    return n;
}

void BM_PlainCurl49Fetches(benchmark::State& state) {
    const std::vector<std::string> urls = PageAddresses(true);
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& url : urls) {
            body.clear();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_perform(easy);
            bytes += body.size();
        }
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainCurl49Fetches)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// Prints as usual, then the search's and the loader's times over the plain
// fetches', for the medians and for the fastest repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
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
        for (const char* statistic : {"median", "min"}) {
            const auto& t = times_[statistic];
            if (t[2] <= 0) continue;
            std::printf(
                "%s: search / plain libcurl %.2f (at most 1.20 expected), "
                "loader / plain libcurl %.2f\n",
                statistic, t[0] / t[2], t[1] / t[2]);
        }
    }

  private:
    std::map<std::string, std::array<double, 3>> times_;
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
