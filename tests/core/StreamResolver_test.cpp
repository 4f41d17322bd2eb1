// Resolving a video's streams: Debian's yt-dlp (scripts/deps.sh installs it)
// against the demo server's stream pages, and stand-in tools for the ways a
// run can end otherwise.
#include "library/StreamResolver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using Kind = ResolveError::Kind;
using test::DemoServer;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

constexpr char kVideo[] = "0B4KaEEhRh2";  // in the demo catalogue

// The outcomes a resolver reports, waited for with a deadline.
class Outcomes {
  public:
    // The callback keeps a pointer to this object and runs on another thread, so an Outcomes must
    // outlive the runs that report to it. The tests declare it before the resolver, which is
    // therefore destroyed first.
    StreamResolver::Done Sink() {
        return [this](ResolveOutcome outcome) {
            // Both lists grow under one lock, so once First() has seen an outcome, Thread() finds
            // the id that belongs to it.
            std::lock_guard lock(mutex_);
            outcomes_.push_back(std::move(outcome));
            threads_.push_back(std::this_thread::get_id());
            changed_.notify_all();
        };
    }
    // The first outcome; fails the test after two minutes, the limit of a
    // machine under load.
    ResolveOutcome First() {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, so an outcome that came before this call
        // is not missed, and a wake-up without an outcome goes on waiting.
        const bool came =
            changed_.wait_for(lock, std::chrono::minutes(2), [&] { return !outcomes_.empty(); });
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded and the caller goes on with an empty outcome, so it has to check `media` before
        // reading it.
        if (!came) {
            ADD_FAILURE() << "no outcome came";
            return {};
        }
        return outcomes_.front();
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return outcomes_.size();
    }
    // Before any outcome this is the default id, which belongs to no thread and so equals no
    // running thread's id.
    std::thread::id Thread() {
        std::lock_guard lock(mutex_);
        return threads_.empty() ? std::thread::id() : threads_.front();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ResolveOutcome> outcomes_;
    std::vector<std::thread::id> threads_;
};

// Runs one request to its end and hands back the first outcome. It also checks that the report
// comes from a thread other than the caller's, which covers the requests refused before a tool
// starts as well.
ResolveOutcome ResolveWith(const StreamRequest& request) {
    Outcomes outcomes;
    StreamResolver resolver;
    resolver.Start(request, outcomes.Sink());
    ResolveOutcome outcome = outcomes.First();
    EXPECT_NE(outcomes.Thread(), std::this_thread::get_id());
    return outcome;
}

StreamRequest RealRequest(const std::string& watch, int quality = 1080) {
    StreamRequest request;
    request.environment = CurrentEnvironment();
    // getenv gives null for an unset variable, and a string must not be made from null.
    const char* path = std::getenv("PATH");
    request.tool = FindProgram("yt-dlp", path ? path : "");
    request.watch = watch;
    request.quality = quality;
    return request;
}

// A stand-in tool: a shell script.
fs::path Script(const TempFolder& folder, const std::string& body) {
    // The name is fixed, so a second script in the same folder replaces the first. A test that
    // needs two scripts at once needs two folders.
    const fs::path tool = folder / "tool";
    WriteFileBytes(tool, "#!/bin/sh\n" + body);
    // A file written through a stream is not executable, and the resolver has to run this one.
    fs::permissions(tool, fs::perms(0755));
    return tool;
}

StreamRequest ScriptRequest(const fs::path& tool) {
    StreamRequest request;
    request.tool = tool.string();
    request.watch = "http://127.0.0.1:1/watch?v=x";
    request.environment = {"PATH=/usr/bin:/bin"};
    return request;
}

// A killed process may take a moment to disappear, so this looks every 20 ms for up to ten
// seconds. ReadFileBytes gives an empty text for a file it cannot open, which here means that the
// process has left /proc.
bool Gone(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A zombie has no "State: S" any more: it counts as gone.
        const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
        if (status.empty() || status.find("State:\tZ") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The processes whose parent is this one.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the folders named by a number are processes; /proc holds other entries too.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFileBytes(entry.path() / "stat");
        // The line reads "pid (name) state parent ...", and the name may itself hold spaces and
        // brackets, so the last bracket is the one that ends it. In "42 (a) b) S 7" that is
        // position 8, and the fields start two further on, at "S".
        const auto close = stat.rfind(')');
        // A process can end between the listing and this read; its text is then empty and it is
        // passed over.
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        // A child that has ended but is not yet waited for still has a stat file. It is left out,
        // so the list holds running children only.
        if (parent == ::getpid() && state != "Z") children.push_back(std::stoi(name));
    }
    return children;
}

class RealToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so a machine without the
        // tool gets this one message instead of a row of odd outcomes.
        ASSERT_FALSE(RealRequest("").tool.empty()) << "yt-dlp missing: run scripts/deps.sh";
    }
    DemoServer server_;
};

TEST_F(RealToolTest, EachQualityGivesTheHighestVideoStreamWithinItAndTheSoundApart) {
    // The quality is an upper limit, not an exact wish. 480 falls between the streams of 360 and
    // 720 and gets 360; 2160 is above them all and gets 1080.
    struct Case {
        int quality;
        const char* height;
    } cases[] = {{360, "360"}, {480, "360"}, {720, "720"}, {1080, "1080"}, {2160, "1080"}};
    const std::string audio = server_.Url(std::string("/stream/") + kVideo + "/audio/index.m3u8");
    for (const Case& c : cases) {
        const auto outcome = ResolveWith(
            RealRequest(server_.Url(std::string("/stream/watch?v=") + kVideo), c.quality));
        ASSERT_TRUE(outcome.media) << c.quality;
        const ResolvedMedia& media = *outcome.media;
        // Both are optional and are read through below, so a missing one has to end the test here.
        ASSERT_TRUE(media.video && media.audio) << c.quality;
        EXPECT_EQ(media.video->url,
                  server_.Url(std::string("/stream/") + kVideo + "/v" + c.height + "/index.m3u8"));
        EXPECT_EQ(media.audio->url, audio);
        EXPECT_TRUE(media.title.starts_with("Komik kediler derlemesi 2008")) << media.title;
    }
}

TEST_F(RealToolTest, BothPageShapesGiveSubtitlesInTwoLanguagesAndTheHeadersToSend) {
    for (const std::string& path :
         {std::string("/stream/watch?v=") + kVideo, std::string("/stream/video/") + kVideo}) {
        const auto outcome = ResolveWith(RealRequest(server_.Url(path)));
        ASSERT_TRUE(outcome.media) << path;
        const std::string folder = server_.Url(std::string("/stream/") + kVideo + "/subs/");
        // The comparison covers the order too: "en" has to come before "tr" for both page shapes.
        EXPECT_EQ(outcome.media->subtitles,
                  (std::vector<std::pair<std::string, std::string>>{{"en", folder + "en.vtt"},
                                                                    {"tr", folder + "tr.vtt"}}));
        const HttpHeaders& headers = outcome.media->video->headers;
        EXPECT_TRUE(std::is_sorted(headers.begin(), headers.end()));
        // The Referer is the address of the watch page itself, so the expected value changes with
        // the page shape.
        EXPECT_NE(std::find(headers.begin(), headers.end(),
                            std::pair<std::string, std::string>("Referer", server_.Url(path))),
                  headers.end());
    }
}

TEST_F(RealToolTest, SoundOnlyGivesTheSoundStreamAlone) {
    auto request = RealRequest(server_.Url(std::string("/stream/video/") + kVideo));
    // The quality stays at its default of 1080, yet no video stream may come back.
    request.soundOnly = true;
    const auto outcome = ResolveWith(request);
    ASSERT_TRUE(outcome.media);
    EXPECT_FALSE(outcome.media->video);
    ASSERT_TRUE(outcome.media->audio);
    EXPECT_EQ(outcome.media->audio->url,
              server_.Url(std::string("/stream/") + kVideo + "/audio/index.m3u8"));
}

TEST_F(RealToolTest, APageWithNoVideoIsTheToolsErrorLine) {
    const auto outcome = ResolveWith(RealRequest(server_.Url("/stream/watch?v=nosuchvideo")));
    ASSERT_FALSE(outcome.media);
    EXPECT_TRUE(outcome.error.kind == Kind::kToolFailed || outcome.error.kind == Kind::kToolTooOld);
    EXPECT_TRUE(outcome.error.toolLine.starts_with("ERROR:")) << outcome.error.toolLine;
}

TEST_F(RealToolTest, CancelWhileTheToolWorksEndsItAndReportsNothing) {
    const std::vector<pid_t> before = Children();  // the demo server
    Outcomes outcomes;
    StreamResolver resolver;
    resolver.Start(RealRequest(server_.Url(std::string("/stream/watch?v=") + kVideo)),
                   outcomes.Sink());
    // The resolver is not asked for the tool's process id. The tool is recognised as a child that
    // was not there before Start, which is why the list of earlier children is taken first.
    std::vector<pid_t> tool;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tool.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const pid_t child : Children()) {
            if (std::find(before.begin(), before.end(), child) == before.end())
                tool.push_back(child);
        }
        if (tool.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An empty list means that the tool was not seen within 30 seconds, and more than one new
    // child would leave it open which of them to watch.
    ASSERT_EQ(tool.size(), 1u);
    const auto started = std::chrono::steady_clock::now();
    resolver.Cancel();
    // Cancel has to end the tool and not wait for it to finish its work, so the call itself is
    // timed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(Gone(tool[0]));
    EXPECT_EQ(outcomes.Count(), 0u);
}

TEST(StreamResolverTest, CancelWhileResolvingEndsTheToolsWholeGroupAndReportsNothing) {
    TempFolder folder;
    const fs::path pids = folder / "pids";
    // The script starts a second process and writes both ids, the sleep's first and then its own.
    // It writes to a .tmp file and renames it, so that the test, which waits for the file to
    // exist, cannot read it half written.
    const auto tool = Script(folder, "sleep 60 &\necho $! $$ > " + pids.string() + ".tmp\nmv " +
                                         pids.string() + ".tmp " + pids.string() + "\nwait\n");
    Outcomes outcomes;
    StreamResolver resolver;
    resolver.Start(ScriptRequest(tool), outcomes.Sink());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(pids) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(pids));
    EXPECT_TRUE(resolver.Running());
    const auto started = std::chrono::steady_clock::now();
    resolver.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(resolver.Running());
    int child = 0, shell = 0;
    std::istringstream(ReadFileBytes(pids)) >> child >> shell;
    // The sleep is the shell's child, not this program's. Ending the shell alone would leave it
    // running for the rest of its 60 seconds.
    EXPECT_TRUE(Gone(child));
    EXPECT_TRUE(Gone(shell));
    EXPECT_EQ(outcomes.Count(), 0u);
}

TEST(StreamResolverTest, EndsWithoutAnAnswerAreSaidForWhatTheyAre) {
    TempFolder folder;
    // A failed run is judged by the tool's age. The "old" script answers --version with 2023.03.04
    // and is reported as too old, with that version. The "recent" one answers with today's date
    // and stays a plain failure. The "failing" one gives no version at all and is a plain failure
    // too.
    struct Case {
        const char* name;
        std::string script;  // empty: no tool at all
        Kind kind;
        // The expected line is the tool's error output without its colour codes: "\033[0;31m" and
        // "\033[0m" are gone, and what the tool printed to its normal output is not in it. The
        // version is filled in only for a tool that is too old.
        std::string line, version;
    } cases[] = {
        {"missing", "", Kind::kToolMissing, "", ""},
        {"failing",
         "echo '[generic] x: Downloading webpage'\n"
         "printf 'ERROR: \\033[0;31mUnable to download\\033[0m: boom\\n' >&2\nexit 1\n",
         Kind::kToolFailed, "ERROR: Unable to download: boom", ""},
        {"old",
         "[ \"$1\" = --version ] && { echo 2023.03.04; exit 0; }\n"
         "echo 'ERROR: [youtube] x: Sign in' >&2\nexit 1\n",
         Kind::kToolTooOld, "ERROR: [youtube] x: Sign in", "2023.03.04"},
        {"recent",
         "[ \"$1\" = --version ] && { date +%Y.%m.%d; exit 0; }\n"
         "echo 'ERROR: gone' >&2\nexit 1\n",
         Kind::kToolFailed, "ERROR: gone", ""},
        {"not json", "echo '<html>'\n", Kind::kBadAnswer, "", ""},
        {"too long", "head -c 17000000 /dev/zero\n", Kind::kBadAnswer, "", ""},
        {"nothing", "echo '{\"title\": \"t\", \"url\": \"ftp://h/v\"}'\n", Kind::kNothingPlayable,
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path that does not exist stands for the missing tool. The other cases write their
        // script over the one before, which has ended by then.
        StreamRequest request =
            ScriptRequest(c.script.empty() ? folder / "no-such-tool" : Script(folder, c.script));
        const auto outcome = ResolveWith(request);
        ASSERT_FALSE(outcome.media);
        EXPECT_EQ(outcome.error.kind, c.kind);
        EXPECT_EQ(outcome.error.toolLine, c.line);
        EXPECT_EQ(outcome.error.version, c.version);
    }
    // An empty tool name, which a failed search for the program leaves, has to end like a path
    // that does not exist.
    StreamRequest unnamed = ScriptRequest("");
    EXPECT_EQ(ResolveWith(unnamed).error.kind, Kind::kToolMissing);
}

TEST(StreamResolverTest, AnAddressThatIsNotHttpStartsNoTool) {
    TempFolder folder;
    const fs::path mark = folder / "ran";
    // The script would leave a file behind, so the file's absence at the end shows that none of
    // the addresses got as far as running it.
    StreamRequest request = ScriptRequest(Script(folder, "touch " + mark.string() + "\n"));
    // The last one looks like an option: on the tool's command line it could be taken for one and
    // not for an address.
    for (const char* watch : {"ftp://h/v", "file:///etc/passwd", "javascript:x", "--exec=x"}) {
        request.watch = watch;
        EXPECT_EQ(ResolveWith(request).error.kind, Kind::kBadAddress) << watch;
    }
    EXPECT_FALSE(fs::exists(mark));
}

TEST(StreamResolverTest, TheToolGetsTheRequestsEnvironmentAndNothingOnItsInput) {
    TempFolder folder;
    // `read` succeeds only if a line arrives, so with an empty input the script goes on to print
    // its answer. The error lines mark its stages: if the test fails, the last one tells how far
    // the script came.
    const auto tool = Script(folder,
                             "echo 'ERROR: started' >&2\n"
                             "read line && { echo 'ERROR: read a line' >&2; exit 9; }\n"
                             "echo 'ERROR: printing' >&2\n"
                             "printf '{\"url\": \"http://h/v\", \"title\": \"%s %s\"}' \"$MARK\" "
                             "\"$HOME\"\n");
    StreamRequest request = ScriptRequest(tool);
    request.environment.push_back("MARK=given");
    const auto outcome = ResolveWith(request);
    ASSERT_TRUE(outcome.media) << static_cast<int>(outcome.error.kind) << " "
                               << outcome.error.toolLine;
    // The title is "MARK HOME" as the tool saw them. The space at the end is followed by an empty
    // HOME: this program's own variables must not reach the tool.
    EXPECT_EQ(outcome.media->title, "given ");
}

TEST(StreamResolverTest, StartingAgainCancelsTheRunBefore) {
    TempFolder folder;
    // exec puts the sleep in the shell's place, so the run to be cancelled is a single process.
    const auto slow = Script(folder, "exec sleep 60\n");
    TempFolder other;
    const auto quick = Script(other, "echo '{\"url\": \"http://h/quick\"}'\n");
    Outcomes outcomes;
    StreamResolver resolver;
    resolver.Start(ScriptRequest(slow), outcomes.Sink());
    // Both runs report to the same sink, so an outcome from the cancelled one would show up as a
    // wrong first answer or as a second entry in the count.
    resolver.Start(ScriptRequest(quick), outcomes.Sink());
    const auto outcome = outcomes.First();
    ASSERT_TRUE(outcome.media);
    EXPECT_EQ(outcome.media->video->url, "http://h/quick");
    EXPECT_EQ(outcomes.Count(), 1u);
}

}  // namespace
}  // namespace pelorin
