// The download tool run for real: Debian's yt-dlp (scripts/deps.sh installs
// it) against the demo server's watch pages.
#include "library/ToolDownload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "library/ProcessSpawn.h"
#include "library/SafeVideoFileName.h"
#include "settings/Codec.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::DemoServer;
using test::EntriesIn;
using test::HttpGetBytes;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// An empty answer means that the tool is not installed; the fixture's SetUp turns it into a
// failure.
std::string RealTool() {
    const char* path = std::getenv("PATH");
    return FindProgram("yt-dlp", path ? path : "");
}

// Polls the runs whenever their descriptors say so until `done` holds; false
// when every run has ended first, or after two minutes, the limit of a
// machine under load.
bool PollUntil(const std::vector<ToolDownload*>& runs, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        // Built anew in each round, because runs end at different times and an ended one must no
        // longer be waited for.
        std::vector<pollfd> fds;
        for (const ToolDownload* run : runs) {
            if (run->Outcome() == ToolOutcome::kRunning) fds.push_back({run->Fd(), POLLIN, 0});
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // With no run left and `done` still false, nothing more can change. Polling an empty list
        // would only sleep until the deadline.
        if (fds.empty() || left.count() <= 0) return false;
        ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        // Each run is polled, whichever descriptor woke the loop, so Poll() has to cope with
        // having no news and with a run that has ended.
        for (ToolDownload* run : runs) run->Poll();
    }
    return true;
}

// Only says that the runs are over, not how they ended. A run refused at its start counts as
// ended, and this then returns true without waiting.
bool AllEnded(const std::vector<ToolDownload*>& runs) {
    return PollUntil(runs, [&] {
        return std::none_of(runs.begin(), runs.end(), [](const ToolDownload* run) {
            return run->Outcome() == ToolOutcome::kRunning;
        });
    });
}

class ToolDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(tool_.empty()) << "yt-dlp missing: run scripts/deps.sh"; }

    const std::string tool_ = RealTool();
    DemoServer server_;
    TempFolder folder_;
};

TEST_F(ToolDownloadTest, EitherWatchPageGivesTheDemoFileByteForByte) {
    // The first title holds slashes and "..", which must become part of one file name inside the
    // folder and not a path that leads out of it. The number of entries at the end would show a
    // folder made by mistake.
    const struct {
        const char *page, *file, *title;
    } cases[] = {
        {"/watch?v=uR2gFqJ0Dpd", "/file/uR2gFqJ0Dpd.flv", "Kedi oyuncağı/../-yapımı"},
        {"/video/0B4KaEEhRh2", "/file/0B4KaEEhRh2.flv", "Komik kediler"},
    };
    // The targets with the demo files' own extension; an older file at the
    // second target is replaced.
    const auto targetOf = [&](const char* title) {
        return VideoFilePath(folder_.Path(), codec::T(title)).replace_extension(".flv");
    };
    // The second run has to put its video in place of this file, so it adds no entry to the
    // folder.
    WriteFileBytes(folder_ / "Komik kediler.flv", "old");
    // Both at once: the runs are driven by one loop, as the window would.
    std::vector<std::unique_ptr<ToolDownload>> runs;
    // Plain pointers for the polling loop; `runs` keeps the ownership. They stay good while that
    // vector grows, because each run is allocated on its own.
    std::vector<ToolDownload*> driven;
    for (const auto& c : cases) {
        const fs::path target = targetOf(c.title);
        runs.push_back(std::make_unique<ToolDownload>(
            ToolRequest{tool_, server_.Url(c.page), target, CurrentEnvironment()}));
        driven.push_back(runs.back().get());
    }
    ASSERT_TRUE(AllEnded(driven));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i];
        const ToolDownload& run = *runs[i];
        EXPECT_EQ(run.Outcome(), ToolOutcome::kSaved) << c.page << ": " << run.ErrorLine();
        // The demo file fetched directly, without the tool, as the measure for what was saved. An
        // empty answer would match an empty download, so it is ruled out first.
        const std::string want = HttpGetBytes(server_.Url(c.file));
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(ReadFileBytes(targetOf(c.title)), want) << c.page;
        // The targets already end in .flv like the demo files, so the chosen names can stand.
        EXPECT_FALSE(run.Renamed()) << c.page;
        EXPECT_EQ(run.Saved(), targetOf(c.title)) << c.page;
        ASSERT_TRUE(run.Progress()) << c.page;
        EXPECT_EQ(run.Progress()->percent, 100.0) << c.page;
    }
    EXPECT_EQ(EntriesIn(folder_.Path()), 2) << "no temporary folder is left";
}

TEST_F(ToolDownloadTest, CancelEndsTheToolsGroupAndLeavesTheTargetAsItWas) {
    const fs::path target = folder_ / "kept.mp4";
    WriteFileBytes(target, "the old video");
    ToolDownload run(
        {tool_, server_.Url("/watch?v=uR2gFqJ0Dpd&slow=1000"), target, CurrentEnvironment()});
    // Progress shows that the download is under way, so the cancel below meets a working tool and
    // not one that is still starting.
    ASSERT_TRUE(PollUntil({&run}, [&] { return run.Progress().has_value(); }))
        << "no progress: " << run.ErrorLine();
    // The percentage may be unknown even when there is progress; it then counts as 0.
    EXPECT_LT(run.Progress()->percent.value_or(0), 100.0);
    const pid_t group = run.ProcessGroup();
    // With a group of 0 the kill below would ask about the test's own process group.
    ASSERT_GT(group, 0);

    run.Cancel();
    EXPECT_EQ(run.Outcome(), ToolOutcome::kCancelled);
    // Signal 0 sends nothing and only asks whether the group exists. ESRCH means that no process
    // is left in it, not even an ended one that nobody has waited for, so Cancel has to collect
    // the tool as well as end it.
    EXPECT_EQ(::kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "the tool's process group is gone";
    EXPECT_EQ(ReadFileBytes(target), "the old video");
    EXPECT_EQ(EntriesIn(folder_.Path()), 1) << "the temporary folder is gone";
    // A timeout of 0 returns at once, and the result counts the descriptors with something to
    // report. A loop that still lists an ended run would spin if its descriptor stayed readable.
    pollfd p{run.Fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "an ended run's descriptor stays quiet";
}

TEST_F(ToolDownloadTest, AFailingAddressGivesTheToolsErrorLine) {
    ToolDownload run(
        {tool_, server_.Url("/watch?v=unknown0000"), folder_ / "none.mp4", CurrentEnvironment()});
    ASSERT_TRUE(AllEnded({&run}));
    EXPECT_EQ(run.Outcome(), ToolOutcome::kToolFailed);
    EXPECT_TRUE(run.ErrorLine().starts_with("ERROR: ")) << run.ErrorLine();
    // The server's status has to survive in the line, as it tells the user why the download
    // failed.
    EXPECT_NE(run.ErrorLine().find("404"), std::string::npos) << run.ErrorLine();
    // Nothing was saved, and the run's own temporary folder has to be gone as well.
    EXPECT_EQ(EntriesIn(folder_.Path()), 0);
}

// A stand-in tool that reports, as its error line, what it was given: its
// input, whether a descriptor the program holds without close-on-exec
// reached it, its environment and its working folder.
TEST(ToolDownloadChildTest, GetsNullInputNoOtherDescriptorItsEnvironmentAndAFolderOfItsOwn) {
    TempFolder folder;
    const int held = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
    // 0 to 2 are the standard streams, which the tool has in any case; a lower number here would
    // make the check for a leak meaningless.
    ASSERT_GE(held, 3);
    const fs::path tool = folder / "tool";
    // The number of the held descriptor is written into the script, which looks for it among its
    // own under /proc. The exit status of 3 makes the run a failure, so that the printed line
    // comes back through ErrorLine().
    WriteFileBytes(tool,
                   "#!/bin/sh\n"
                   "leak=no; [ -e /proc/$$/fd/" +
                       std::to_string(held) +
                       " ] && leak=yes\n"
                       "echo \"ERROR: in=$(readlink /proc/$$/fd/0) leak=$leak env=$MARK,$HOME "
                       "at=$(pwd)\"\n"
                       "exit 3\n");
    fs::permissions(tool, fs::perms(0755));
    // The request's environment, not this process's (which has a HOME).
    ToolDownload run({tool.string(),
                      "http://127.0.0.1:1/watch?v=x",
                      folder / "v.mp4",
                      {"PATH=/usr/bin:/bin", "MARK=given"}});
    ASSERT_TRUE(AllEnded({&run}));
    ::close(held);
    EXPECT_EQ(run.Outcome(), ToolOutcome::kToolFailed);
    // HOME is not in the request, so nothing stands between the comma and the space. The working
    // folder's name goes on after the last dash with a part that differs from run to run, hence
    // the comparison of the start only.
    const std::string want = "ERROR: in=/dev/null leak=no env=given, at=" + folder.Path().string() +
                             "/.pelorin-download-";
    EXPECT_TRUE(run.ErrorLine().starts_with(want)) << run.ErrorLine();
    EXPECT_EQ(EntriesIn(folder.Path()), 1) << "only the stand-in tool is left";
}

// The file takes the extension of the container the tool got: the chosen
// name's when it is that, else the name with it, never over another file.
TEST(ToolDownloadEndTest, TheFileTakesItsContainersExtension) {
    // The name is the chosen one with the container's extension, and a number if that name is
    // taken: with "a.flv" and "a (2).flv" there, the video becomes "a (3).flv". Only a file at the
    // chosen target itself may be replaced. If the video ends up under another extension, an older
    // "a.mp4" stays as it was. A tool file without an extension keeps the chosen name.
    const struct {
        const char* name;
        const char* toolFile;  // what the stand-in tool leaves
        const char* target;
        std::vector<const char*> there;  // files already in the folder
        const char* savedAs;
    } cases[] = {
        {"the chosen extension", "video.mp4", "a.mp4", {}, "a.mp4"},
        {"letter case aside", "video.MP4", "a.mp4", {}, "a.mp4"},
        {"another container", "video.flv", "a.mp4", {}, "a.flv"},
        {"a file of that name there", "video.flv", "a.mp4", {"a.flv", "a (2).flv"}, "a (3).flv"},
        {"the chosen file replaced only", "video.flv", "a.mp4", {"a.mp4"}, "a.flv"},
        {"no extension", "video", "a.mp4", {}, "a.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path tool = folder / "tool";
        // The script writes to a relative path and so into its working folder, the run's temporary
        // one. The run has to find the file there by itself, as the script never prints its name.
        WriteFileBytes(tool, std::string("#!/bin/sh\nprintf new > '") + c.toolFile + "'\n");
        fs::permissions(tool, fs::perms(0755));
        for (const char* name : c.there) WriteFileBytes(folder / name, "old");
        ToolDownload run({tool.string(), "http://127.0.0.1:1/watch?v=x", folder / c.target,
                          CurrentEnvironment()});
        ASSERT_TRUE(AllEnded({&run}));
        ASSERT_EQ(run.Outcome(), ToolOutcome::kSaved);
        EXPECT_EQ(run.SavedAs(), folder / c.savedAs);
        // Renamed() has to be true exactly when the saved name differs from the chosen one, so
        // "video.MP4" saved as "a.mp4" is no renaming.
        EXPECT_EQ(run.Renamed(), std::string(c.savedAs) != c.target);
        EXPECT_EQ(ReadFileBytes(folder / c.savedAs), "new");
        for (const char* name : c.there) {
            if (std::string(name) != c.savedAs) {
                EXPECT_EQ(ReadFileBytes(folder / name), "old");
            }
        }
        std::set<std::string> names{"tool", c.savedAs};  // no temporary folder is left
        names.insert(c.there.begin(), c.there.end());
        // The set counts a name once even if it was there before and was saved again, so the
        // expected number holds for a replaced file too.
        EXPECT_EQ(EntriesIn(folder.Path()), static_cast<int>(names.size()));
    }
}

TEST(ToolDownloadEndTest, EveryOtherEndLeavesNothingBehind) {
    TempFolder folder;
    const fs::path readOnly = folder / "read-only.mp4";
    WriteFileBytes(readOnly, "kept");
    // The folder stays writable, so a rename could still replace this file. The run has to respect
    // the file's own permissions and refuse.
    fs::permissions(readOnly, fs::perms(0444));
    const std::string address = "http://127.0.0.1:1/watch?v=x";
    const Environment env = CurrentEnvironment();
    // Each case ends in another way or for another reason. /bin/true exits with success but leaves
    // no file, so the last case shows that a good exit status alone does not count as a saved
    // video.
    const struct {
        ToolRequest request;
        ToolOutcome outcome;
    } cases[] = {
        {{"/no/such/yt-dlp", address, folder / "a.mp4", env}, ToolOutcome::kNotStarted},
        {{"/bin/true", "file:///etc/passwd", folder / "a.mp4", env}, ToolOutcome::kBadAddress},
        {{"/bin/true", address, folder / "missing" / "a.mp4", env}, ToolOutcome::kCannotWrite},
        {{"/bin/true", address, readOnly, env}, ToolOutcome::kCannotWrite},
        {{"/bin/true", address, folder / "a.mp4", env}, ToolOutcome::kNoFile},
    };
    for (const auto& c : cases) {
        ToolDownload run(c.request);
        ASSERT_TRUE(AllEnded({&run}));
        EXPECT_EQ(run.Outcome(), c.outcome) << c.request.tool << " " << c.request.target;
        // The one entry is the read-only file; a temporary folder or a partial video would raise
        // the count.
        EXPECT_EQ(EntriesIn(folder.Path()), 1) << c.request.target;
    }
    EXPECT_EQ(ReadFileBytes(readOnly), "kept");
}

// A watch page where another user's program listens: the tool is not even
// started (it would connect by itself), and the refusal names the address.
TEST(ToolDownloadLoopbackTest, AnotherUsersWatchPageStartsNoTool) {
    // The reason is empty when a server can be run as another user. Otherwise the test is skipped
    // with that reason, not failed.
    if (const std::string why = test::NoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    DemoServer other({}, test::ServerUser::Nobody);
    TempFolder folder;
    const fs::path ran = folder / "ran";
    const fs::path tool = folder / "tool";
    WriteFileBytes(tool, "#!/bin/sh\ntouch '" + ran.string() + "'\n");
    fs::permissions(tool, fs::perms(0755));
    // The same listener is reached by two spellings of its address, so that the name localhost is
    // held to the same rule. The refusal gives back the spelling that was used.
    for (const std::string& host :
         {other.HostPort(), "localhost:" + std::to_string(other.Port())}) {
        ToolDownload run({tool.string(), "http://" + host + "/watch?v=x", folder / "a.mp4",
                          CurrentEnvironment()});
        ASSERT_TRUE(AllEnded({&run}));
        EXPECT_EQ(run.Outcome(), ToolOutcome::kBadAddress) << host;
        EXPECT_EQ(run.RefusedPeer(), host);
    }
    EXPECT_FALSE(fs::exists(ran));
    // The server's log shows that no page was requested either, by the tool or by this program
    // while it looked at the listener.
    EXPECT_EQ(test::Occurrences(other.Log(), "GET "), 0) << other.Log();
}

}  // namespace
}  // namespace pelorin
