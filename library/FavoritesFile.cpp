#include "library/FavoritesFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "library/SqliteStatement.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

std::string ErrnoText() { return std::generic_category().message(errno); }

// Runs the schema on the empty file `file`; false with `error` on failure.
bool ApplySchema(const std::filesystem::path& file, const std::string& sql, std::string& error) {
    SqliteConnection db;
    if (db.Open(file, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + db.ErrorText();
        return false;
    }
    char* message = nullptr;
    // The schema is our own file from the source tree, not outside input.
    if (sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = "schema failed: " + std::string(message ? message : db.ErrorText());
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace

FavoritesFileResult CreateFavoritesFile(const std::filesystem::path& schemaFile,
                                        const std::filesystem::path& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(out, ec))) {
        return FavoritesFileResult::AlreadyThere;
    }
    const std::optional<std::string> sql = ReadWholeFile(schemaFile);
    if (!sql) {
        error = "cannot read " + schemaFile.string();
        return FavoritesFileResult::Failed;
    }
    std::string pattern = out.string() + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file beside " + out.string() + ": " + ErrnoText();
        return FavoritesFileResult::Failed;
    }
    fchmod(fd, 0644);
    close(fd);
    const std::filesystem::path temp = pattern;
    auto result = FavoritesFileResult::Failed;
    if (ApplySchema(temp, *sql, error)) {
        // link() fails instead of replacing a file that appeared meanwhile.
        if (link(temp.c_str(), out.c_str()) == 0) {
            result = FavoritesFileResult::Created;
        } else if (errno == EEXIST) {
            result = FavoritesFileResult::AlreadyThere;
        } else {
            error = "cannot create " + out.string() + ": " + ErrnoText();
        }
    }
    std::filesystem::remove(temp, ec);
    return result;
}

}  // namespace pelorin
