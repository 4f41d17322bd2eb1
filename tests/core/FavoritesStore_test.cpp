/*
 * Runs FavoritesStore against real SQLite files in a temporary folder and checks both the rows it
 * holds in memory and what reaches the disk. The fixture makes a fresh file from the schema before
 * each of its tests; a test then opens a store, changes rows, and often reads them back through a
 * second store or a raw SQLite connection, so that a value kept only in memory does not pass. The
 * raw connection also plays another running copy that holds a lock, and builds files with an older
 * or incomplete table. The clock is fixed, so stored dates can be compared exactly.
 */
#include "library/FavoritesStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "library/FavoritesFile.h"
#include "settings/Codec.h"
#include "settings/Error.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using codec::T;
using namespace std::chrono_literals;

// Read from the source tree through a macro the build has to define, so the fixture's table
// follows any change to that schema.
const fs::path kSchema = fs::path(PELORIN_SOURCE_DIR) / "library/schema/favorites.sql";

// 5 March 2024, 15:30 local time.
std::chrono::system_clock::time_point FixedNow() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 15;
    t.tm_min = 30;
    // -1 lets mktime work out whether daylight saving time applies in the zone the test runs in.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

ResultRow Result(std::string title, std::string source = "Youtube", std::string video = "vid1",
                 std::int64_t hit = 7, std::string img = {}) {
    ResultRow r;
    r.BASLIK = std::move(title);
    r.SOURCE = std::move(source);
    r.VIDEO = std::move(video);
    r.HIT = hit;
    r.IMG = std::move(img);
    return r;
}

// A second connection to the same file, as another running copy would hold.
struct RawDb {
    // SQLite creates a missing file on the first write, which is how the tests build databases
    // with other tables.
    explicit RawDb(const fs::path& file) { sqlite3_open(file.c_str(), &db); }
    ~RawDb() { sqlite3_close(db); }
    void Exec(const char* sql) {
        // A failed ASSERT returns from Exec alone; the calling test is marked as failed but
        // carries on.
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), 0) << sql;
    }
    // Gives the first column of the first row. No row and a NULL value both come back as "", so a
    // test that expects "" cannot tell them apart.
    std::string Text(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        std::string out;
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        // The column text belongs to the statement, so it has to be copied into `out` before this.
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* db = nullptr;
};

class FavoritesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto made = CreateFavoritesFile(kSchema, file_);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its file.
        ASSERT_TRUE(made == FavoritesFileResult::Created) << made.Error();
    }
    FavoritesOptions Options(std::chrono::milliseconds busy = 5000ms) { return {busy, FixedNow}; }

    // The order of these three matters: members are initialised as declared, and each path is
    // built from the member above it.
    test::TempFolder folder_;
    const fs::path dir_ = folder_.Path();
    const fs::path file_ = dir_ / "Tarvesk.sys";
};

TEST(Utf8Prefix, CutsByCharactersAndNeverInsideASequence) {
    EXPECT_EQ(Utf8Prefix("abc", 2), "ab");
    EXPECT_EQ(Utf8Prefix("abc", 5), "abc");
    // ş takes two bytes, so two characters are three bytes here. The literal is split because b is
    // a hex digit and would otherwise be read as part of the \x9F escape.
    EXPECT_EQ(Utf8Prefix("a\xC5\x9F"
                         "b",
                         2),
              "a\xC5\x9F");                                                // a ş | b
    EXPECT_EQ(Utf8Prefix("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");  // € | €
    EXPECT_EQ(Utf8Prefix("xyz", 0), "");
}

TEST_F(FavoritesTest, AddCutsToColumnSizesAndSurvivesReopen) {
    // 95 ASCII letters and 25 Turkish ones: 120 characters, 145 UTF-8 bytes.
    const std::string title = std::string(95, 'a') + std::string(25, T("ş")[0]);
    // The length is given because the picture has a zero byte, where a plain C string would end.
    const std::string img("\xFF\xD8\x00\x01jpeg\xFF\xD9", 10);
    {
        FavoritesStore store(Options());
        store.Open(file_);
        store.Add(Result(title, "Y" + std::string(30, 'o'), std::string(40, 'v'), -3, img));
    }
    RawDb raw(file_);
    EXPECT_EQ(raw.Text("SELECT length(CAPTION) FROM FAVORITES"), "100");
    // The limit of 100 counts characters: 95 letters and 5 ş, which is 105 bytes in UTF-8. A cut
    // at 100 bytes would leave two and a half ş.
    EXPECT_EQ(raw.Text("SELECT CAPTION FROM FAVORITES"),
              std::string(95, 'a') + codec::Utf8FromCp1254(std::string(5, T("ş")[0])));
    // The clock says 15:30, but the day is stored with its time set to midnight.
    EXPECT_EQ(raw.Text("SELECT DATE FROM FAVORITES"), "2024-03-05 00:00:00");
    EXPECT_EQ(raw.Text("SELECT typeof(IMG) FROM FAVORITES"), "blob");

    FavoritesStore store(Options());
    store.Open(file_);
    ASSERT_EQ(store.RowCount(), 1);
    ASSERT_TRUE(store.HasCurrent());
    const Favorite& f = store.CurrentRow();
    EXPECT_GT(f.key, 0);
    // In memory the caption is in the one-byte code page again, so 100 characters are also 100
    // bytes and substr can cut the expected value.
    EXPECT_EQ(f.caption, title.substr(0, 100));
    EXPECT_EQ(f.video, std::string(30, 'v'));
    // The source went in with 31 characters and keeps 20, Y and 19 o; the video went from 40 to
    // 30.
    EXPECT_EQ(f.source, "Y" + std::string(19, 'o'));
    EXPECT_EQ(f.views, -3);
    EXPECT_EQ(f.date, "2024-03-05 00:00:00");
    EXPECT_EQ(f.img, img);
}

// A view count beyond 32 bits (a live source's) is kept exactly.
TEST_F(FavoritesTest, ViewCountsBeyond32BitsSurviveReopen) {
    {
        FavoritesStore store(Options());
        store.Open(file_);
        // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit value; narrowed to that
        // type it would come back as -1,294,967,296.
        store.Add(Result("big", "YoutubeLive", "vid", 3'000'000'000));
    }
    FavoritesStore store(Options());
    store.Open(file_);
    ASSERT_EQ(store.RowCount(), 1);
    EXPECT_EQ(store.Row(0).views, 3'000'000'000);
}

TEST_F(FavoritesTest, TitlesThatLookLikeSqlAreStoredVerbatim) {
    const std::vector<std::string> titles = {"x'); DROP TABLE FAVORITES; --",
                                             "Robert\"); DELETE FROM FAVORITES; --",
                                             "?1 ?2 :name @x $y %"};
    {
        FavoritesStore store(Options());
        store.Open(file_);
        for (const auto& t : titles) store.Add(Result(t));
    }
    FavoritesStore store(Options());
    store.Open(file_);
    // Three rows also show that the DROP and DELETE in the titles were not run. The third title
    // holds SQLite's parameter markers, which have to stay plain text too.
    ASSERT_EQ(store.RowCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store.Row(i).caption, titles[i]);
}

// Writes each notification as a short mark in one string, so a test compares their order as well
// as their number. A question mark means the change is about to happen, and c stands for the
// current row.
struct Events : FavoritesListener {
    void RowAboutToBeAdded(int i) override { log += "+?" + std::to_string(i) + " "; }
    void RowAdded(int i) override { log += "+" + std::to_string(i) + " "; }
    void RowAboutToBeRemoved(int i) override { log += "-?" + std::to_string(i) + " "; }
    void RowRemoved(int i) override { log += "-" + std::to_string(i) + " "; }
    void Reset() override { log += "reset "; }
    void CurrentChanged(int i) override { log += "c" + std::to_string(i) + " "; }
    std::string log;
};

TEST_F(FavoritesTest, CurrentRowFollowsAddAndDelete) {
    FavoritesStore store(Options());
    Events events;
    store.AddListener(&events);
    store.Open(file_);
    EXPECT_FALSE(store.HasCurrent());
    for (const char* t : {"A", "B", "C", "D"}) store.Add(Result(t));
    EXPECT_EQ(store.CurrentIndex(), 3);
    // An empty table opens with current row -1. Each add announces the row before and after it
    // goes in, and only then moves the current row to it.
    EXPECT_EQ(events.log, "reset c-1 +?0 +0 c0 +?1 +1 c1 +?2 +2 c2 +?3 +3 c3 ");

    events.log.clear();
    store.SetCurrent(1);  // B: the next row, C, takes its place
    store.DeleteCurrent();
    EXPECT_EQ(store.CurrentRow().caption, "C");
    // The first c1 comes from SetCurrent. The second is sent although the index is still 1,
    // because a different row now stands there.
    EXPECT_EQ(events.log, "c1 -?1 -1 c1 ");

    store.SetCurrent(2);  // D, the last: the previous row becomes current
    store.DeleteCurrent();
    EXPECT_EQ(store.CurrentIndex(), 1);
    EXPECT_EQ(store.CurrentRow().caption, "C");

    // Closing and opening again loads the rows from the file, which shows that both deletions were
    // written.
    store.Close();
    store.Open(file_);
    ASSERT_EQ(store.RowCount(), 2);
    EXPECT_EQ(store.Row(0).caption, "A");
    EXPECT_EQ(store.Row(1).caption, "C");
    EXPECT_LT(store.Row(0).key, store.Row(1).key);
}

TEST_F(FavoritesTest, SingleRowIsCurrentAfterOpenAndDeletesToAnEmptyTable) {
    {
        FavoritesStore store(Options());
        store.Open(file_);
        store.Add(Result("only"));
    }
    FavoritesStore store(Options());
    store.Open(file_);
    ASSERT_EQ(store.CurrentIndex(), 0);
    store.DeleteCurrent();
    EXPECT_EQ(store.RowCount(), 0);
    EXPECT_FALSE(store.HasCurrent());
    store.DeleteCurrent();  // nothing left: does nothing
    store.Close();
    store.Open(file_);
    EXPECT_EQ(store.RowCount(), 0);
}

TEST_F(FavoritesTest, OpenFailuresNameTheirCauseAndLeaveTheStoreClosed) {
    const auto exec = [&](const fs::path& p, const char* sql) {
        // The connection closes when the lambda returns, so the file is free by the time the store
        // opens it.
        RawDb db(p);
        db.Exec(sql);
    };
    test::WriteFileBytes(dir_ / "corrupt.sys", std::string(4096, 'x'));
    exec(dir_ / "notable.sys", "CREATE TABLE OTHER (A TEXT)");
    // Has the columns of the older layout except DATE. The live columns are absent as well, but a
    // file may lack those, so the error has to name DATE.
    exec(dir_ / "nodate.sys",
         "CREATE TABLE FAVORITES (\"KEY\" INTEGER PRIMARY KEY, VIDEO, CAPTION, PICTURE, "
         "DURATION, VIEWS, SOURCE, CATEGORY, IMG)");
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"missing.sys", "does not exist"},
        {"corrupt.sys", "file is not a database"},
        {"notable.sys", "has no table FAVORITES"},
        {"nodate.sys", "has no column DATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FavoritesStore store(Options());
        try {
            store.Open(dir_ / c.file);
            // ADD_FAILURE does not leave the test, so the checks on the closed store below still
            // run.
            ADD_FAILURE() << "opened";
        } catch (const PelorinError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find((dir_ / c.file).string()), std::string::npos);
        }
        EXPECT_FALSE(store.Active());
        EXPECT_FALSE(store.HasCurrent());
        store.DeleteCurrent();  // nothing to delete
        EXPECT_THROW(store.Add(Result("x")), PelorinError);
    }
    // Open must not create the file it fails to find, as a plain sqlite3_open followed by a write
    // would.
    EXPECT_FALSE(fs::exists(dir_ / "missing.sys"));
}

TEST_F(FavoritesTest, AddOnAClosedStoreSaysSo) {
    FavoritesStore store(Options());
    try {
        store.Add(Result("x"));
        FAIL();
    } catch (const PelorinError& e) {
        EXPECT_STREQ(e.what(), "The favourites database is not open");
    }
}

// Another copy holds the file locked for longer than the busy time-out: the
// add fails with a clear error and neither the file nor the rows change.
TEST_F(FavoritesTest, LockHeldPastTheBusyTimeoutFailsCleanly) {
    // In SQLite's rollback-journal mode the exclusive lock stops a writer at once, while a
    // reader's shared lock lets the write begin and blocks it at the commit. The two rounds so
    // cover both points of failure.
    for (const char* lock : {"BEGIN EXCLUSIVE", "BEGIN; SELECT count(*) FROM FAVORITES"}) {
        SCOPED_TRACE(lock);
        FavoritesStore store(Options(200ms));
        store.Open(file_);
        store.Add(Result("kept"));
        // Both rounds use the same file, so this is 1 in the first and 3 in the second; the checks
        // below therefore count from the last row.
        const int before = store.RowCount();
        {
            RawDb other(file_);
            sqlite3_stmt* s = nullptr;
            other.Exec(lock);
            if (std::string(lock).find("SELECT") != std::string::npos) {
                // Keep the read open, so its shared lock stays.
                sqlite3_prepare_v2(other.db, "SELECT * FROM FAVORITES", -1, &s, nullptr);
                ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
            }
            try {
                store.Add(Result("lost?"));
                ADD_FAILURE() << "added under a lock";
            } catch (const PelorinError& e) {
                EXPECT_NE(std::string(e.what()).find("Cannot add the favourite"),
                          std::string::npos);
                EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
            }
            EXPECT_EQ(store.RowCount(), before);
            // The unfinished read would keep its shared lock past the COMMIT, so it has to end
            // first. In the exclusive round `s` is null and this does nothing.
            sqlite3_finalize(s);
            other.Exec("COMMIT");
        }
        // The same store has to be usable after the failed add. "after" directly following "kept"
        // in the file shows that "lost?" was not written late.
        store.Add(Result("after"));
        FavoritesStore again(Options());
        again.Open(file_);
        ASSERT_EQ(again.RowCount(), store.RowCount());
        EXPECT_EQ(again.Row(again.RowCount() - 1).caption, "after");
        EXPECT_EQ(again.Row(again.RowCount() - 2).caption, "kept");
    }
}

// A lock released within the busy time-out only delays the add.
TEST_F(FavoritesTest, AddWaitsOutAShortLock) {
    FavoritesStore store(Options(10000ms));
    store.Open(file_);
    RawDb other(file_);
    other.Exec("BEGIN EXCLUSIVE");
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        other.Exec("COMMIT");
    });
    // Catches a throw here so that join is reached; destroying a thread that is still joinable
    // would end the whole test program.
    EXPECT_NO_THROW(store.Add(Result("waited")));
    release.join();
    FavoritesStore again(Options());
    again.Open(file_);
    ASSERT_EQ(again.RowCount(), 1);
    EXPECT_EQ(again.Row(0).caption, "waited");
}

// A live row's favourite keeps its watch address, channel and published
// time.
TEST_F(FavoritesTest, ALiveFavouriteKeepsItsChannelAndWatchPage) {
    ResultRow row = Result("Kedi", "PeerTube", "kkGMgK9ZtnKfYAgnEtQxbv");
    row.IZLE = "https://peertube.example/w/kkGMgK9ZtnKfYAgnEtQxbv";
    row.KANAL = T("Kedi Dünyası");
    row.KANALID = "kedi_dunyasi@peertube.example";
    row.YAYIN = "2024-05-01T10:20:30.000Z";
    {
        FavoritesStore store(Options());
        store.Open(file_);
        store.Add(row);
        EXPECT_EQ(store.CurrentRow().channelId, row.KANALID);
    }
    RawDb raw(file_);
    // The file holds UTF-8, so it is compared with the plain literal, while the store gives the
    // channel back in the code page, as `row.KANAL` has it.
    EXPECT_EQ(raw.Text("SELECT CHANNEL FROM FAVORITES"), "Kedi Dünyası");
    FavoritesStore store(Options());
    store.Open(file_);
    ASSERT_EQ(store.RowCount(), 1);
    const Favorite& f = store.Row(0);
    EXPECT_EQ(f.watch, row.IZLE);
    EXPECT_EQ(f.channel, row.KANAL);
    EXPECT_EQ(f.channelId, row.KANALID);
    EXPECT_EQ(f.published, row.YAYIN);
}

// A file made before the live columns: opened, it gains them in place and
// keeps every row and its picture; while another copy holds it for writing
// it is used as it is, and gains them on a later opening.
TEST(FavoritesUpgrade, AnOlderFileGainsTheLiveColumnsKeepingEveryRow) {
    test::TempFolder folder;
    const fs::path file = folder.Path() / "Tarvesk.sys";
    {
        RawDb old(file);
        old.Exec(
            "CREATE TABLE FAVORITES (\"KEY\" INTEGER PRIMARY KEY AUTOINCREMENT, VIDEO TEXT, "
            "CAPTION TEXT, PICTURE BLOB, DURATION TEXT, VIEWS INTEGER, \"DATE\" TEXT, "
            "SOURCE TEXT, CATEGORY TEXT, IMG BLOB);"
            "INSERT INTO FAVORITES (VIDEO, CAPTION, VIEWS, \"DATE\", SOURCE, IMG) VALUES "
            "('a1', 'Bir', 5, '2020-01-02 00:00:00', 'Youtube', x'FFD8FFD9'),"
            "('x8abc', 'İki', 3000000000, '2021-01-02 00:00:00', 'Dailymotion', NULL);");
    }
    {
        RawDb writer(file);
        // Takes the write lock but still lets others read, so the store can load the rows but
        // cannot add columns. The 50 ms time-out keeps its wait short.
        writer.Exec("BEGIN IMMEDIATE");
        FavoritesStore store({50ms, FixedNow});
        store.Open(file);
        ASSERT_EQ(store.RowCount(), 2);
        EXPECT_EQ(store.Row(1).caption, T("İki"));
        // A column the file does not have yet reads as an empty string.
        EXPECT_EQ(store.Row(1).watch, "");
        writer.Exec("COMMIT");
    }
    // The lock is gone, so this opening can add the columns; the old rows have to keep their
    // values, the view count beyond 32 bits included.
    FavoritesStore store({5000ms, FixedNow});
    store.Open(file);
    ASSERT_EQ(store.RowCount(), 2);
    EXPECT_EQ(store.Row(0).video, "a1");
    EXPECT_EQ(store.Row(0).img, std::string("\xFF\xD8\xFF\xD9"));
    EXPECT_EQ(store.Row(1).views, 3'000'000'000);
    EXPECT_EQ(store.Row(1).channel, "");
    ResultRow live = Result("Üç", "Archive", "pelorin-film-1");
    live.IZLE = "https://archive.org/details/pelorin-film-1";
    live.KANAL = "Prelinger";
    store.Add(live);
    store.Close();
    RawDb raw(file);
    EXPECT_EQ(raw.Text("SELECT count(*) FROM pragma_table_info('FAVORITES') WHERE name IN "
                       "('WATCH', 'CHANNEL', 'CHANNELID', 'PUBLISHED')"),
              "4");
    EXPECT_EQ(raw.Text("SELECT count(*) FROM FAVORITES"), "3");
    EXPECT_EQ(raw.Text("SELECT WATCH FROM FAVORITES WHERE VIDEO = 'pelorin-film-1'"), live.IZLE);
    // SQLite refuses to add a column that already exists, so a second opening has to notice that
    // the four are there.
    store.Open(file);  // and opened again, nothing to add
    ASSERT_EQ(store.RowCount(), 3);
    EXPECT_EQ(store.Row(2).channel, "Prelinger");
}

TEST_F(FavoritesTest, SchemaToolNeverReplacesAnExistingFile) {
    test::WriteFileBytes(dir_ / "mine.sys", "keep me");
    // The file is not even a database, so it is its presence that counts, not its content.
    EXPECT_TRUE(CreateFavoritesFile(kSchema, dir_ / "mine.sys") ==
                FavoritesFileResult::AlreadyThere);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "mine.sys"), "keep me");
    EXPECT_TRUE(CreateFavoritesFile(kSchema, file_) == FavoritesFileResult::AlreadyThere);

    const auto failed = CreateFavoritesFile(dir_ / "none.sql", dir_ / "new.sys");
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Error().find("cannot read"), std::string::npos) << failed.Error();
    EXPECT_FALSE(fs::exists(dir_ / "new.sys"));
    // The two are the fixture's own file and mine.sys.
    EXPECT_EQ(test::EntriesIn(dir_), 2) << "no temporary file left behind";
}

}  // namespace
}  // namespace pelorin
