/*
 * Ties sqlite3 connections and prepared statements to the lifetime of C++ objects. A statement is
 * prepared in its constructor, bound, stepped, read by column and finalized in its destructor;
 * opening, preparing and stepping report SQLite result codes.
 */
#include "library/SqliteStatement.h"

namespace pelorin {

SqliteConnection::~SqliteConnection() { Close(); }

int SqliteConnection::Open(const std::filesystem::path& file, int flags) {
    Close();
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, whose message is lost on closing, so the
        // text is copied before Close().
        lastOpenError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Close();
    }
    return rc;
}

void SqliteConnection::Close() {
    // With statements still unfinalized, sqlite3_close_v2 defers the real close until the last is
    // finalized, so a SqliteStatement may outlive Close().
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqliteConnection::ErrorText() const {
    return db_ ? sqlite3_errmsg(db_) : lastOpenError_;
}

SqliteStatement::SqliteStatement(const SqliteConnection& db, std::string_view sql) {
    prepareResult_ =
        sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    // Empty SQL prepares with SQLITE_OK but no statement, so Ok() is false although
    // PrepareResult() shows no error.
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::BindText(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
    // Parameters count from 1, columns from 0.
    sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::BindInt(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
    // A null pointer would bind NULL; an empty picture stays an empty blob.
    if (bytes.empty()) {
        sqlite3_bind_zeroblob(stmt_, index, 0);
    } else {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }
}

int SqliteStatement::Step() { return sqlite3_step(stmt_); }

std::string SqliteStatement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::ColumnBlob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    // SQLite returns null for a zero-length blob too, so NULL and empty read alike.
    if (!data) return {};
    return std::string(static_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

}  // namespace pelorin
