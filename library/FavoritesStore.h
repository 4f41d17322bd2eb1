#pragma once
// The favourites table FAVORITES of the database file "Tarvesk.sys". The
// store only opens, reads, appends to and deletes from an existing file; the
// schema lives in library/schema/favorites.sql. After Open every row is kept
// in memory in KEY order, and one of them may be the current favourite.
// Text in and out is code page 1254; the file holds UTF-8.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "search/ResultTable.h"

namespace pelorin {

class SqliteStatement;

struct Favorite {
    std::int64_t key = 0;
    std::string video;
    std::string caption;
    std::string source;
    std::int64_t views = 0;
    std::string date;  // "YYYY-MM-DD 00:00:00", local
    std::string img;   // JPEG bytes or empty
    // A live row's watch address, its channel's name and id, and when it
    // was published; empty for other rows.
    std::string watch, channel, channelId, published;
};

// Each change is announced before and after it, the way item models need.
class FavoritesListener {
  public:
    virtual ~FavoritesListener() = default;
    virtual void RowAboutToBeAdded(int /*index*/) {}
    virtual void RowAdded(int /*index*/) {}
    virtual void RowAboutToBeRemoved(int /*index*/) {}
    virtual void RowRemoved(int /*index*/) {}
    virtual void AboutToReset() {}
    virtual void Reset() {}  // after Open and Close
    virtual void CurrentChanged(int /*index*/) {}
    virtual void RowChanged(int /*index*/) {}  // its picture arrived
};

struct FavoritesOptions {
    // How long a statement waits for another program's lock on the file.
    std::chrono::milliseconds busyTimeout{5000};
    // Clock for the DATE of new rows.
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
};

class FavoritesStore {
  public:
    explicit FavoritesStore(FavoritesOptions options = {});
    ~FavoritesStore();
    FavoritesStore(const FavoritesStore&) = delete;
    FavoritesStore& operator=(const FavoritesStore&) = delete;

    // Opens an existing file and loads the table; the first row becomes
    // current. A file made before the live rows' columns (WATCH, CHANNEL,
    // CHANNELID, PUBLISHED) gets them, its rows kept; when it cannot be
    // changed (another program holding it, say) it is used as it is, and its
    // favourites keep no such fields. Throws PelorinError (missing file, not
    // a database, missing table or column); the store is then closed.
    void Open(const std::filesystem::path& file);
    void Close();
    bool Active() const;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    const Favorite& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    bool HasCurrent() const { return current_ >= 0; }
    int CurrentIndex() const { return current_; }                 // -1 when none
    void SetCurrent(int index);                                   // out of range: none
    const Favorite& CurrentRow() const { return Row(current_); }  // needs HasCurrent()

    // The favourite of the same video (VIDEO) from the same source (SOURCE)
    // as the result row, both as a favourite stores them; -1 when none.
    int IndexOf(const ResultRow& row) const;

    // Appends the result row as a new favourite and commits it before
    // returning; the new row becomes current. Returns its KEY. Throws
    // PelorinError when the store is closed or the write fails (nothing
    // changes then).
    std::int64_t Add(const ResultRow& row);

    // The picture of a favourite added before its result's picture came:
    // stored, and committed, only while the favourite with `key` still has
    // none. False when there is no such favourite any more, or it has a
    // picture. Throws PelorinError when the write fails.
    bool SetPicture(std::int64_t key, const std::string& jpeg);

    // Deletes the current favourite from the file at once; the next row, or
    // the previous after the last, becomes current. Nothing without a current
    // row. Throws PelorinError when the file refuses the delete.
    void DeleteCurrent();

    void AddListener(FavoritesListener* listener);
    void RemoveListener(FavoritesListener* listener);

  private:
    struct Db;
    void Load();
    void AddLiveColumns(const std::set<std::string>& names);
    void Notify(const std::function<void(FavoritesListener&)>& call);
    [[noreturn]] void Fail(const std::string& what) const;
    void Write(SqliteStatement& statement, const std::string& where);
    std::string Today() const;

    FavoritesOptions options_;
    std::unique_ptr<Db> db_;
    std::filesystem::path file_;
    std::vector<Favorite> rows_;
    int current_ = -1;
    bool liveColumns_ = false;  // the file has WATCH, CHANNEL, CHANNELID and PUBLISHED
    std::vector<FavoritesListener*> listeners_;
};

// The first `maxChars` characters of a UTF-8 text, never cutting a sequence.
std::string Utf8Prefix(std::string_view utf8, std::size_t maxChars);

}  // namespace pelorin
