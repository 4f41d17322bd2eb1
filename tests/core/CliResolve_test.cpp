// pelorin-cli resolve: the lines it prints for the demo server's stream
// pages with Debian's yt-dlp, and its errors.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "app/cli/ResolveCommand.h"
#include "settings/IniFile.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin::cli {
namespace {

using test::DemoServer;
using test::TempFolder;
using test::WriteFileBytes;

// The video id that the demo server's stream, watch and file addresses are built with.
constexpr char kVideo[] = "0B4KaEEhRh2";

struct Answer {
    int status;
    std::string out, err;
};

// Each test has its own demo server and settings file. The constructor's body runs when all
// members exist, so it can already use the server's address and ini_.
class CliResolveTest : public ::testing::Test {
  protected:
    CliResolveTest() {
        const IniFile ini(ini_);
        // The video id is appended directly, so the address has to end where the id begins.
        ini.WriteIni("YOUTUBEAPI", "Watch", server_.Url("/stream/watch?v="));
        ini.WriteIni("DAILYMOTION", "Watch", server_.Url("/stream/video/"));
        // The expected errors below are the English texts.
        ini.WriteIni("LANG", "LANGUAGE", "ENG");
    }

    // Adds the fixture's settings file to the arguments. The default path given to RunResolve is
    // another one, which shows in its name that --ini is to win over it.
    Answer Resolve(std::vector<std::string> args) {
        args.insert(args.end(), {"--ini", ini_.string()});
        std::ostringstream out, err;
        const int status =
            RunResolve(args, out, err, folder_ / "unused.Ini", CurrentEnvironment(), interrupt_);
        return {status, out.str(), err.str()};
    }

    // The expected addresses are built at run time, since they contain the address of this test's
    // server.
    std::string Stream(const std::string& tail) const {
        return server_.Url(std::string("/stream/") + kVideo + "/" + tail);
    }

    DemoServer server_;
    TempFolder folder_;
    // Atomic because a test sets it from a second thread while RunResolve is running.
    std::atomic<bool> interrupt_{false};
    // Made from folder_, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    std::filesystem::path ini_ = folder_ / "p.Ini";
};

// The header lines vary with the tool's own choice of user agent: their
// names and order are what is compared.
std::string WithoutHeaderValues(const std::string& out) {
    return std::regex_replace(out, std::regex("(\nheader\t[A-Za-z-]+): [^\n]*"), "$1");
}

TEST_F(CliResolveTest, PrintsTitleStreamsSubtitlesAndHeadersInOrder) {
    const Answer run = Resolve({"--source", "YoutubeLive", "--quality", "720", kVideo});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(WithoutHeaderValues(run.out),
              "title\tKomik kediler derlemesi 2008 (1)\n"
              "video\t" +
                  Stream("v720/index.m3u8") +
                  "\n"
                  "audio\t" +
                  Stream("audio/index.m3u8") +
                  "\n"
                  "subtitle\ten\t" +
                  Stream("subs/en.vtt") +
                  "\n"
                  "subtitle\ttr\t" +
                  Stream("subs/tr.vtt") +
                  "\n"
                  "header\tAccept\nheader\tAccept-Language\nheader\tReferer\n"
                  "header\tSec-Fetch-Mode\nheader\tUser-Agent\n");
    // The one value that is fixed, compared in the full output: the watch page made from the
    // setting and the id.
    EXPECT_NE(run.out.find("header\tReferer: " + server_.Url("/stream/watch?v=") + kVideo + "\n"),
              std::string::npos);
}

TEST_F(CliResolveTest, SoundOnlyHasNoVideoLineAndTheSoundsHeaders) {
    const Answer run = Resolve(
        {"--quality", "audio", "--url", server_.Url(std::string("/stream/video/") + kVideo)});
    EXPECT_EQ(run.status, 0) << run.err;
    // The line end in front ties the match to the start of a line. It works because the title line
    // comes first.
    EXPECT_EQ(run.out.find("\nvideo\t"), std::string::npos);
    EXPECT_NE(run.out.find("\naudio\t" + Stream("audio/index.m3u8") + "\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nheader\tReferer: "), std::string::npos);
}

TEST_F(CliResolveTest, AFileWithPictureAndSoundIsOneVideoLine) {
    // Today's single-file page: the FLV carries both.
    const Answer run = Resolve({"--url", server_.Url(std::string("/watch?v=") + kVideo)});
    EXPECT_EQ(run.status, 0) << run.err;
    // The text stops after ".flv", so the address may go on after it.
    EXPECT_NE(run.out.find("\nvideo\t" + server_.Url(std::string("/file/") + kVideo + ".flv")),
              std::string::npos);
    EXPECT_EQ(run.out.find("\naudio\t"), std::string::npos);
}

TEST_F(CliResolveTest, ErrorsGoToStandardErrorWithStatusOne) {
    const std::string failing = (folder_ / "failing").string();
    WriteFileBytes(failing, "#!/bin/sh\necho 'ERROR: Unsupported URL: x' >&2\nexit 1\n");
    // The script is started as a program, so it needs the right to be executed.
    std::filesystem::permissions(failing, std::filesystem::perms(0755));
    // The first three cases know their message. The last is a page of the server without a video,
    // where only the prefix is compared, as the rest may be the tool's own words.
    struct Case {
        const char* tool;
        std::string url, error;
    } cases[] = {
        {"/nonexistent/yt-dlp", server_.Url("/stream/video/x"),
         "error: The download tool /nonexistent/yt-dlp was not found."},
        {failing.c_str(), server_.Url("/stream/video/x"),
         "error: The download tool failed: ERROR: Unsupported URL: x\n"},
        {"yt-dlp", "ftp://127.0.0.1/x", "error: This address cannot be played"},
        {"yt-dlp", server_.Url("/Pelorin/Help.asp"), "error: "},
    };
    for (const Case& c : cases) {
        // Written for every case, so that none runs with the tool of the one before.
        IniFile(ini_).WriteIni("DOWNLOAD", "Tool", c.tool);
        const Answer run = Resolve({"--url", c.url});
        EXPECT_EQ(run.status, 1) << c.url;
        EXPECT_EQ(run.out, "") << c.url;
        EXPECT_TRUE(run.err.starts_with(c.error)) << run.err;
    }
}

TEST_F(CliResolveTest, AnInterruptEndsTheToolAndTheRun) {
    const std::string slow = (folder_ / "slow").string();
    const std::string pid = (folder_ / "pid").string();
    // exec replaces the shell by sleep under the same process id, so the file names the very
    // process that has to be gone afterwards.
    WriteFileBytes(slow, "#!/bin/sh\necho $$ > " + pid + "\nexec sleep 60\n");
    std::filesystem::permissions(slow, std::filesystem::perms(0755));
    IniFile(ini_).WriteIni("DOWNLOAD", "Tool", slow);
    // Resolve blocks this thread, so another one interrupts it. Waiting for the pid file makes
    // sure that the tool is already running by then.
    std::thread interrupter([&] {
        while (!std::filesystem::exists(pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        interrupt_ = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const Answer run = Resolve({"--url", server_.Url("/stream/video/x")});
    interrupter.join();
    // The tool would sleep for 60 seconds: less than 10 shows that it was ended and not waited
    // for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: interrupted\n");
    const std::string tool = test::ReadFileBytes(pid);
    // A process that has ended has either no entry in /proc or, while nobody has collected its
    // status, an empty cmdline. Both count as ended. The pid is cut at the line end that echo
    // wrote.
    EXPECT_FALSE(
        std::filesystem::exists("/proc/" + tool.substr(0, tool.find('\n')) + "/cmdline") &&
        !test::ReadFileBytes("/proc/" + tool.substr(0, tool.find('\n')) + "/cmdline").empty());
}

TEST_F(CliResolveTest, BadArgumentsAreAUsageError) {
    // An id needs a source with a watch page, and --url stands instead of both, not beside them.
    // The others have a missing or surplus argument, a quality that is not offered or an unknown
    // option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {kVideo},
             {"--source", "Youtube", kVideo},  // no watch page of its own
             {"--source", "YoutubeLive"},
             {"--source", "YoutubeLive", kVideo, "extra"},
             {"--source", "YoutubeLive", "--url", "http://h/", kVideo},
             {"--url", "http://h/", kVideo},
             {"--quality", "900", "--url", "http://h/"},
             {"--quality"},
             {"--verbose", "--url", "http://h/"}}) {
        const Answer run = Resolve(args);
        EXPECT_EQ(run.status, 2) << args.front();
        EXPECT_TRUE(run.err.starts_with("usage: ")) << args.front();
    }
}

}  // namespace
}  // namespace pelorin::cli
