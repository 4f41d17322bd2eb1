// The library database: opening every kind of file it may find, the
// migration list, and the stores over it (history, resume, watch queue,
// followed channels).
#include "library/db/LibraryDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "library/FileLayout.h"
#include "library/LibraryTexts.h"
#include "library/db/LibraryStores.h"
#include "settings/IniFile.h"
#include "tests/core/InstalledTree.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using Kind = LibraryOpenResult::Kind;
using test::TempFolder;

// Uses a read-only connection of its own, so looking at the version neither creates nor migrates
// the file. Gives -1 when the query returns no row.
int UserVersion(const std::filesystem::path& file) {
    SqliteConnection c;
    c.Open(file, SQLITE_OPEN_READONLY);
    SqliteStatement s(c, "PRAGMA user_version");
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.ColumnInt(0)) : -1;
}

// Runs SQL on the file without going through LibraryDb, and creates the file if it is missing. A
// failed ASSERT here leaves only this helper; the calling test is marked failed but goes on.
void Exec(const std::filesystem::path& file, const char* sql) {
    SqliteConnection c;
    ASSERT_EQ(c.Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c.Handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.ErrorText();
}

// Replaces whatever the file held; binary mode keeps the bytes as given.
void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The source and the id together name the video, so tests that save a position must pass
// "YoutubeLive" with the id.
LibraryVideo Video(std::string id, std::int64_t duration = 600) {
    return {"YoutubeLive", id, "https://w/" + id, "Title " + id, "Chan", "", duration};
}

// Leaves the source unset: the feed test stores such videos under a channel and expects that
// channel's source back.
FeedVideo Published(std::string id, std::string published) {
    FeedVideo v;
    v.video = std::move(id);
    v.published = std::move(published);
    return v;
}

TEST(LibraryDb, AMissingFileIsMadeAtTheNewestVersionInWalMode) {
    TempFolder dir;
    // The folder "sub" does not exist yet, so Open has to make it as well as the file.
    const auto file = dir / "sub" / "library.sqlite";
    LibraryDb db;
    const LibraryOpenResult result = db.Open(file);
    EXPECT_EQ(result.kind, Kind::Created);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(UserVersion(file), db.LatestVersion());
    SqliteStatement mode(db.Connection(), "PRAGMA journal_mode");
    ASSERT_EQ(mode.Step(), SQLITE_ROW);
    EXPECT_EQ(mode.ColumnText(0), "wal");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // the history is the user's alone
}

TEST(LibraryDb, AnEmptyFileIsTakenAsVersionZeroAndMigrated) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    // SQLite takes a file of no bytes as an empty database whose user_version is 0. The result is
    // Opened and not Created, because a file was there.
    WriteFile(file, "");
    LibraryDb db;
    EXPECT_EQ(db.Open(file).kind, Kind::Opened);
    EXPECT_EQ(UserVersion(file), db.LatestVersion());
    // Storing and listing a video shows that the migration made the tables and did not just set
    // the number.
    HistoryStore(db).Played(Video("a"), 100);
    EXPECT_EQ(HistoryStore(db).List().size(), 1u);
}

// A two-step list stands for a program one step newer than the file: the
// previous version's rows stay and the new step's table appears; the step
// runs once only.
TEST(LibraryDb, APreviousVersionGetsTheLaterStepsAndKeepsItsRows) {
    // The options take a span, which does not own its elements, so the array must outlive each
    // LibraryDb that uses it.
    static const std::array<Migration, 2> steps = {
        Migration{"one", "CREATE TABLE a (x TEXT);"},
        Migration{"two", "CREATE TABLE b (y TEXT); INSERT INTO a VALUES ('from two');"},
    };
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    {
        // Only the first step is given, so the file is left at version 1.
        LibraryDb old({.migrations = std::span(steps).first(1)});
        ASSERT_EQ(old.Open(file).kind, Kind::Created);
        Exec(file, "INSERT INTO a VALUES ('kept')");
    }
    for (int open = 0; open < 2; ++open) {
        LibraryDb db({.migrations = steps});
        const LibraryOpenResult result = db.Open(file);
        EXPECT_EQ(result.kind, Kind::Opened);
        // The version reported is the one found in the file before any step ran: 1 at the first
        // open, 2 at the second.
        EXPECT_EQ(result.version, open == 0 ? 1 : 2);
        SqliteStatement rows(db.Connection(), "SELECT COUNT(*) FROM a");
        ASSERT_EQ(rows.Step(), SQLITE_ROW);
        // The row kept and the one from step two. A second run of that step would add a third or
        // fail on the existing table b.
        EXPECT_EQ(rows.ColumnInt(0), 2);
        SqliteStatement b(db.Connection(), "SELECT COUNT(*) FROM b");
        // The statement can only be prepared if table b exists.
        EXPECT_TRUE(b.Ok());
    }
    EXPECT_EQ(UserVersion(file), 2);
}

// A failing step leaves the file at the version before it, whole.
TEST(LibraryDb, AStepThatFailsChangesNothing) {
    static const std::array<Migration, 2> steps = {
        Migration{"one", "CREATE TABLE a (x TEXT);"},
        Migration{"bad", "CREATE TABLE c (z TEXT); CREATE TABLE a (x TEXT);"},
    };
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    {
        LibraryDb old({.migrations = std::span(steps).first(1)});
        ASSERT_EQ(old.Open(file).kind, Kind::Created);
    }
    LibraryDb db({.migrations = steps});
    EXPECT_FALSE(db.Open(file).Usable());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(UserVersion(file), 1);
    // This would fail if c were still in the file.
    Exec(file, "CREATE TABLE c (z TEXT)");  // no half-made c
}

TEST(LibraryDb, ANewerFileIsLeftAloneAndTheLibraryStaysClosed) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    // A version far above the newest step stands for a file made by a later program.
    Exec(file, "CREATE TABLE future (x); PRAGMA user_version = 99;");
    LibraryDb db;
    const LibraryOpenResult result = db.Open(file);
    EXPECT_EQ(result.kind, Kind::Newer);
    EXPECT_EQ(result.version, 99);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(UserVersion(file), 99);
    // The function does nothing itself, so the error can only come from the library being closed.
    EXPECT_THROW(db.Write([] {}), std::exception);
}

TEST(LibraryDb, ADamagedFileIsSetAsideUnderItsDateAndANewOneMade) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    const std::string garbage(8192, 'x');
    WriteFile(file, garbage);
    // Noon UTC, so the local date is the same in zones less than twelve hours from it.
    const auto when = std::chrono::system_clock::from_time_t(1798761600 + 12 * 3600);  // 2027-01-01
    LibraryDb db({.now = [when] { return when; }});
    const LibraryOpenResult result = db.Open(file);
    EXPECT_EQ(result.kind, Kind::Replaced);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(result.setAside.filename().string(), "library.sqlite.damaged-2027-01-01");
    std::ifstream aside(result.setAside, std::ios::binary);
    // The damaged file is kept byte for byte under its new name.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);
    EXPECT_EQ(UserVersion(file), db.LatestVersion());

    // A second damage the same day does not overwrite the first.
    db.Close();
    WriteFile(file, "also not a database, but long enough to have a header..........");
    EXPECT_EQ(db.Open(file).setAside.filename().string(), "library.sqlite.damaged-2027-01-01-2");
}

TEST(LibraryDb, ADatabaseWithABrokenPageIsDamagedToo) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    {
        LibraryDb db;
        ASSERT_TRUE(db.Open(file).Usable());
        HistoryStore history(db);
        for (int i = 0; i < 200; ++i) history.Played(Video("v" + std::to_string(i)), i);
        // Moves the rows from the write-ahead log into the main file and empties the log.
        // Otherwise good copies of pages could still be read from the log after the main file is
        // overwritten.
        sqlite3_exec(db.Connection().Handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                     nullptr);
    }
    {
        // Page 2 onwards overwritten: the header stays a database's.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // With pages of 4096 bytes this skips page 1, and the 8192 bytes of junk cover pages 2 and
        // 3. The file still looks like a database until those pages are read.
        f.seekp(4096);
        const std::string junk(8192, '\x5A');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    LibraryDb db;
    EXPECT_EQ(db.Open(file).kind, Kind::Replaced);
    // The new file starts empty; the 200 rows are not carried over.
    EXPECT_TRUE(HistoryStore(db).List().empty());
}

TEST(LibraryDb, ALockedFileLeavesTheLibraryClosed) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    {
        // Makes a complete library and closes it, so the lock below is the only thing in the way
        // of the next open.
        LibraryDb first;
        ASSERT_TRUE(first.Open(file).Usable());
    }
    // Another program holds the file for itself.
    SqliteConnection other;
    ASSERT_EQ(other.Open(file, SQLITE_OPEN_READWRITE), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read; the exclusive locking
    // mode keeps them out as well.
    ASSERT_EQ(sqlite3_exec(other.Handle(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Waits only 50 ms for the lock, to keep the test short.
    LibraryDb db({.busyTimeout = std::chrono::milliseconds(50)});
    const LibraryOpenResult result = db.Open(file);
    EXPECT_EQ(result.kind, Kind::Locked) << result.detail;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(file));  // not taken for damage
}

TEST(LibraryDb, AFileThatCannotBeReadLeavesTheLibraryClosed) {
    // Permission bits do not stop root, so the open would succeed.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    {
        LibraryDb first;
        ASSERT_TRUE(first.Open(file).Usable());
    }
    ::chmod(file.c_str(), 0);
    LibraryDb db;
    EXPECT_EQ(db.Open(file).kind, Kind::Unreadable);
    ::chmod(file.c_str(), 0600);
    // The file still has its content, so it was not replaced by an empty one.
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

TEST(LibraryDb, AFolderInPlaceOfTheFileIsUnreadableNotDamaged) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    std::filesystem::create_directory(file);
    LibraryDb db;
    EXPECT_EQ(db.Open(file).kind, Kind::Unreadable);
    // The folder is still in its place and was not moved aside as a damaged file would be.
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(LibraryDb, AWriteThatThrowsIsRolledBack) {
    TempFolder dir;
    LibraryDb db;
    ASSERT_TRUE(db.Open(dir / "library.sqlite").Usable());
    HistoryStore history(db);
    // The insert itself succeeds before the throw, so the empty list below shows a rollback and
    // not a failed insert. The exception must also reach the caller unchanged.
    EXPECT_THROW(db.Write([&] {
        SqliteStatement s(db.Connection(),
                          "INSERT INTO history (source, video, watched) VALUES ('a', 'b', 1)");
        db.Run(s);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_TRUE(history.List().empty());
}

// History and resume

TEST(LibraryHistory, OneEntryAVideoNewestFirstWithItsPosition) {
    TempFolder dir;
    LibraryDb db;
    ASSERT_TRUE(db.Open(dir / "library.sqlite").Usable());
    HistoryStore history(db);
    history.Played(Video("a"), 100);
    history.Played(Video("b"), 200);
    // Gives a length of 900, which the next play of "a" sets back to the 600 that Video carries.
    history.SavePosition("YoutubeLive", "a", 321, 900);
    history.Played(Video("a"), 300);  // again: first, position kept
    const auto list = history.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].video.video, "a");
    EXPECT_EQ(list[0].position, 321);
    EXPECT_EQ(list[0].video.duration, 600);  // the last play knew it
    EXPECT_EQ(list[0].watched, 300);
    EXPECT_EQ(list[1].video.video, "b");

    // The filter ignores case: it finds "Title b".
    EXPECT_EQ(history.List("TITLE B").size(), 1u);
    history.Remove(list[1].id);
    EXPECT_EQ(history.List().size(), 1u);
    history.Clear();
    EXPECT_TRUE(history.List().empty());
}

TEST(LibraryHistory, ResumeOnlyWellInsideTheVideo) {
    // The first and last 30 seconds do not count: at 600 seconds, 30 starts over and 31 resumes,
    // 569 resumes and 570 starts over. With a length of 0 there is no end to measure from, so 754
    // resumes, but 20 is still too near the start.
    const struct {
        std::int64_t position, duration, resume;
    } cases[] = {
        {0, 600, 0},   {30, 600, 0},  {31, 600, 31}, {569, 600, 569},
        {570, 600, 0}, {600, 600, 0}, {754, 0, 754}, {20, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResumePosition(c.position, c.duration), c.resume)
            << c.position << " of " << c.duration;
    }
}

TEST(LibraryHistory, PublishedTimesOfEveryService) {
    // The first five spell the same moment: 12:00 at +02:00 is 10:00 UTC, the fraction is dropped,
    // and plain digits are taken as Unix seconds. Text that is no time gives 0, as does a date
    // without a time of day.
    const struct {
        const char* text;
        std::int64_t seconds;
    } cases[] = {
        {"2026-12-01T10:00:00+00:00", 1796119200},
        {"2026-12-01T10:00:00Z", 1796119200},
        {"2026-12-01T12:00:00+02:00", 1796119200},
        {"2026-12-01T10:00:00.123Z", 1796119200},
        {"1796119200", 1796119200},
        {"yesterday", 0},
        {"", 0},
        {"2026-12-01", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PublishedUnixSeconds(c.text), c.seconds) << c.text;
}

// Watch queue

TEST(LibraryQueue, OrderAndCurrentSurviveAReopen) {
    TempFolder dir;
    const auto file = dir / "library.sqlite";
    {
        LibraryDb db;
        ASSERT_TRUE(db.Open(file).Usable());
        WatchQueue queue(db);
        // Add returns the entry's id, which Move, MoveTo and SetCurrent take.
        const auto a = queue.Add(Video("a"));
        queue.Add(Video("b"));
        const auto c = queue.Add(Video("c"));
        queue.Move(c, -1);   // a c b
        // Places count from 0, so 2 is the last of three.
        queue.MoveTo(a, 2);  // c b a
        queue.SetCurrent(c);
        // Next also makes the entry it returns the current one and stores that, which is why b is
        // current after the reopen and not c.
        ASSERT_EQ(queue.Next()->video.video, "b");
    }
    LibraryDb db;
    ASSERT_EQ(db.Open(file).kind, Kind::Opened);
    WatchQueue queue(db);
    std::vector<std::string> ids;
    for (const auto& e : queue.List()) ids.push_back(e.video.video);
    EXPECT_THAT(ids, testing::ElementsAre("c", "b", "a"));
    EXPECT_EQ(queue.Current()->video.video, "b");
    EXPECT_TRUE(queue.HasNext());
    EXPECT_TRUE(queue.HasPrevious());
    EXPECT_EQ(queue.Next()->video.video, "a");
    EXPECT_FALSE(queue.HasNext());
    // At the end Next gives nothing and leaves the current entry where it is; Previous does the
    // same at the front.
    EXPECT_FALSE(queue.Next());
    EXPECT_EQ(queue.Current()->video.video, "a");
    EXPECT_EQ(queue.Previous()->video.video, "b");
    EXPECT_EQ(queue.Previous()->video.video, "c");
    EXPECT_FALSE(queue.Previous());
}

TEST(LibraryQueue, NextWithoutACurrentEntryGivesTheFirst) {
    TempFolder dir;
    LibraryDb db;
    ASSERT_TRUE(db.Open(dir / "library.sqlite").Usable());
    WatchQueue queue(db);
    EXPECT_FALSE(queue.HasNext());
    EXPECT_FALSE(queue.Next());
    queue.Add(Video("a"));
    // With no current entry there is nothing before it, but Next starts at the first entry.
    EXPECT_FALSE(queue.HasPrevious());
    EXPECT_EQ(queue.Next()->video.video, "a");
    queue.Remove(queue.Current()->id);
    // Removing the current entry does not make another one current.
    EXPECT_FALSE(queue.Current());
}

// Followed channels

TEST(LibrarySubscriptions, DuplicatesAreSkippedAndTheFeedIsNewestFirst) {
    TempFolder dir;
    LibraryDb db;
    ASSERT_TRUE(db.Open(dir / "library.sqlite").Usable());
    Subscriptions subs(db);
    EXPECT_TRUE(subs.Follow("Dailymotion", "x1", "D", 1));
    EXPECT_TRUE(subs.Follow("YoutubeLive", "UC1", "Y", 2));
    // The source and channel id decide what is a duplicate; another title does not make a new
    // channel.
    EXPECT_FALSE(subs.Follow("YoutubeLive", "UC1", "again", 3));
    const auto channels = subs.List();
    ASSERT_EQ(channels.size(), 2u);
    // The same id goes under both channels. Their sources differ, so the feed must show it twice.
    const FeedVideo same = Published("v2", "2026-12-01T10:00:00Z");
    subs.StoreVideos(channels[0].id, {same, Published("v1", "2026-11-01T10:00:00Z")}, "", 10);
    subs.StoreVideos(
        channels[1].id,
        {same, Published("v3", "2026-12-02T10:00:00Z"), Published("v0", "2026-12-01T10:00:00Z")},
        "Y title", 10);
    std::vector<std::string> order;
    for (const auto& v : subs.Feed()) order.push_back(v.source + "/" + v.video);
    // Ties: the sources' table order (YouTube's live source before
    // Dailymotion), then the id.
    EXPECT_THAT(order, testing::ElementsAre("YoutubeLive/v3", "YoutubeLive/v0", "YoutubeLive/v2",
                                            "Dailymotion/v2", "Dailymotion/v1"));
    // Two from Dailymotion and three from YouTube, with v2 counted once for each.
    EXPECT_EQ(subs.UnseenCount(), 5);
    subs.MarkSeen("YoutubeLive", "v3");
    // A refresh keeps what was seen.
    subs.StoreVideos(channels[1].id, {Published("v3", ""), Published("v4", "")}, "", 20);
    EXPECT_EQ(subs.UnseenCount(), 3);
    // The refresh passed an empty title, which must not wipe the one stored before.
    EXPECT_EQ(subs.Find("YoutubeLive", "UC1")->title, "Y title");
    subs.StoreError(channels[0].id, "HTTP 500", 30);
    EXPECT_EQ(subs.Find("Dailymotion", "x1")->error, "HTTP 500");
    subs.MarkAllSeen();
    EXPECT_EQ(subs.UnseenCount(), 0);
    EXPECT_TRUE(subs.Unfollow("Dailymotion", "x1"));
    EXPECT_FALSE(subs.Unfollow("Dailymotion", "x1"));
    // YouTube's v3 and v4 are left.
    EXPECT_EQ(subs.Feed().size(), 2u);  // its videos went with it
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

TEST(LibraryTexts, EveryTextHasItsEnglishInTheShippedSettings) {
    const IniFile shipped(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini");
    for (const LangText& text : kLibraryTexts) {
        EXPECT_FALSE(shipped.Lookup("LENG", text.key).empty()) << text.key;
        // An entry here would be a second copy of the Turkish text, beside the one LibraryDefault
        // gives.
        EXPECT_EQ(shipped.Lookup("LTR", text.key), "") << text.key << ": Turkish is built in";
    }
    EXPECT_EQ(LibraryText(shipped, "ENG", "libHistory"), "History");
    // With nothing under LTR, the lookup falls back to the built-in text.
    EXPECT_EQ(LibraryText(shipped, "TR", "libHistory"), LibraryDefault("libHistory"));
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// Installed, the library is the user's data folder's; beside the program in
// a folder it may write.
TEST(LibraryFile, InTheUsersDataFolderWhenInstalledBesideTheProgramElse) {
    test::InstalledTree installed;
    EXPECT_EQ(LibraryFileIn(installed.Layout()),
              installed.User().dataHome / "pelorin/library.sqlite");
    test::InstalledTree portable;
    // Two things make this tree portable: the program's folder can be written, and the shared
    // defaults folder is removed on the next line.
    portable.ProtectBin(false);
    std::filesystem::remove_all(portable.Defaults());
    EXPECT_EQ(LibraryFileIn(portable.Layout()), portable.Bin() / "library.sqlite");
}

}  // namespace
}  // namespace pelorin
