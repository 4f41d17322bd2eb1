// The downloads list driven as the window drives it, with Debian's yt-dlp
// against the demo server's watch pages.
#include "library/DownloadQueue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "library/ProcessSpawn.h"
#include "library/db/DownloadListStore.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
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

// Watches the descriptors the list names and hands their readiness back.
class PollView : public DownloadQueueView {
  public:
    // The two change calls do nothing because the tests ask the queue itself for its state.
    void DownloadsChanged() override {}
    void DownloadChanged(std::int64_t) override {}
    // One descriptor for an id: watching the same id again replaces the earlier one.
    void Watch(std::int64_t id, int fd) override { fds[id] = fd; }
    void Unwatch(std::int64_t id) override { fds.erase(id); }
    // Keeps a copy, so what was reported stays as it was even when the queue later changes or
    // removes the item.
    void DownloadEnded(const DownloadItem& item) override { ended.push_back(item); }

    // Drives `queue` until `done` holds; false when nothing runs any more first, or after
    // two minutes, the limit of a machine under load.
    bool DriveUntil(DownloadQueue& queue, const std::function<bool()>& done) {
        // One deadline for the whole call, not for each wait; output that keeps trickling in
        // cannot extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // Asked before anything is polled, so a condition that already holds gives true even with
        // nothing running.
        while (!done()) {
            // Built anew in each round, since Readable() may have ended a download or started the
            // next one, which changes `fds`. The same index in `ids` names the download of a
            // descriptor.
            std::vector<pollfd> polled;
            std::vector<std::int64_t> ids;
            for (const auto& [id, fd] : fds) {
                polled.push_back({fd, POLLIN, 0});
                ids.push_back(id);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // With no descriptor left nothing could make `done` true, and poll would only sleep
            // until the deadline.
            if (polled.empty() || left.count() <= 0) return false;
            ::poll(polled.data(), polled.size(), static_cast<int>(left.count()));
            // Goes over the copies and not over `fds`: Readable() can lead to Unwatch(), and
            // erasing from the map during a loop over it would break the loop.
            for (std::size_t i = 0; i < polled.size(); ++i) {
                // Any event counts, not only POLLIN: a closed pipe may report just POLLHUP, and
                // the queue must hear of it to notice the tool's end. After a timeout no event is
                // set, and the next round ends at the deadline.
                if (polled[i].revents) queue.Readable(ids[i]);
            }
        }
        return true;
    }

    std::map<std::int64_t, int> fds;
    // In the order of ending and not emptied between waits, so the tests count from their own
    // start.
    std::vector<DownloadItem> ended;
};

// The queues are locals of the tests while the store and the view belong to the fixture. They
// therefore outlive a queue, and a second queue on the same store plays the next start of the
// program.
class DownloadQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        tool_ = FindProgram("yt-dlp", path ? path : "");
        // A fatal failure in SetUp makes gtest skip the test's body, so no test runs without the
        // tool.
        ASSERT_FALSE(tool_.empty()) << "yt-dlp missing: run scripts/deps.sh";
    }

    // The queue gets functions and not values for the tool and the number of parallel downloads.
    // `parallel` is captured by value because the parameter is gone when the queue asks. "tr" is
    // the language that SubtitleChoice::Interface selects below.
    DownloadQueueSetup Setup(int parallel) {
        return {CurrentEnvironment(), [this] { return tool_; }, [parallel] { return parallel; },
                [] { return std::string("tr"); }, [] { return true; }};
    }

    // The target ends in ".mp4" whatever the page offers; the tests rely on the queue giving the
    // saved file its real extension.
    DownloadItem Item(const std::string& page, const std::string& name) {
        DownloadItem item;
        item.title = name;
        item.source = "YoutubeLive";
        item.watch = server_.Url(page);
        item.target = folder_ / (name + ".mp4");
        return item;
    }

    DownloadItem Stored(std::int64_t id) {
        for (const DownloadItem& item : store_.LoadDownloads()) {
            if (item.id == id) return item;
        }
        // A blank item, whose id is 0, stands for "not in the store".
        return {};
    }

    std::string tool_;
    DemoServer server_;
    TempFolder folder_;
    MemoryDownloadStore store_;
    PollView view_;
};

TEST_F(DownloadQueueTest, TwoRunTheThirdWaitsAndAllArriveWhole) {
    DownloadQueue queue(Setup(2), store_, view_);
    const char* ids[] = {"0B4KaEEhRh2", "OfUJ-SZNlZs", "hFgX8LIrzMz"};
    for (const char* id : ids) queue.Add(Item(std::string("/watch?v=") + id, id));
    // Checked without driving the view: Add() itself starts a download while a turn is free, and
    // the third finds both taken.
    EXPECT_EQ(queue.CountIn(DownloadState::Running), 2);
    EXPECT_EQ(queue.CountIn(DownloadState::Waiting), 1);
    EXPECT_EQ(queue.Items().back().state, DownloadState::Waiting) << "the last added waits";

    // Nobody starts the third download here. It can end only if the queue starts it by itself once
    // one of the first two is through.
    ASSERT_TRUE(view_.DriveUntil(queue, [&] { return view_.ended.size() == 3; }));
    for (const char* id : ids) {
        // Ended downloads stay in the list, so the search finds each one. The reference holds
        // because nothing changes the queue while it is in use.
        const DownloadItem& item =
            *std::find_if(queue.Items().begin(), queue.Items().end(),
                          [&](const DownloadItem& i) { return i.title == id; });
        EXPECT_EQ(item.state, DownloadState::Done) << id << ": " << item.error;
        EXPECT_EQ(item.saved, folder_ / (std::string(id) + ".flv")) << "FLV keeps its extension";
        // Compared byte for byte with what the server gives out, which also catches a file cut
        // short.
        EXPECT_EQ(ReadFileBytes(item.saved),
                  HttpGetBytes(server_.Url(std::string("/file/") + id + ".flv")))
            << id;
        EXPECT_EQ(Stored(item.id).state, DownloadState::Done) << "the store follows";
    }
    // Just the three videos; a work folder left behind would be a fourth entry.
    EXPECT_EQ(EntriesIn(folder_.Path()), 3) << "no temporary folder is left";
}

TEST_F(DownloadQueueTest, CancelThenRetryAndAFailingAddress) {
    // With a single turn the first download runs and the second waits, so the cancel must also
    // free the turn for the failing one.
    DownloadQueue queue(Setup(1), store_, view_);
    const std::int64_t slow = queue.Add(Item("/watch?v=0B4KaEEhRh2&slow=1000", "slow"));
    const std::int64_t failing = queue.Add(Item("/watch?v=unknown0000", "missing"));
    queue.Cancel(slow);
    EXPECT_EQ(queue.Find(slow)->state, DownloadState::Cancelled);
    EXPECT_TRUE(view_.ended.empty()) << "a cancel is no ending to report";
    // This wait relies on the cancel not being reported: otherwise the count would be 1 before the
    // failing download had ended.
    ASSERT_TRUE(view_.DriveUntil(queue, [&] { return view_.ended.size() == 1; }));
    EXPECT_EQ(queue.Find(failing)->state, DownloadState::Failed);
    // The number comes from the tool's own error line, so the reason reaches the item and not only
    // the state.
    EXPECT_NE(queue.Find(failing)->error.find("404"), std::string::npos)
        << queue.Find(failing)->error;

    // Retried, the cancelled one goes to the end of the list and runs again.
    queue.Retry(slow);
    EXPECT_EQ(queue.Items().back().id, slow);
    // The failing download has ended, so the only turn is free and the retry starts at once.
    EXPECT_EQ(queue.Find(slow)->state, DownloadState::Running);
    // Removed while it runs: the tool must be stopped and its partial files deleted, not only the
    // line.
    queue.Remove(slow);
    EXPECT_EQ(queue.Find(slow), nullptr);
    EXPECT_EQ(Stored(slow).id, 0) << "off the stored list too";
    EXPECT_EQ(EntriesIn(folder_.Path()), 0) << "nothing of the removed download is left";
}

TEST_F(DownloadQueueTest, ARestartGoesOnFromThePartialFiles) {
    // Both outlive the block, since the first queue and its items are gone after it.
    std::int64_t id = 0;
    fs::path kept;
    {
        DownloadQueue queue(Setup(2), store_, view_);
        id = queue.Add(Item("/watch?v=0B4KaEEhRh2&slow=200", "kept"));
        // Waits for a percentage above 0 so that there is something partial to keep. An unknown
        // percentage counts as 0 and the wait goes on.
        ASSERT_TRUE(view_.DriveUntil(
            queue, [&] { return queue.Find(id)->progress.percent.value_or(0) > 0; }));
        kept = queue.Find(id)->workFolder;
    }  // the program closes during the download
    ASSERT_FALSE(kept.empty());
    // Closing does not mark the download as ended. The stored Running is what tells the next start
    // to go on with it.
    EXPECT_EQ(Stored(id).state, DownloadState::Running);
    EXPECT_EQ(Stored(id).workFolder, kept);
    EXPECT_GT(EntriesIn(kept), 0) << "the tool's partial file stays";

    DownloadQueue again(Setup(2), store_, view_);
    // Takes the stored list over under the same ids and starts again what was running, without a
    // call to Retry().
    again.Restore();
    EXPECT_EQ(again.Find(id)->state, DownloadState::Running);
    EXPECT_EQ(again.Find(id)->workFolder, kept) << "the same folder, with its partial file";
    ASSERT_TRUE(view_.DriveUntil(again, [&] { return !view_.ended.empty(); }));
    EXPECT_EQ(again.Find(id)->state, DownloadState::Done) << again.Find(id)->error;
    // Equal bytes show that the rest was joined to the kept part with no gap and nothing twice.
    // The name comes from the target "kept.mp4", with the extension of what arrived.
    EXPECT_EQ(ReadFileBytes(folder_ / "kept.flv"),
              HttpGetBytes(server_.Url("/file/0B4KaEEhRh2.flv")));
    // The work folder is kept for a restart only; once the file is saved it goes.
    EXPECT_FALSE(fs::exists(kept));
}

// What ffprobe says of a file: its container's names and one "type height" line a stream.
std::string Probe(const fs::path& file) {
    const char* path = std::getenv("PATH");
    SpawnRunner runner(path ? path : "", std::chrono::seconds(30));
    const std::string ffprobe = FindProgram("ffprobe", path ? path : "");
    // "nw=1" leaves out the section marks, so the output is plain "key=value" lines with the
    // streams first and the format's name after them.
    const std::optional<std::string> out = runner.Run(
        {ffprobe, "-v", "error", "-show_entries", "stream=codec_type,height:format=format_name",
         "-of", "default=nw=1", file.string()});
    // A failure becomes a text that matches none of the expected results, so it shows in the
    // message of the failed check.
    return out.value_or("(ffprobe failed)");
}

// Each demo format with each kind of choice: the file's extension names its container, a
// height is kept, the sound alone is one audio stream, and subtitles in both of the page's
// languages stand beside the video under its name.
TEST_F(DownloadQueueTest, EachChoiceGivesAFileNamedByItsContainer) {
    // In the first case "height=" stands without a number, so whatever height the video has will
    // do. In the last, "format_name" straight after the audio line shows that there is one stream
    // and no video.
    const struct {
        const char* page;
        DownloadChoice choice;
        const char* extension;
        const char* container;  // the start of ffprobe's format name
        const char* streams;    // ffprobe's stream lines, in order
        // What follows the video's name without its extension: the second case expects "v1.en.vtt"
        // and "v1.tr.vtt" beside "v1.mkv".
        std::vector<std::string> sides;
    } cases[] = {
        {"/watch?v=0B4KaEEhRh2",
         {1080, false, SubtitleChoice::None},
         ".flv",
         "flv",
         "codec_type=video\nheight=",
         {}},
        {"/stream/watch?v=0B4KaEEhRh2",
         {720, false, SubtitleChoice::All},
         ".mkv",
         "matroska",
         "codec_type=video\nheight=720\ncodec_type=audio\n",
         {".en.vtt", ".tr.vtt"}},
        {"/stream/watch?v=OfUJ-SZNlZs",
         {360, false, SubtitleChoice::Interface},
         ".mkv",
         "matroska",
         "codec_type=video\nheight=360\ncodec_type=audio\n",
         {".tr.vtt"}},
        {"/stream/watch?v=hFgX8LIrzMz",
         {0, true, SubtitleChoice::None},
         ".m4a",
         "mov,mp4,m4a",
         "codec_type=audio\nformat_name",
         {}},
    };
    DownloadQueue queue(Setup(4), store_, view_);
    int n = 0;
    for (const auto& c : cases) {
        // Numbered names tie the files to their case and keep apart the first two cases, which ask
        // for the same video id.
        DownloadItem item = Item(c.page, "v" + std::to_string(n++));
        item.choice = c.choice;
        queue.Add(item);
    }
    ASSERT_TRUE(view_.DriveUntil(queue, [&] { return view_.ended.size() == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // The list keeps the order of adding whatever ends first, so the index finds the item of
        // its case.
        const DownloadItem& item = queue.Items()[i];
        ASSERT_EQ(item.state, DownloadState::Done) << c.page << ": " << item.error;
        EXPECT_EQ(item.saved.extension(), c.extension) << c.page;
        const std::string probe = Probe(item.saved);
        EXPECT_NE(probe.find("format_name=" + std::string(c.container)), std::string::npos)
            << c.page << "\n"
            << probe;
        EXPECT_TRUE(probe.starts_with(c.streams)) << c.page << "\n" << probe;
        std::vector<fs::path> sides;
        for (const std::string& side : c.sides) {
            sides.push_back(folder_ / ("v" + std::to_string(i) + side));
            EXPECT_TRUE(fs::is_regular_file(sides.back())) << sides.back();
        }
        // Both lists are sorted, since the order in which the subtitles were noted does not matter
        // here. An empty list is compared as well: a case without subtitles must not have any
        // noted.
        std::sort(sides.begin(), sides.end());
        std::vector<fs::path> got = item.sideFiles;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, sides) << c.page;
    }
}

// A line for a download that runs elsewhere: cancelled through its own call, never retried,
// and, when the program closed while it ran, cancelled at the next start.
TEST_F(DownloadQueueTest, ALineOfADownloadThatRunsElsewhere) {
    // Declared before the lambda that takes it by reference. AddExternal() returns the id only
    // after the lambda is made, and the lambda reads it later, when Cancel() calls it.
    std::int64_t outside = 0, interrupted = 0;
    int cancels = 0;
    {
        DownloadQueue queue(Setup(1), store_, view_);
        outside = queue.AddExternal(Item("", "site"), [&] {
            ++cancels;
            // Called from within Cancel(), so the queue must bear being told of the end while it
            // is still cancelling.
            queue.ExternalEnded(outside, ToolOutcome::kCancelled, {}, {});
        });
        EXPECT_EQ(queue.CountIn(DownloadState::Running), 1);
        const std::int64_t tool = queue.Add(Item("/watch?v=0B4KaEEhRh2&slow=1000", "tool"));
        // The queue has one turn and the outside download is already Running, yet the tool starts:
        // outside lines are left out of the count against the limit.
        EXPECT_EQ(queue.Find(tool)->state, DownloadState::Running) << "it takes no tool's turn";
        queue.Cancel(tool);
        queue.ExternalProgress(outside, ToolProgress{50.0, "1KiB", "", ""});
        EXPECT_EQ(queue.Find(outside)->progress.percent, 50.0);
        queue.Cancel(outside);
        EXPECT_EQ(cancels, 1);
        // The state comes from ExternalEnded() inside the callback.
        EXPECT_EQ(queue.Find(outside)->state, DownloadState::Cancelled);
        queue.Retry(outside);
        EXPECT_EQ(queue.Find(outside)->state, DownloadState::Cancelled) << "never retried";
        // Its callback does nothing and nobody reports an end, so it is still running when the
        // queue goes.
        interrupted = queue.AddExternal(Item("", "closed"), [] {});
    }
    DownloadQueue again(Setup(1), store_, view_);
    again.Restore();
    // Unlike a download of the tool, which a restart continues, there is nothing here that the
    // queue could start again.
    EXPECT_EQ(again.Find(interrupted)->state, DownloadState::Cancelled);
    EXPECT_TRUE(again.Find(interrupted)->external);
}

TEST_F(DownloadQueueTest, AMissingToolFailsEachDownloadAtOnce) {
    DownloadQueueSetup setup = Setup(2);
    // An empty path is how the lookup says that no tool was found.
    setup.tool = [] { return std::string(); };
    DownloadQueue queue(std::move(setup), store_, view_);
    queue.Add(Item("/watch?v=0B4KaEEhRh2", "a"));
    queue.Add(Item("/watch?v=OfUJ-SZNlZs", "b"));
    // Both have failed by the time Add() returns, and the limit of two holds nothing back. Neither
    // is left waiting for a turn.
    EXPECT_EQ(queue.CountIn(DownloadState::Failed), 2);
    EXPECT_EQ(view_.ended.size(), 2u);
    // Tells a tool that could not be started from one that ran and reported an error.
    EXPECT_EQ(view_.ended.front().outcome, ToolOutcome::kNotStarted);
}

// Every field goes through the database and back: titles in Turkish, paths as bytes that are
// not UTF-8, an unknown percentage, and the order the downloads were added in.
TEST(DownloadListStoreTest, TheLibraryDatabaseKeepsEveryFieldAndTheOrder) {
    TempFolder folder;
    LibraryDb db;
    ASSERT_TRUE(db.Open(folder / "library.sqlite").Usable());
    DownloadListStore store(db);
    DownloadItem first;
    first.title = codec::T("Kedi \"alıntı\" ğüşİ");
    first.source = "Dailymotion";
    first.watch = "https://h/video/x1";
    first.choice = {480, true, SubtitleChoice::All};
    // The escape ends before the "t", which is no hexadecimal digit. The byte FF occurs in no
    // valid UTF-8, so a store that treated paths as text would change or lose it.
    first.target = folder.Path() / "ka\xFFt.mp4";
    first.workFolder = folder.Path() / ".pelorin-download-abc";
    first.state = DownloadState::Running;
    first.progress.percent = 42.3;
    first.progress.size = "3.20MiB";
    // Starts as a copy, so fields not set again below, such as the choice and the work folder, are
    // filled in the second row too.
    DownloadItem second = first;
    second.state = DownloadState::Done;
    second.outcome = ToolOutcome::kSaved;
    // Must come back as unknown and not as 0.
    second.progress.percent.reset();
    second.saved = folder.Path() / "k.mkv";
    // Deliberately not in alphabetical order, so a store that sorted the side files would fail the
    // comparison.
    second.sideFiles = {folder.Path() / "k.tr.vtt", folder.Path() / "k.en.vtt"};
    // The store gives out the ids. They are written back into the items because the comparison of
    // whole items includes them.
    first.id = store.AddDownload(first);
    second.id = store.AddDownload(second);
    EXPECT_EQ(store.LoadDownloads(), (std::vector<DownloadItem>{first, second}));

    second.state = DownloadState::Failed;
    second.error = codec::T("ERROR: başarısız");
    second.systemError = 13;
    // Replaces the row with the same id, and the removal after it must leave that row alone.
    store.UpdateDownload(second);
    store.RemoveDownload(first.id);
    EXPECT_EQ(store.LoadDownloads(), (std::vector<DownloadItem>{second}));
}

TEST(DownloadChoiceTest, OptionsForEachChoice) {
    using V = std::vector<std::string>;
    // A height of 0 sets no limit, so the filter in brackets disappears. Without ffmpeg, video and
    // sound cannot be joined, which leaves the formats of a single file, "b". With sound alone the
    // height is ignored: 1080 appears nowhere in the options. "tr.*" is a pattern and also takes
    // variants such as "tr-TR".
    const struct {
        DownloadChoice choice;
        bool ffmpeg;
        V options;
    } cases[] = {
        {{720, false, SubtitleChoice::None},
         true,
         {"-f", "bv*[height<=720]+ba/b[height<=720]/b", "-S", "res,ext:mp4:m4a",
          "--merge-output-format", "mp4/mkv"}},
        {{0, false, SubtitleChoice::All},
         true,
         {"-f", "bv*+ba/b/b", "-S", "res,ext:mp4:m4a", "--merge-output-format", "mp4/mkv",
          "--write-subs", "--sub-langs", "all"}},
        {{360, false, SubtitleChoice::Interface},
         false,
         {"-f", "b[height<=360]/b", "--write-subs", "--sub-langs", "tr.*"}},
        {{1080, true, SubtitleChoice::None},
         true,
         {"-f", "ba[ext=m4a]/ba/b", "-x", "--audio-format", "best"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChoiceOptions(c.choice, "tr", c.ffmpeg), c.options) << c.choice.height;
    }
    // Taking the sound out of a file needs ffmpeg, while a video can fall back to a format that is
    // one file already.
    EXPECT_TRUE(NeedsFfmpeg({1080, true, SubtitleChoice::None}));
    EXPECT_FALSE(NeedsFfmpeg({1080, false, SubtitleChoice::All}));
}

TEST(DownloadChoiceTest, RememberedInTheSettingsAndOddValuesReadAsDefaults) {
    TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    EXPECT_EQ(ReadDownloadChoice(ini), DownloadChoice{});
    for (const DownloadChoice& choice : {DownloadChoice{0, true, SubtitleChoice::All},
                                         DownloadChoice{480, false, SubtitleChoice::Interface}}) {
        StoreDownloadChoice(ini, choice);
        EXPECT_EQ(ReadDownloadChoice(ini), choice);
    }
    // Neither value is one of the choices, so each falls back by itself: the height to 1080, the
    // subtitles to none.
    ini.WriteIni("DOWNLOAD", IniFile::Entries{{"Quality", "999"}, {"Subtitles", "x"}});
    EXPECT_EQ(ReadDownloadChoice(ini).height, 1080);
    EXPECT_EQ(ReadDownloadChoice(ini).subtitles, SubtitleChoice::None);
    // Too many are cut to the most allowed, 6 to 5, but 0 is no number of downloads and gives the
    // default 2, not 1.
    for (const auto& [value, parallel] : std::vector<std::pair<std::string, int>>{
             {"", 2}, {"1", 1}, {"5", 5}, {"6", 5}, {"0", 2}, {"x", 2}}) {
        ini.WriteIni("DOWNLOAD", "Parallel", value);
        EXPECT_EQ(ReadParallel(ini), parallel) << value;
    }
}

}  // namespace
}  // namespace pelorin
