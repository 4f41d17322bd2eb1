// Search runs and GetURL against servers that misbehave: each run must end by
// itself within the loader's limits, keep the rows of the good page before
// the fault, and leave the loader fit for the next run.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "search/SearchRun.h"
#include "settings/net/GetUrl.h"
#include "settings/net/PageLoader.h"
#include "settings/net/PageLoaderSettings.h"
#include "tests/core/BadServer.h"
#include "tests/core/Fakes.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using namespace std::chrono_literals;
using test::BadServer;
using Fault = BadServer::Fault;
using Clock = std::chrono::steady_clock;

struct Source {
    const char* name;
    const char* goodPage;  // in tests/data, two results and more to come
};

const Source kSources[] = {
    {"Youtube", "youtube_example.html"},
    {"Google", "google_example.html"},
    {"Milliyet", "milliyet_example.html"},
};

struct FaultCase {
    Fault fault;
    const char* name;
    const char* reason;  // in the error page that ends the load
};

const FaultCase kFaults[] = {
    {Fault::CloseMidBody, "CloseMidBody", "closed before the end of the page"},
    {Fault::HeadersThenNothing, "HeadersThenNothing", "time limit of 1 s"},
    {Fault::OneBytePerSecond, "OneBytePerSecond", "time limit of 1 s"},
    {Fault::HugeBody, "HugeBody", "size limit of 1 MiB"},
    {Fault::HugeStream, "HugeStream", "size limit of 1 MiB"},
    {Fault::BadChunked, "BadChunked", "Receiving the page failed"},
    {Fault::RedirectLoop, "RedirectLoop", "More than 10 redirects"},
};

// Readable parameters in test listings.
void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class FaultyServerRun : public ::testing::TestWithParam<std::tuple<Source, FaultCase>> {};

TEST_P(FaultyServerRun, EndsWithinTheLimitsKeepingPageOne) {
    const auto& [source, fault] = GetParam();
    BadServer server(test::ReadFileBytes(std::string(PELORIN_TEST_DATA "/") + source.goodPage),
                     fault.fault);
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    ini.WriteIni("LOADER", "TimeLimit", "1");
    ini.WriteIni("LOADER", "SizeLimit", "1");
    for (const char* key : {"Youtube", "Google", "Milliyet"}) {
        ini.WriteIni("HOSTS", key, server.HostPort());
    }
    BasicSearchContext context{ini};
    context.SetSearchSource(source.name);
    PageLoader loader(ReadPageLoaderLimits(ini));
    test::FakeSearchView view;
    view.box = "kedi";
    SearchRun run(context, view, loader, Hosts::Read(ini));

    const auto started = Clock::now();
    ASSERT_NO_THROW(run.Start());
    // Not a speed check: only a hang would come near this.
    EXPECT_LT(Clock::now() - started, 20s);

    const std::vector<std::pair<int, bool>> twoPages = {{1, true}, {2, false}};
    EXPECT_EQ(view.pages, twoPages);
    EXPECT_GE(server.FaultRequests(), 1);
    ASSERT_EQ(context.Results().RowCount(), 2);
    EXPECT_NE(context.Results().Row(0).VIDEO, context.Results().Row(1).VIDEO);
    // The second page as the run read it (the loader handed it over): the
    // loader's error page, naming the reason.
    const std::string& page2 = context.Pages().Text();
    EXPECT_NE(page2.find("Page not loaded"), std::string::npos) << page2;
    EXPECT_NE(page2.find(fault.reason), std::string::npos) << page2;
    if (fault.fault == Fault::HugeBody || fault.fault == Fault::HugeStream) {
        EXPECT_LT(server.HugeBytesSent(), BadServer::kHugeSize / 4) << "the loader read on";
    }
    for (const std::string& line : server.RequestLines()) {
        EXPECT_EQ(line.find("page=3"), std::string::npos) << line;
        EXPECT_EQ(line.find("start=20"), std::string::npos) << line;
    }

    // The same loader serves the next run as if nothing had happened.
    server.SetFault(Fault::None);
    view.pages.clear();
    ASSERT_NO_THROW(run.Start());
    EXPECT_EQ(view.pages, twoPages);
    EXPECT_EQ(context.Results().RowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(AllSources, FaultyServerRun,
                         ::testing::Combine(::testing::ValuesIn(kSources),
                                            ::testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// GetURL gives what it documents for each fault: the body read until the
// failure for a taken status, "Status:" when no status arrived, and a 302's
// own body without following it.
TEST(FaultyServerGetUrl, GivesItsDocumentedResults) {
    const GetUrlLimits limits{1000ms, 1000ms};
    BadServer server("<HTML><BODY>the good page of the test</BODY></HTML>", Fault::None);
    const auto fetch = [&](Fault fault) {
        server.SetFault(fault);
        return GetURL(server.Url("/Pelorin/Goster.txt"), limits);
    };
    EXPECT_EQ(fetch(Fault::CloseMidBody), server.PartOfGoodPage());
    EXPECT_EQ(fetch(Fault::HeadersThenNothing), "");
    EXPECT_EQ(fetch(Fault::OneBytePerSecond), "Status:");
    EXPECT_EQ(fetch(Fault::BadChunked), "<P>good ");
    EXPECT_EQ(fetch(Fault::RedirectLoop), "moved");
    for (const Fault huge : {Fault::HugeBody, Fault::HugeStream}) {
        // No size limit of its own: the body as far as the time limit let it come.
        const std::string body = fetch(huge);
        EXPECT_LE(body.size(), BadServer::kHugeSize);
        EXPECT_EQ(body.find_first_not_of('x'), std::string::npos);
    }
}

}  // namespace
}  // namespace pelorin
