/*
 * Opens the SQLite file, checks it, raises its schema and runs later changes in transactions. Open
 * either creates the file or hands it to OpenExisting, and both ways end in Migrate, which sets up
 * the connection and applies the missing steps. While opening, problems travel back as a result
 * kind; Kind::Replaced from OpenExisting is the signal for Open to set the file aside and start
 * anew. Afterwards Write, Run and Check report failures by throwing PelorinError.
 */
#include "library/db/LibraryDb.h"

#include <ctime>
#include <system_error>

#include "library/FileLayout.h"
#include "library/LibraryTexts.h"
#include "settings/Codec.h"
#include "settings/Error.h"

namespace pelorin {
namespace {

using Kind = LibraryOpenResult::Kind;

// The low byte of an extended result code is its primary code: 267 (SQLITE_CORRUPT_VTAB) & 0xFF
// gives 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsLock(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string Date(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

LibraryDb::LibraryDb(LibraryDbOptions options) : options_(std::move(options)) {}

LibraryDb::~LibraryDb() = default;

// Step v leads from version v to v + 1, so the number of steps is the newest version.
int LibraryDb::LatestVersion() const { return static_cast<int>(options_.migrations.size()); }

void LibraryDb::Close() { conn_.Close(); }

bool LibraryDb::Exec(const char* sql) {
    return sqlite3_exec(conn_.Handle(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void LibraryDb::Fail(std::string_view what) const {
    throw PelorinError(std::string(what) + ": " + codec::Cp1254FromUtf8(conn_.ErrorText()));
}

void LibraryDb::Check(const SqliteStatement& statement) const {
    if (!statement.Ok()) Fail("The library cannot read its tables");
}

void LibraryDb::Run(SqliteStatement& statement) {
    Check(statement);
    if (statement.Step() != SQLITE_DONE) Fail("The library refused a change");
}

// `work` must not call Write again: SQLite has no nested BEGIN, so the inner call would throw and
// the outer one roll back.
void LibraryDb::Write(const std::function<void()>& work) {
    if (!IsOpen()) throw PelorinError("The library is not open");
    // IMMEDIATE takes the write lock at once, so a busy file is reported before `work` has done
    // anything.
    if (!Exec("BEGIN IMMEDIATE")) Fail("The library cannot be written");
    try {
        work();
    } catch (...) {
        Exec("ROLLBACK");
        throw;
    }
    if (!Exec("COMMIT")) {
        // Copied first, because a ROLLBACK would replace the connection's error text.
        const std::string reason = conn_.ErrorText();
        // A failed COMMIT may leave the transaction open, as when the file is busy, or SQLite may
        // have rolled it back already; autocommit being off means it is still open.
        if (!sqlite3_get_autocommit(conn_.Handle())) Exec("ROLLBACK");
        throw PelorinError("The library did not keep a change: " + codec::Cp1254FromUtf8(reason));
    }
}

LibraryOpenResult LibraryDb::Open(const std::filesystem::path& file) {
    Close();
    file_ = file;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        const int rc = conn_.Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (rc != SQLITE_OK) return {Kind::Unreadable, 0, {}, conn_.ErrorText()};
        // What was watched is the user's alone; SQLite gives its journal
        // files the database's mode.
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace, ec);
        sqlite3_busy_timeout(conn_.Handle(), static_cast<int>(options_.busyTimeout.count()));
        // Comes after the permissions, because Migrate switches to WAL, which makes the journal
        // files. A new file has version 0, so the steps run from the first.
        LibraryOpenResult result = Migrate({Kind::Created, 0, {}, {}});
        return result;
    }
    LibraryOpenResult result = OpenExisting(file);
    if (result.kind != Kind::Replaced) return result;

    // Damaged: the file (with its journal files) goes aside under a dated
    // name that no earlier damage holds, and a new file takes its place.
    Close();
    const std::string base = file.filename().string() + ".damaged-" + Date(options_.now());
    std::filesystem::path aside = file.parent_path() / base;
    // The first free name wins: library.sqlite.damaged-2025-03-01, then the same with -2, then -3.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = file.parent_path() / (base + "-" + std::to_string(n));
    std::filesystem::rename(file, aside, ec);
    if (ec) return {Kind::Unreadable, 0, {}, ec.message()};
    // A journal left behind under the old name would be taken by SQLite for the new file's own.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
    }
    // The name is free now, so this call takes the creating branch. The kind and reason are then
    // rewritten to tell of the damage rather than of a plain creation.
    LibraryOpenResult made = Open(file);
    if (!made.Usable()) return made;
    made.kind = Kind::Replaced;
    made.setAside = aside;
    made.detail = result.detail;
    return made;
}

LibraryOpenResult LibraryDb::OpenExisting(const std::filesystem::path& file) {
    // Without SQLITE_OPEN_CREATE, a file that vanished since the check in Open is an error and not
    // silently made anew.
    int rc = conn_.Open(file, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        LibraryOpenResult result{
            IsDamage(rc) ? Kind::Replaced : Kind::Unreadable, 0, {}, conn_.ErrorText()};
        Close();
        return result;
    }
    sqlite3_busy_timeout(conn_.Handle(), static_cast<int>(options_.busyTimeout.count()));
    // Takes the error text before Close, while the connection still holds it. Codes that mean
    // neither damage nor a lock stay Unreadable.
    const auto failed = [this](int code) {
        LibraryOpenResult result{Kind::Unreadable, 0, {}, conn_.ErrorText()};
        if (IsDamage(code)) result.kind = Kind::Replaced;
        if (IsLock(code)) result.kind = Kind::Locked;
        if ((code & 0xFF) == SQLITE_READONLY) result.kind = Kind::Unreadable;
        Close();
        return result;
    };
    int version = 0;
    {
        // SQLite reads little on opening, so a damaged file often shows only here. A damage report
        // can also arrive as an ordinary row whose text is not "ok", hence the separate test
        // below.
        SqliteStatement check(conn_, "PRAGMA quick_check");
        if (!check.Ok()) return failed(check.PrepareResult());
        rc = check.Step();
        if (rc != SQLITE_ROW) return failed(rc);
        if (check.ColumnText(0) != "ok") {
            LibraryOpenResult result{Kind::Replaced, 0, {}, check.ColumnText(0)};
            Close();
            return result;
        }
    }
    {
        SqliteStatement read(conn_, "PRAGMA user_version");
        if (!read.Ok()) return failed(read.PrepareResult());
        rc = read.Step();
        if (rc != SQLITE_ROW) return failed(rc);
        version = static_cast<int>(read.ColumnInt(0));
    }
    // Tested before Migrate, so no schema step touches a file with an unknown version. A negative
    // version is answered as Newer too.
    if (version > LatestVersion() || version < 0) {
        Close();
        return {Kind::Newer, version, {}, {}};
    }
    return Migrate({Kind::Opened, version, {}, {}});
}

// Brings the schema from result.version to the newest. On success the result comes back unchanged,
// so its version stays the one found; on failure the database is closed.
LibraryOpenResult LibraryDb::Migrate(LibraryOpenResult result) {
    const auto failed = [&](Kind kind) {
        result.kind = kind;
        result.detail = conn_.ErrorText();
        // The code and text are read before the ROLLBACK below, which would overwrite them. A lock
        // or damage overrides the kind the caller passed.
        const int code = sqlite3_extended_errcode(conn_.Handle());
        if (IsLock(code)) result.kind = Kind::Locked;
        if (IsDamage(code)) result.kind = Kind::Replaced;
        if (!sqlite3_get_autocommit(conn_.Handle())) Exec("ROLLBACK");
        Close();
        return result;
    };
    // WAL lets the window read while a refresh writes; the foreign keys drop
    // a channel's videos with it.
    {
        SqliteStatement wal(conn_, "PRAGMA journal_mode=WAL");
        if (!wal.Ok() || wal.Step() != SQLITE_ROW) return failed(Kind::Unreadable);
    }
    // Both settings belong to the connection and not to the file, so each opening sets them again.
    // SQLite ignores foreign_keys inside a transaction, so it must come before the first BEGIN.
    if (!Exec("PRAGMA foreign_keys=ON") || !Exec("PRAGMA synchronous=NORMAL"))
        return failed(Kind::Unreadable);
    const auto steps = options_.migrations;
    for (int v = result.version; v < static_cast<int>(steps.size()); ++v) {
        // The version is read again under the write lock, so no other program can change it before
        // this step commits.
        if (!Exec("BEGIN IMMEDIATE")) return failed(Kind::Unreadable);
        // Another program may have migrated the file meanwhile.
        int now = 0;
        {
            SqliteStatement read(conn_, "PRAGMA user_version");
            if (!read.Ok() || read.Step() != SQLITE_ROW) return failed(Kind::Unreadable);
            now = static_cast<int>(read.ColumnInt(0));
        }
        if (now > v) {
            Exec("COMMIT");
            // The loop's ++v then lands on `now`: if v is 2 and the file is already at 4, v
            // becomes 3 and the next round runs step 4.
            v = now - 1;
            continue;
        }
        const std::string setVersion = "PRAGMA user_version=" + std::to_string(v + 1);
        if (!Exec(steps[v].sql) || !Exec(setVersion.c_str()) || !Exec("COMMIT"))
            return failed(Kind::Unreadable);
    }
    return result;
}

std::filesystem::path LibraryFileIn(const FileLayout& layout) {
    return layout.filesFolder / "library.sqlite";
}

// Puts the translated text before the path concerned: the set-aside copy for Replaced, the library
// file for the other problems. SQLite's reason follows in brackets when there is one.
std::string LibraryOpenMessage(const LibraryOpenResult& result, const std::filesystem::path& file,
                               const IniFile& ini, std::string_view langCode) {
    const auto text = [&](std::string_view key) { return LibraryText(ini, langCode, key); };
    const std::string name = codec::Cp1254FromUtf8(file.string());
    const std::string detail =
        result.detail.empty() ? std::string() : " (" + codec::Cp1254FromUtf8(result.detail) + ")";
    switch (result.kind) {
        case Kind::Opened:
        case Kind::Created:
            return {};
        case Kind::Replaced:
            return text("libdamaged") + " " + codec::Cp1254FromUtf8(result.setAside.string()) +
                   detail;
        case Kind::Locked:
            return text("liblocked") + " " + name + detail;
        case Kind::Unreadable:
            return text("libunreadable") + " " + name + detail;
        case Kind::Newer:
            return text("libnewer") + " " + name;
    }
    return {};
}

}  // namespace pelorin
