/*
 * Builds a database by running the schema's SQL on a temporary file, which WriteSafely then places
 * at the wanted path. ApplySchema runs inside the fill callback, and `error` and `schemaApplied`
 * carry its result out to the code that words the failure.
 */
#include "library/FavoritesFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "library/SqliteStatement.h"
#include "settings/SafeFile.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// Runs the schema on the empty file `file`; false with `error` on failure.
bool ApplySchema(const std::filesystem::path& file, const std::string& sql, std::string& error) {
    SqliteConnection db;
    // Without SQLITE_OPEN_CREATE the file must exist already; SQLite takes an empty file as a new
    // database.
    if (db.Open(file, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + db.ErrorText();
        return false;
    }
    char* message = nullptr;
    // The schema is our own file from the source tree, not outside input.
    if (sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied before sqlite3_free; it can be null, and
        // then the connection's text serves.
        error = "schema failed: " + std::string(message ? message : db.ErrorText());
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace

Result<FavoritesFileResult> CreateFavoritesFile(const std::filesystem::path& schemaFile,
                                                const std::filesystem::path& out) {
    using Made = Result<FavoritesFileResult>;
    std::string error;
    std::error_code ec;
    // symlink_status does not follow a link, so even a link that points nowhere counts as present
    // and is left alone.
    if (std::filesystem::exists(std::filesystem::symlink_status(out, ec))) {
        return FavoritesFileResult::AlreadyThere;
    }
    const Result<std::string> sql = ReadWholeFile(schemaFile);
    if (!sql) return Made::Failure("cannot read " + schemaFile.string());
    bool schemaApplied = false;
    const auto fill = [&](int, const std::filesystem::path& temp) {
        schemaApplied = ApplySchema(temp, *sql, error);
        // EIO only tells WriteSafely that filling failed; the reason is already in `error`.
        return schemaApplied ? 0 : EIO;
    };
    // Linked into place: a file that appeared meanwhile is not replaced.
    const std::optional<FileWriteFailure> failure =
        WriteSafely(out, {0644, Placing::kIfMissing, Keeping::kKept}, fill);
    if (!failure) return FavoritesFileResult::Created;
    using Step = FileWriteFailure::Step;
    if (failure->step == Step::kPlace && failure->error == EEXIST) {
        return FavoritesFileResult::AlreadyThere;
    }
    // When the schema failed, neither branch below applies, and ApplySchema's text is what the
    // caller gets.
    if (failure->step == Step::kCreate) {
        error = "cannot create a file beside " + out.string() + ": " + ErrnoText(failure->error);
    } else if (schemaApplied) {
        error = "cannot create " + out.string() + ": " + ErrnoText(failure->error);
    }
    return Made::Failure(error);
}

}  // namespace pelorin
