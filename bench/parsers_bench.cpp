// Each parser on generated pages of 10 to 10 000 results. The time per
// result (the per_result counter) must stay flat as the page grows: the page
// text is built once per page and searched in place.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "search/Parsers.h"
#include "search/SearchContext.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

// The fixed seed gives the same view counts on every run, so timings of two builds compare the
// same text.
std::string YoutubePage(int results) {
    std::mt19937 random(7);
    std::string page = "<HTML><BODY>\n";
    for (int n = 0; n < results; ++n) {
        // Eleven characters at every size, from v1000000000 to v1000009999, so a result's markup
        // hardly grows with the page.
        const std::string id = "v" + std::to_string(1000000000 + n);
        page += "<A href=\"/watch?v=" + id + "\"><IMG class=vimg120 src=\"/vi/" + id +
                "/2.jpg\"></A>\n";
        page += "<A href=\"/watch?v=" + id + "\">Video title number " + std::to_string(n) +
                "</A><BR>\n";
        page += "<SPAN class=runtime> 3:25</SPAN>\n<DIV class=vdesc>\n";
        page += "<SPAN id=BeginvidDesc" + id + ">A description of the video, long enough.</SPAN>\n";
        page +=
            "<DIV class=vtagValue><A href=\"/r?q=kedi\">kedi</A> <A "
            "href=\"/r?q=oyun\">oyun</A></DIV>\n";
        page += "<SPAN class=vlabel>Views:</SPAN> " + std::to_string(random() % 10000000) +
                " </DIV><BR>\n";
    }
    return page + "</BODY></HTML>\n";
}

// The identifiers are negative, and the link carries them percent-encoded:
// videoplay%3Fdocid%3D-1000000000%26hl%3Dtr stands for videoplay?docid=-1000000000&hl=tr.
std::string GooglePage(int results) {
    std::string page = "<HTML><BODY><P>Results for <B>kedi</B></P>\n";
    for (int n = 0; n < results; ++n) {
        const std::string id = std::to_string(-1000000000 - n);
        page +=
            "<TABLE><TR><TD><A href=/v><IMG height=90 src=\"/thumb/" + id + ".jpg\"></A></TD>\n";
        page += "<TD><A href=\"/url?q=videoplay%3Fdocid%3D" + id +
                "%26hl%3Dtr\"> <B>Kedi</B> video " + std::to_string(n) + "</A>\n";
        page +=
            "<DIV class=snippet>A description of the video, long enough.</DIV></TD></TR></TABLE>\n";
    }
    // The navigation picture and link come after the last result and must not become a row, or the
    // benchmark's row check fails.
    return page + "<IMG src=\"/nav.gif\"><A href=\"/next\">Next</A></BODY></HTML>\n";
}

// The announced total is one more than the items listed: a page of 10 says 11.
std::string MilliyetPage(int results) {
    std::string page = "<DIV class=results_bottom2>Toplam <STRONG>" + std::to_string(results + 1) +
                       " </STRONG> video</DIV>\n<DIV class=results_main>\n";
    for (int n = 0; n < results; ++n) {
        const std::string id = std::to_string(100000 + n);
        page += "<DIV class=item><A href=\"/izle.asp?id=" + id + "\"><IMG src=\"/resim/" + id +
                ".jpg\"></A>\n";
        page += "<A href=\"/izle.asp?id=" + id + "\"><H5><A href=\"/izle.asp?id=" + id +
                "\">Video " + id + "</A></H5>\n";
        page += "<A href=\"/izle.asp?id=" + id +
                "\">A description of the video, long enough.</A></DIV>\n";
    }
    return page + "</DIV>\n";
}

template <bool (*Parse)(SearchContext&), std::string (*MakePage)(int)>
void BM_Parser(benchmark::State& state) {
    const int results = static_cast<int>(state.range(0));
    const test::TempFolder folder;
    BasicSearchContext context{IniFile(folder / "pelorin.Ini")};
    // Building the page stays outside the timed loop.
    context.Pages().Assign(MakePage(results));
    for (auto _ : state) {
        // Each pass starts from a reopened table and zeroed counters, since the row check expects
        // the rows of one pass. These resets are part of the measured time.
        context.Results().Close();
        context.Results().Open();
        context.TotalFound() = 0;
        context.MilliyetTaken() = 0;
        benchmark::DoNotOptimize(Parse(context));
    }
    // Looks at the last pass only, and at the number of rows, not their contents. A parser that
    // drops results is reported as an error instead of as a fast one.
    if (context.Results().RowCount() != results) state.SkipWithError("wrong number of rows");
    state.SetItemsProcessed(state.iterations() * results);
    // The rate is results per second, and kInvert turns it into seconds per result: 1000 passes
    // over 100 results in 0.05 s give 2,000,000 a second, shown as 500 ns.
    state.counters["per_result"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * results,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Tenfold steps make growth plain: a linear parser takes about ten times longer at each step while
// per_result stays level. The unit applies to the time columns, not to that counter.
void Sizes(benchmark::internal::Benchmark* b) {
    for (const int n : {10, 100, 1000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

// Each parser is paired with the page maker that writes its site's markup; a mismatched pair would
// fail the row check.
BENCHMARK_TEMPLATE(BM_Parser, SayfaCoz, YoutubePage)->Name("SayfaCoz")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Parser, Analiz_Google, GooglePage)->Name("Analiz_Google")->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Parser, Analiz_Milliyet, MilliyetPage)->Name("Analiz_Milliyet")->Apply(Sizes);

}  // namespace
}  // namespace pelorin

BENCHMARK_MAIN();
