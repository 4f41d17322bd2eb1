#pragma once
// Thin RAII wrappers over sqlite3 connections and prepared statements. Every
// value reaches SQL through a bound parameter.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelorin {

class SqliteConnection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // sqlite3_open_v2 with `flags`; returns the result code. The connection
    // is closed again when opening fails.
    int Open(const std::filesystem::path& file, int flags);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }
    std::string ErrorText() const;  // last error of this connection, UTF-8

  private:
    sqlite3* db_ = nullptr;
    std::string lastOpenError_;
};

class SqliteStatement {
  public:
    // Check Ok() before use; a failed prepare leaves the reason in the
    // connection's ErrorText().
    SqliteStatement(const SqliteConnection& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    int PrepareResult() const { return prepareResult_; }

    void BindText(int index, std::string_view utf8);
    void BindInt(int index, std::int64_t value);
    void BindBlob(int index, std::string_view bytes);

    int Step();  // SQLITE_ROW, SQLITE_DONE or an error code

    std::string ColumnText(int column) const;  // UTF-8; NULL reads as empty
    std::int64_t ColumnInt(int column) const;
    std::string ColumnBlob(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

}  // namespace pelorin
