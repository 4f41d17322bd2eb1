// The favourites database under bad conditions: another process holding it
// locked, and a damaged file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "library/FavoritesFile.h"
#include "library/FavoritesStore.h"
#include "settings/Error.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Built on the source folder set at compile time, so the test does not depend on the directory it
// is started from.
const fs::path kSchema = fs::path(PELORIN_SOURCE_DIR) / "library/schema/favorites.sql";

ResultRow Row(const std::string& title, std::string img = {}) {
    ResultRow r;
    r.BASLIK = title;
    r.VIDEO = "v" + title;
    r.SOURCE = "Youtube";
    r.IMG = std::move(img);
    return r;
}

// Opens the file with a store of its own, so the captions come from what is on the disk and not
// from rows another store holds in memory.
std::vector<std::string> Captions(const fs::path& file) {
    FavoritesStore store;
    store.Open(file);
    std::vector<std::string> captions;
    for (int i = 0; i < store.RowCount(); ++i) captions.push_back(store.Row(i).caption);
    return captions;
}

// Each test gets a newly created, empty favourites file; a fatal failure in SetUp keeps the test
// body from running.
class FaultFavorites : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto made = CreateFavoritesFile(kSchema, file_);
        ASSERT_TRUE(made == FavoritesFileResult::Created) << made.Error();
    }

    test::TempFolder folder_;
    fs::path file_ = folder_ / "Tarvesk.sys";
};

// Another process holds the file in an exclusive transaction and adds a row of
// its own. Our add waits out the busy time-out, then fails with a clear
// error; once the other process commits, nothing of either side is lost.
TEST_F(FaultFavorites, LockedByAnotherProcess) {
    // The short busy time-out bounds how long the blocked add below may wait.
    FavoritesStore store({300ms});
    store.Open(file_);
    store.Add(Row("before"));

    // Two one-way signals: the child writes a byte to "locked" once it has the lock, and the
    // parent closes "release" to let it commit.
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(locked[0]);
        // The child must drop its own copy of the write end, or its read on "release" would never
        // see the end of the pipe.
        close(release[1]);
        // The child opens a connection of its own, because an SQLite connection must not be
        // carried across a fork.
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file_.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, "INSERT INTO FAVORITES (CAPTION) VALUES ('other')", nullptr,
                               nullptr, nullptr) == SQLITE_OK;
        // Reports success or failure either way, so the parent never waits for an answer that does
        // not come.
        ok = write(locked[1], ok ? "y" : "n", 1) == 1 && ok;
        char byte;
        // Nothing is ever written to this pipe; read returns 0 when the parent closes its end, or
        // when the parent dies, so the child cannot linger with the lock.
        while (read(release[0], &byte, 1) > 0) {
        }
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        // Leaves without running destructors or exit handlers, which belong to the parent's store
        // and test run.
        _exit(ok ? 0 : 1);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of blocking.
    close(locked[1]);
    close(release[0]);
    char answer = 0;
    ASSERT_EQ(read(locked[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    const auto started = std::chrono::steady_clock::now();
    try {
        store.Add(Row("blocked"));
        ADD_FAILURE() << "added under another process's lock";
    } catch (const PelorinError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot add the favourite to \"" + file_.string()),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    // Ten milliseconds of slack under the 300 ms time-out, for rounding in the waits.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 290ms) << "did not wait";
    EXPECT_EQ(store.RowCount(), 1);

    close(release[1]);
    int status = 0;
    // The exit status confirms the commit, and waiting for it ensures that the lock is gone before
    // the next add.
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(locked[0]);

    store.Add(Row("after"));
    EXPECT_EQ(Captions(file_), (std::vector<std::string>{"before", "other", "after"}));
}

// A damaged file gives one clear error when it is opened, and the store
// stays usable: closed, refusing adds with its own message, and able to open
// a sound file afterwards.
TEST_F(FaultFavorites, DamagedFileGivesOneErrorAtOpen) {
    {
        // Forty pictures of 3000 bytes bring the file above 100000 bytes, leaving room for damage
        // past its start. The block closes the store before the bytes are read.
        FavoritesStore store;
        store.Open(file_);
        for (int i = 0; i < 40; ++i) store.Add(Row(std::to_string(i), std::string(3000, 'j')));
    }
    const std::string sound = test::ReadFileBytes(file_);
    ASSERT_GT(sound.size(), 100000u);
    const fs::path damaged = folder_ / "damaged.sys";
    const fs::path truncated = folder_ / "truncated.sys";
    std::string bytes = sound;
    // Overwrites bytes 8192 to 24575 with a pattern. The SQLite header at the start stays whole,
    // so the file still looks like a database and the damage must be found further in.
    for (std::size_t i = 2 * 4096; i < 6 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
    test::WriteFileBytes(damaged, bytes);
    // Keeps the first third: the header is intact, but much of the content it describes is gone.
    test::WriteFileBytes(truncated, sound.substr(0, sound.size() / 3));

    for (const fs::path& bad : {damaged, truncated}) {
        SCOPED_TRACE(bad.filename().string());
        FavoritesStore store;
        try {
            store.Open(bad);
            ADD_FAILURE() << "a damaged file opened";
        } catch (const PelorinError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("malformed"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(store.Active());
        EXPECT_EQ(store.RowCount(), 0);
        try {
            store.Add(Row("x"));
            ADD_FAILURE() << "added to a closed store";
        } catch (const PelorinError& e) {
            EXPECT_STREQ(e.what(), "The favourites database is not open");
        }
        // The same store object is used again, which shows that the failed open left nothing
        // behind that blocks a later one.
        store.Open(file_);
        EXPECT_EQ(store.RowCount(), 40);
    }
}

}  // namespace
}  // namespace pelorin
