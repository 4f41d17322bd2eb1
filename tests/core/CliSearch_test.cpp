#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "app/cli/CliOutput.h"
#include "app/cli/SearchCommand.h"
#include "settings/IniFile.h"
#include "tests/core/DemoCatalog.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/core/PageBuilders.h"
#include "tests/core/TempFolder.h"

namespace pelorin::cli {
namespace {

using namespace std::chrono_literals;
using test::GoogleResults;
using test::RawServer;

// The printed row of GoogleResult(id).
std::string Row(int id) {
    const std::string n = std::to_string(id);
    return n + "\tVideo " + n + "\t\tabout " + n + "\t\t0\t/t/" + n + ".jpg\tGoogle\n";
}

std::string Http200(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Whether the peer of a loopback connection has read everything sent to it:
// the receive queue of its socket, as /proc/net/tcp lists it, is empty.
bool PeerHasReadAll(int fd) {
    sockaddr_in self{}, peer{};
    socklen_t len = sizeof self;
    getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    len = sizeof peer;
    getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len);
    char local[16], remote[16];
    std::snprintf(local, sizeof local, ":%04X ", ntohs(peer.sin_port));
    std::snprintf(remote, sizeof remote, ":%04X ", ntohs(self.sin_port));
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        // "sl local rem st tx_queue:rx_queue ..."; the peer's socket has its
        // own port as the local one.
        std::istringstream fields(line);
        std::string sl, localAddress, remoteAddress, state, queues;
        fields >> sl >> localAddress >> remoteAddress >> state >> queues;
        if ((localAddress + " ").find(local) == std::string::npos) continue;
        if ((remoteAddress + " ").find(remote) == std::string::npos) continue;
        const auto colon = queues.find(':');
        return colon != std::string::npos && std::stoul(queues.substr(colon + 1), nullptr, 16) == 0;
    }
    return false;
}

// Pages with start=0 and start=10 hold two results each; the rest is up to
// the test.
class CliSearch : public ::testing::Test {
  protected:
    void UseHost(const std::string& host) {
        IniFile ini(IniPath());
        for (const char* key : {"Maker", "Youtube", "Google", "Milliyet"})
            ini.WriteIni("HOSTS", key, host);
        ini.WriteIni("LOADER", "TimeLimit", "1");
        ini.WriteIni("LOADER", "SizeLimit", "1");
    }

    int Run(std::vector<std::string> args) {
        std::atomic<bool> interrupt{false};
        return RunSearch(args, out_, err_, IniPath(), interrupt, false);
    }

    static bool ServeFirstTwoPages(int fd, const std::string& request) {
        if (request.find("&start=0 ") != std::string::npos)
            return RawServer::Send(fd, Http200(GoogleResults(1, 2)));
        if (request.find("&start=10 ") != std::string::npos)
            return RawServer::Send(fd, Http200(GoogleResults(3, 2)));
        return false;
    }

    std::filesystem::path IniPath() const { return folder_ / "pelorin.Ini"; }

    // Starts the built pelorin-cli with stdout and stderr going to files.
    pid_t Spawn(const std::vector<std::string>& args) {
        const std::string cli = std::string(PELORIN_BIN_DIR) + "/pelorin-cli";
        std::vector<char*> argv{const_cast<char*>(cli.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const int flags = O_WRONLY | O_CREAT | O_TRUNC;
        posix_spawn_file_actions_addopen(&files, 1, OutFile().c_str(), flags, 0600);
        posix_spawn_file_actions_addopen(&files, 2, ErrFile().c_str(), flags, 0600);
        pid_t pid = -1;
        posix_spawn(&pid, cli.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

    // The exit status, or -1 when the program did not exit by itself.
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string OutFile() const { return (folder_ / "out").string(); }
    std::string ErrFile() const { return (folder_ / "err").string(); }

    test::TempFolder folder_;
    std::ostringstream out_, err_;
};

TEST_F(CliSearch, PrintsTheRowsOfAWholeRun) {
    RawServer server([](RawServer&, int fd, const std::string& request) {
        if (!ServeFirstTwoPages(fd, request)) RawServer::Send(fd, Http200("<P>no more</P>"));
    });
    UseHost(server.HostPort());
    EXPECT_EQ(Run({"--source", "Google", "çay şeker"}), 0);
    EXPECT_EQ(out_.str(), Row(1) + Row(2) + Row(3) + Row(4));
    EXPECT_EQ(err_.str(),
              "page 1: true\npage 2: true\npage 3: false\nstatus: Bulunan4Arama Tamamlandı\n");
    EXPECT_EQ(server.RequestLines()[0],
              "GET /videosearch?q=%C3%A7ay+%C5%9Feker&so=0&start=0 HTTP/1.1");
}

// A page that takes a while shows the progress line, which is wiped before
// each "page K:" line so that those stay whole.
TEST_F(CliSearch, ProgressLineWhileAPageIsSlow) {
    RawServer server([](RawServer&, int fd, const std::string& request) {
        if (request.find("&start=0 ") == std::string::npos) {
            RawServer::Send(fd, Http200("<P>no more</P>"));
            return;
        }
        std::this_thread::sleep_for(300ms);
        RawServer::Send(fd, Http200(GoogleResults(1, 2)));
    });
    UseHost(server.HostPort());
    std::atomic<bool> interrupt{false};
    EXPECT_EQ(RunSearch({"--source", "Google", "kedi"}, out_, err_, IniPath(), interrupt, true), 0);
    const std::string err = err_.str();
    EXPECT_TRUE(err.starts_with("\rsearching: page 1, 0 rows\033[K")) << err;
    EXPECT_NE(err.find("\r\033[Kpage 1: true\n"), std::string::npos) << err;
    // Page 2 may be slow enough on a busy machine to get a progress line of
    // its own; without the progress lines and their wipes, the "page K:"
    // lines are whole all the same.
    const std::string lines =
        std::regex_replace(err, std::regex("\r(searching: [^\r\n]*)?\033\\[K"), "");
    EXPECT_NE(lines.find("page 1: true\npage 2: false\n"), std::string::npos) << err;
}

// The live source through the YouTube Data API of the demo server: the rows
// in the same TSV; an API error prints the rows so far, then the error, and
// exits with 1. The key shows nowhere.
TEST_F(CliSearch, TheLiveSource) {
    test::DemoServer server;
    IniFile ini(IniPath());
    ini.WriteIni("YOUTUBEAPI", "Host", "http://" + server.HostPort());
    ini.WriteIni("YOUTUBEAPI", "Key", "demo");
    std::filesystem::permissions(IniPath(), std::filesystem::perms(0644));
    EXPECT_EQ(Run({"--source", "YoutubeLive", "yavru"}), 0) << err_.str();
    EXPECT_EQ(std::filesystem::status(IniPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600))
        << "the file holds a key";
    const std::string rows = out_.str();
    EXPECT_EQ(static_cast<int>(std::count(rows.begin(), rows.end(), '\n')),
              test::DemoMatches("yavru"));
    EXPECT_EQ(test::Occurrences(rows, "\tYoutubeLive\n"), test::DemoMatches("yavru"));
    EXPECT_NE(err_.str().find("status: "), std::string::npos);

    out_.str("");
    err_.str("");
    ini.WriteIni("YOUTUBEAPI", "Key", "quota");
    EXPECT_EQ(Run({"--source", "YoutubeLive", "yavru"}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("error: YouTube API'nin günlük kotası doldu."), std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("quota\n"), std::string::npos);
}

// The HIT column of printed rows, in order.
std::vector<long long> Views(const std::string& rows) {
    std::vector<long long> views;
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = 0;
        for (int tab = 0; tab < 5; ++tab) at = line.find('\t', at) + 1;
        views.push_back(std::stoll(line.substr(at)));
    }
    return views;
}

TEST_F(CliSearch, TheDailymotionSource) {
    test::DemoServer server;
    IniFile ini(IniPath());
    ini.WriteIni("DAILYMOTION", "Host", "http://" + server.HostPort());
    EXPECT_EQ(Run({"--source", "Dailymotion", "kedi"}), 0) << err_.str();
    const int matches = std::min(test::DemoMatches("kedi"), 100);
    const std::string rows = out_.str();
    EXPECT_EQ(test::Occurrences(rows, "\tDailymotion\n"), matches);
    EXPECT_EQ(static_cast<int>(std::count(rows.begin(), rows.end(), '\n')), matches);
    EXPECT_TRUE(err_.str().ends_with("Arama Tamamlandı\n")) << err_.str();

    test::RawServer refusing([](test::RawServer&, int fd, const std::string&) {
        const std::string body = R"({"error":{"code":400,"message":"Bad\tsearch","type":"x"}})";
        test::RawServer::Send(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    ini.WriteIni("DAILYMOTION", "Host", "http://" + refusing.HostPort());
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run({"--source", "Dailymotion", "kedi"}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "error: Dailymotion hatası 400: Bad\\tsearch\n");
}

// All rows sorted by views, then one error line for each source that
// failed; YouTube left out for want of a key is no failure.
TEST_F(CliSearch, AllLiveSources) {
    test::DemoServer server;
    IniFile ini(IniPath());
    ini.WriteIni("YOUTUBEAPI", "Host", "http://" + server.HostPort());
    ini.WriteIni("YOUTUBEAPI", "Key", "demo");
    ini.WriteIni("DAILYMOTION", "Host", "http://" + server.HostPort());
    ini.WriteIni("PEERTUBE", "Host", "http://" + server.HostPort());
    ini.WriteIni("ARCHIVE", "Host", "http://" + server.HostPort());
    const int matches = std::min(test::DemoMatches("kedi"), 100);
    EXPECT_EQ(Run({"--source", "AllLive", "kedi"}), 0) << err_.str();
    for (const char* source :
         {"\tDailymotion\n", "\tYoutubeLive\n", "\tPeerTube\n", "\tArchive\n"}) {
        EXPECT_EQ(test::Occurrences(out_.str(), source), matches) << source;
    }
    const std::vector<long long> views = Views(out_.str());
    EXPECT_TRUE(std::is_sorted(views.rbegin(), views.rend()));
    EXPECT_TRUE(err_.str().starts_with("status: Bulunan: ")) << err_.str();

    ini.WriteIni("YOUTUBEAPI", "Key", "quota");
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run({"--source", "AllLive", "kedi"}), 1);
    EXPECT_EQ(test::Occurrences(out_.str(), "\tDailymotion\n"), matches);
    EXPECT_EQ(test::Occurrences(out_.str(), "\tYoutubeLive\n"), 0);
    EXPECT_EQ(err_.str(), "error: YoutubeLive: YouTube API'nin günlük kotası doldu.\n");

    ini.WriteIni("YOUTUBEAPI", "Key", "");
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run({"--source", "AllLive", "kedi"}), 0);
    EXPECT_EQ(test::Occurrences(out_.str(), "\tDailymotion\n"), matches);
    EXPECT_EQ(err_.str(), "status: YouTube (canlı) aranmadı: API anahtarı yok. Bulunan: " +
                              std::to_string(3 * matches) + "Arama Tamamlandı\n");
}

// A host that cannot be reached is the run's error, with the host and the
// reason in the interface's language; a search with no rows says its count.
TEST_F(CliSearch, AnUnreachableHostIsTheRunsError) {
    const std::string refused = test::RefusedHostPort();
    UseHost(refused);
    IniFile ini(IniPath());
    ini.WriteIni("DAILYMOTION", "Host", "http://" + refused);
    const std::string site =
        "error: Sonuç sayfalarının sunucusuna ulaşılamadı: " + refused + " (bağlantı reddedildi)\n";
    const struct {
        const char* source;
        std::string err;
    } cases[] = {
        {"Youtube", site},
        {"Google", site},
        {"Milliyet", site},
        {"Dailymotion", "error: Dailymotion'a ulaşılamadı: bağlantı reddedildi\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        out_.str({});
        err_.str({});
        EXPECT_EQ(Run({"--source", c.source, "kedi"}), 1);
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str(), c.err);
    }
    ini.WriteIni("LANG", "LANGUAGE", "ENG");
    ini.WriteIni("LENG", "netrefused", "connection refused");
    out_.str({});
    err_.str({});
    EXPECT_EQ(Run({"--source", "Dailymotion", "kedi"}), 1);
    EXPECT_EQ(err_.str(), "error: Dailymotion'a ulaşılamadı: connection refused\n");
}

TEST_F(CliSearch, ASearchWithNoRowsSaysItsCount) {
    RawServer server([](RawServer&, int fd, const std::string&) {
        RawServer::Send(fd, Http200("<P>nothing</P>"));
    });
    UseHost(server.HostPort());
    EXPECT_EQ(Run({"--source", "Google", "kedi"}), 0);
    EXPECT_EQ(out_.str(), "");
    // The test's settings file keeps its texts without their blanks.
    EXPECT_EQ(err_.str(), "page 1: false\nstatus: Bulunan0Arama Tamamlandı\n");
}

TEST_F(CliSearch, UsageErrors) {
    EXPECT_EQ(Run({"--source", "Google"}), 2);
    EXPECT_EQ(Run({"--source", "Google", "kedi", "oyunu"}), 2);
    EXPECT_EQ(Run({"--source", "Vimeo", "kedi"}), 2);
    for (const std::vector<std::string>& bad : {
             std::vector<std::string>{"--source", "PeerTube", "--sort", "newest", "kedi"},
             {"--source", "PeerTube", "--date", "decade", "kedi"},
             {"--source", "PeerTube", "--duration", "Short", "kedi"},
             {"--source", "PeerTube", "kedi", "--sort"},
         }) {
        err_.str("");
        EXPECT_EQ(Run(bad), 2) << bad[3];
        EXPECT_TRUE(err_.str().starts_with("usage: ")) << err_.str();
    }
    // The filters are a live source's: for another, an error before any page.
    for (const char* source : {"Google", "Youtube", "Milliyet"}) {
        err_.str("");
        EXPECT_EQ(Run({"--source", source, "--date", "week", "kedi"}), 2);
        EXPECT_EQ(err_.str(),
                  std::string("error: --sort, --date and --duration are for the live sources only, "
                              "not ") +
                      source + "\n");
    }
}

// One JSON object a row, its keys in their order, UTF-8; the same rows as
// the tab-separated lines, which the option leaves as they were.
TEST_F(CliSearch, JsonRows) {
    test::DemoServer server;
    IniFile ini(IniPath());
    ini.WriteIni("PEERTUBE", "Host", "http://" + server.HostPort());
    ini.WriteIni("DAILYMOTION", "Host", "http://" + server.HostPort());
    ini.WriteIni("DAILYMOTION", "Watch", "https://www.dailymotion.com/video/");
    EXPECT_EQ(Run({"--source", "Dailymotion", "kedi"}), 0);
    const std::string tabs = out_.str();
    out_.str("");
    EXPECT_EQ(Run({"--json", "--source", "Dailymotion", "kedi"}), 0) << err_.str();
    std::istringstream lines(out_.str()), tabLines(tabs);
    std::string line, tabLine;
    int rows = 0;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::getline(tabLines, tabLine));
        const auto json = nlohmann::ordered_json::parse(line);
        std::vector<std::string> keys;
        for (const auto& item : json.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"video", "title", "duration", "description",
                                                  "tags", "views", "picture", "source", "watch",
                                                  "channel", "channelId", "published"}));
        EXPECT_TRUE(json["views"].is_number_integer());
        const std::string video = json["video"];
        EXPECT_TRUE(tabLine.starts_with(video + "\t" + json["title"].get<std::string>() + "\t"))
            << tabLine;
        EXPECT_EQ(json["source"], "Dailymotion");
        EXPECT_EQ(json["watch"], "https://www.dailymotion.com/video/" + video);
        EXPECT_FALSE(json["channel"].get<std::string>().empty());
        EXPECT_FALSE(json["channelId"].get<std::string>().empty());
        EXPECT_FALSE(json["published"].get<std::string>().empty());
        ++rows;
    }
    EXPECT_EQ(rows, test::DemoMatches("kedi"));
    EXPECT_FALSE(std::getline(tabLines, tabLine));

    // A result-page row has no live fields: empty strings, never null.
    UseHost(server.HostPort());
    out_.str("");
    EXPECT_EQ(Run({"--json", "--source", "Youtube", "kedi"}), 0) << err_.str();
    std::istringstream pageLines(out_.str());
    ASSERT_TRUE(std::getline(pageLines, line));
    const auto first = nlohmann::json::parse(line);
    EXPECT_EQ(first["source"], "Youtube");
    EXPECT_EQ(first["watch"], "");
    EXPECT_EQ(first["published"], "");

    // Control characters are escaped, and the text is UTF-8.
    ResultTable table;
    table.Open();
    table.Append();
    table.SetString(ResultField::BASLIK, "\x1B[2J\x7F \xFE\xFD\"q\"");
    table.Post();
    std::ostringstream json;
    PrintJsonRows(json, table);
    EXPECT_EQ(json.str(),
              "{\"video\":\"\",\"title\":\"\\u001b[2J\\u007f şı\\\"q\\\"\",\"duration\":\"\","
              "\"description\":\"\",\"tags\":\"\",\"views\":0,\"picture\":\"\",\"source\":\"\","
              "\"watch\":\"\",\"channel\":\"\",\"channelId\":\"\",\"published\":\"\"}\n");
}

TEST_F(CliSearch, AnErrorEndsWithExitStatus1) {
    test::WriteFileBytes(folder_ / "file", "");  // a file where a folder should be
    std::atomic<bool> interrupt{false};
    EXPECT_EQ(RunSearch({"--source", "Google", "kedi"}, out_, err_, folder_ / "file" / "p.Ini",
                        interrupt, false),
              1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_TRUE(err_.str().starts_with("error: Unable to write to ")) << err_.str();
}

// None of these servers may hang or crash the run: page 3 ends it with the
// loader's error page, and the rows of pages 1 and 2 are printed once.
TEST_F(CliSearch, BadServersEndTheRunWithTheRowsItHas) {
    const RawServer::Handler page3[] = {
        [](RawServer&, int fd, const std::string&) {  // closes mid-body
            RawServer::Send(
                fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + GoogleResults(5, 1));
        },
        [](RawServer&, int fd, const std::string&) { RawServer::Send(fd, "\x7F garbage\r\n\r\n"); },
        [](RawServer& s, int fd, const std::string&) { s.HoldOpen(fd); },  // never answers
        [](RawServer&, int fd, const std::string&) {  // 200 MB, far past the 1 MiB limit
            const std::string block(1 << 20, 'x');
            RawServer::Send(fd,
                            "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + GoogleResults(5, 1));
            for (int i = 0; i < 200 && RawServer::Send(fd, block); ++i) {
            }
        },
    };
    for (const auto& handler : page3) {
        RawServer server([&](RawServer& s, int fd, const std::string& request) {
            if (!ServeFirstTwoPages(fd, request)) handler(s, fd, request);
        });
        UseHost(server.HostPort());
        out_.str({});
        err_.str({});
        EXPECT_EQ(Run({"--source", "Google", "kedi"}), 0);
        EXPECT_EQ(out_.str(), Row(1) + Row(2) + Row(3) + Row(4));
        EXPECT_NE(err_.str().find("page 3: false\nstatus: Bulunan4"), std::string::npos)
            << err_.str();
        EXPECT_EQ(server.RequestLines().size(), 3u);
    }
}

// The real program, stopped by a signal while page 3 is still arriving: the
// part of page 3 that came is parsed, no page 4 is asked for, rows printed.
TEST_F(CliSearch, SignalStopsTheRunAfterThePageInProgress) {
    for (const int signal : {SIGINT, SIGTERM}) {
        std::atomic<bool> page3Sent{false};
        RawServer server([&](RawServer& s, int fd, const std::string& request) {
            if (ServeFirstTwoPages(fd, request)) return;
            RawServer::Send(
                fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + GoogleResults(5, 1));
            for (int queued = 1; queued > 0 && !s.Stopping();) {
                ioctl(fd, SIOCOUTQ, &queued);
                std::this_thread::sleep_for(1ms);
            }
            while (!PeerHasReadAll(fd) && !s.Stopping()) std::this_thread::sleep_for(1ms);
            page3Sent = true;  // and read by the loader
            s.HoldOpen(fd);
        });
        UseHost(server.HostPort());
        const pid_t pid = Spawn({"search", "--source", "Google", "--ini", IniPath(), "kedi"});
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!page3Sent && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        if (!page3Sent) {
            kill(pid, SIGKILL);
            Wait(pid);
            FAIL() << "the third page was never read";
        }
        kill(pid, signal);
        EXPECT_EQ(Wait(pid), 0) << "signal " << signal;
        EXPECT_EQ(test::ReadFileBytes(OutFile()), Row(1) + Row(2) + Row(3) + Row(4) + Row(5));
        EXPECT_EQ(
            test::ReadFileBytes(ErrFile()),
            "page 1: true\npage 2: true\npage 3: true\nstatus: Bulunan5 - Arama durduruldu\n");
        EXPECT_EQ(server.RequestLines().size(), 3u);
    }
}

// The real program against the demo server, as the README runs it: each
// source fills the table with every catalogue video that has the word, and
// the output is the parse command's.
TEST_F(CliSearch, SearchesTheDemoServerFromEverySource) {
    test::DemoServer server;
    UseHost(server.HostPort());
    for (const char* source : {"Youtube", "Google", "Milliyet"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(Wait(Spawn({"search", "--source", source, "--ini", IniPath(), "kedi"})), 0);
        const std::string out = test::ReadFileBytes(OutFile());
        const std::string err = test::ReadFileBytes(ErrFile());
        const auto rows = std::count(out.begin(), out.end(), '\n');
        EXPECT_EQ(rows, test::DemoMatches("kedi"));
        EXPECT_EQ(std::count(out.begin(), out.end(), '\t'), rows * 7);
        EXPECT_NE(out.find(std::string("\t") + source + "\n"), std::string::npos);
        EXPECT_TRUE(err.starts_with("page 1: true\n")) << err;
        EXPECT_TRUE(err.ends_with("Arama Tamamlandı\n")) << err;
    }
    EXPECT_NE(server.Log().find("GET /videolar.asp?page=1&kanal=&aranacak=kedi"),
              std::string::npos);
}

// Another user's program at the hosts' address: every source's run ends
// with the reason and exit status 1, and not one request reaches it.
TEST_F(CliSearch, AnotherUsersListenerIsNeverAsked) {
    if (const std::string why = test::NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    test::DemoServer other({}, test::ServerUser::Nobody);
    UseHost(other.HostPort());
    IniFile ini(IniPath());
    ini.WriteIni("YOUTUBEAPI", "Host", "http://" + other.HostPort());
    ini.WriteIni("YOUTUBEAPI", "Key", "demo");
    ini.WriteIni("DAILYMOTION", "Host", "http://" + other.HostPort());
    const std::string reason =
        "Bu adresi başka bir kullanıcının programı dinliyor, bağlanılmadı: " + other.HostPort();
    for (const char* source : {"Youtube", "Google", "Milliyet", "YoutubeLive", "Dailymotion"}) {
        SCOPED_TRACE(source);
        out_.str("");
        err_.str("");
        EXPECT_EQ(Run({"--source", source, "kedi"}), 1);
        EXPECT_EQ(out_.str(), "");
        EXPECT_NE(err_.str().find("error: " + reason + "\n"), std::string::npos) << err_.str();
    }
    // The name "localhost" resolves to the same listener.
    UseHost("localhost:" + std::to_string(other.Port()));
    EXPECT_EQ(Run({"--source", "Google", "kedi"}), 1);
    EXPECT_NE(err_.str().find("bağlanılmadı: "), std::string::npos) << err_.str();
    EXPECT_EQ(test::Occurrences(other.Log(), "GET "), 0) << other.Log();
}

}  // namespace
}  // namespace pelorin::cli
