#pragma once
// The library database: one SQLite file for the history, the watch queue and
// the followed channels. It is opened in WAL mode and brought to the newest
// schema by the migration list (Migrations.h), each step in a transaction of
// its own with the schema version (PRAGMA user_version) it reaches. A file
// that is locked, cannot be read or comes from a newer program leaves the
// database closed: the program then works without the library. A damaged
// file is set aside under a dated name and a new one is made.
#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "library/SqliteStatement.h"
#include "library/db/Migrations.h"

namespace pelorin {

struct LibraryOpenResult {
    enum class Kind {
        Opened,      // an existing file, now at the newest version
        Created,     // there was no file; a new one was made
        Replaced,    // the file was damaged: set aside as `setAside`, a new one made
        Locked,      // another program holds the file; closed
        Unreadable,  // the file or its folder cannot be read or written; closed
        Newer,       // made by a newer program (version `version`); closed
    };
    Kind kind = Kind::Opened;
    int version = 0;                 // the file's schema version as found
    std::filesystem::path setAside;  // Replaced: where the damaged file went
    std::string detail;              // SQLite's or the system's reason, UTF-8
    bool Usable() const {
        return kind == Kind::Opened || kind == Kind::Created || kind == Kind::Replaced;
    }
};

struct LibraryDbOptions {
    // How long a statement waits for another program's lock on the file.
    std::chrono::milliseconds busyTimeout{2000};
    // The clock that dates a damaged file's new name.
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
    // The schema steps, oldest first; the program's own list unless given.
    std::span<const Migration> migrations = LibraryMigrations();
};

class LibraryDb {
  public:
    explicit LibraryDb(LibraryDbOptions options = {});
    ~LibraryDb();
    LibraryDb(const LibraryDb&) = delete;
    LibraryDb& operator=(const LibraryDb&) = delete;

    // Opens `file`, making it (and its folder) when missing. Never throws.
    LibraryOpenResult Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return conn_.IsOpen(); }
    const std::filesystem::path& File() const { return file_; }
    SqliteConnection& Connection() { return conn_; }

    // Runs `work` in one write transaction (BEGIN IMMEDIATE ... COMMIT);
    // what `work` throws rolls it back and passes on. Throws PelorinError
    // when the database is closed or refuses the transaction.
    void Write(const std::function<void()>& work);

    // Runs one statement to its end (SQLITE_DONE); throws PelorinError with
    // SQLite's reason otherwise.
    void Run(SqliteStatement& statement);
    // Throws PelorinError with SQLite's reason when `statement` was not
    // prepared.
    void Check(const SqliteStatement& statement) const;

    // The schema version the newest migration gives.
    int LatestVersion() const;

  private:
    [[noreturn]] void Fail(std::string_view what) const;
    LibraryOpenResult OpenExisting(const std::filesystem::path& file);
    LibraryOpenResult Migrate(LibraryOpenResult result);
    bool Exec(const char* sql);

    LibraryDbOptions options_;
    SqliteConnection conn_;
    std::filesystem::path file_;
};

// The library's file in the program's files folder (FileLayout): beside the
// program in the build folder, in the user's data folder when installed.
struct FileLayout;
std::filesystem::path LibraryFileIn(const FileLayout& layout);

// The message the window shows (code page 1254) after Open, in the
// interface's language; empty when there is nothing to say.
class IniFile;
std::string LibraryOpenMessage(const LibraryOpenResult& result, const std::filesystem::path& file,
                               const IniFile& ini, std::string_view langCode);

}  // namespace pelorin
