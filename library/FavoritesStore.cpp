/*
 * Holds the favourites as code page 1254 rows in memory, backed by a SQLite table in UTF-8, and
 * tells listeners when they change. Open loads the whole table into rows_. Add, SetPicture and
 * DeleteCurrent write to the database first and touch rows_ only once that has succeeded, so a
 * failed write throws and leaves the list as it was. current_ is an index into rows_, or -1 for
 * none. liveColumns_, settled while the file is opened, decides whether the live rows' columns are
 * read and written.
 */
#include "library/FavoritesStore.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <set>

#include "library/SqliteStatement.h"
#include "search/Sources.h"
#include "settings/Codec.h"
#include "settings/Error.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

// Load refuses a table that lacks one of these, including PICTURE, DURATION and CATEGORY, which
// the statements below neither read nor write.
constexpr std::array<const char*, 10> kColumns = {
    "KEY", "VIDEO", "CAPTION", "PICTURE", "DURATION", "VIEWS", "DATE", "SOURCE", "CATEGORY", "IMG"};
// The live rows' columns, added to an older file when it is opened.
constexpr std::array<const char*, 4> kLiveColumns = {"WATCH", "CHANNEL", "CHANNELID", "PUBLISHED"};
// These limits count characters, not bytes, and are applied to the UTF-8 text.
constexpr std::size_t kWatchChars = 255;
constexpr std::size_t kChannelChars = 120;
constexpr std::size_t kPublishedChars = 40;
constexpr std::size_t kCaptionChars = 100;
constexpr std::size_t kVideoChars = 30;
// Every source's name fits whole, so a favourite plays, downloads and
// groups under its own source.
constexpr std::size_t kSourceChars = kSourceNameLimit;

// Error messages are code page 1254 text, so the path is converted before it goes into one.
std::string Quoted(const std::filesystem::path& file) {
    return "\"" + codec::Cp1254FromUtf8(file.string()) + "\"";
}

// Takes code page 1254 but returns UTF-8, ready to bind to a statement.
std::string Cut(std::string_view cp1254, std::size_t chars) {
    return Utf8Prefix(codec::Utf8FromCp1254(cp1254), chars);
}

}  // namespace

// Cuts only where a character starts, so none is split. With maxChars 2, the four bytes of "aşb"
// have leads at 0, 1 and 3; the lead at 3 finds two characters counted already, and the first
// three bytes, "aş", are returned. Shorter text comes back whole.
std::string Utf8Prefix(std::string_view utf8, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx; any other byte starts a character.
        const bool lead = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        if (lead && chars++ == maxChars) return std::string(utf8.substr(0, i));
    }
    return std::string(utf8);
}

struct FavoritesStore::Db {
    SqliteConnection conn;
};

FavoritesStore::FavoritesStore(FavoritesOptions options) : options_(std::move(options)) {}

FavoritesStore::~FavoritesStore() = default;

bool FavoritesStore::Active() const { return db_ != nullptr; }

// Needs db_ to be set, and must come right after the failed call, because a later SQLite call on
// the connection can replace the error text.
void FavoritesStore::Fail(const std::string& what) const {
    throw PelorinError(what + ": " + codec::Cp1254FromUtf8(db_->conn.ErrorText()));
}

void FavoritesStore::Write(SqliteStatement& statement, const std::string& where) {
    if (statement.Step() == SQLITE_DONE) return;
    // Put together before the ROLLBACK below, which would overwrite the connection's error.
    const std::string message = where + ": " + codec::Cp1254FromUtf8(db_->conn.ErrorText());
    // A commit that timed out on a lock may leave the implicit transaction
    // open; roll it back so that no half-written change lingers.
    if (!sqlite3_get_autocommit(db_->conn.Handle())) {
        sqlite3_exec(db_->conn.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw PelorinError(message);
}

void FavoritesStore::Open(const std::filesystem::path& file) {
    // The previous list goes first, so if the new file cannot be opened the store stays closed and
    // empty.
    Close();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        throw PelorinError("The favourites database " + Quoted(file) + " does not exist");
    }
    auto db = std::make_unique<Db>();
    if (db->conn.Open(file, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        throw PelorinError("Cannot open the favourites database " + Quoted(file) + ": " +
                           codec::Cp1254FromUtf8(db->conn.ErrorText()));
    }
    // When another connection holds a lock, SQLite retries for this long before a statement fails
    // as busy.
    sqlite3_busy_timeout(db->conn.Handle(), static_cast<int>(options_.busyTimeout.count()));
    // Load works through db_ and file_, so both are set before it runs; the catch block closes the
    // store again if it throws.
    db_ = std::move(db);
    file_ = file;
    try {
        Load();
    } catch (...) {
        db_.reset();
        rows_.clear();
        throw;
    }
    Notify([](FavoritesListener& l) { l.AboutToReset(); });
    current_ = rows_.empty() ? -1 : 0;
    Notify([](FavoritesListener& l) { l.Reset(); });
    Notify([this](FavoritesListener& l) { l.CurrentChanged(current_); });
}

void FavoritesStore::Load() {
    const std::string where = "Cannot open the favourites database " + Quoted(file_);
    SqliteStatement table(db_->conn,
                          "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                          "COLLATE NOCASE");
    if (!table.Ok()) Fail(where);
    table.BindText(1, "FAVORITES");
    const int rc = table.Step();
    // SQLITE_DONE without a row means the query ran and found no such table; any other code but
    // SQLITE_ROW is a database error and carries SQLite's text.
    if (rc == SQLITE_DONE) {
        throw PelorinError("The favourites database " + Quoted(file_) + " has no table FAVORITES");
    }
    if (rc != SQLITE_ROW) Fail(where);

    SqliteStatement info(db_->conn, "SELECT name FROM pragma_table_info(?1)");
    if (!info.Ok()) Fail(where);
    info.BindText(1, "FAVORITES");
    // Names go in as upper case because SQLite ignores case in column names: a column declared as
    // "video" must still match VIDEO.
    std::set<std::string> names;
    while (info.Step() == SQLITE_ROW) names.insert(UpperAscii(info.ColumnText(0)));
    for (const char* column : kColumns) {
        if (!names.count(column)) {
            throw PelorinError("The table FAVORITES in " + Quoted(file_) + " has no column " +
                               column);
        }
    }

    // Has to come before the SELECT, whose column list depends on liveColumns_.
    AddLiveColumns(names);
    SqliteStatement select(
        db_->conn, liveColumns_ ? "SELECT \"KEY\", VIDEO, CAPTION, SOURCE, VIEWS, \"DATE\", IMG, "
                                  "WATCH, CHANNEL, CHANNELID, PUBLISHED "
                                  "FROM FAVORITES ORDER BY \"KEY\""
                                : "SELECT \"KEY\", VIDEO, CAPTION, SOURCE, VIEWS, \"DATE\", IMG "
                                  "FROM FAVORITES ORDER BY \"KEY\"");
    if (!select.Ok()) Fail(where);
    // Rows gather in a local vector, so rows_ is replaced only after a complete read.
    std::vector<Favorite> rows;
    int step;
    while ((step = select.Step()) == SQLITE_ROW) {
        Favorite f;
        // Both SELECTs start with the same seven columns, so indexes 0 to 6 hold for either; 7 to
        // 10 exist only with the live columns.
        f.key = select.ColumnInt(0);
        f.video = codec::Cp1254FromUtf8(select.ColumnText(1));
        f.caption = codec::Cp1254FromUtf8(select.ColumnText(2));
        f.source = codec::Cp1254FromUtf8(select.ColumnText(3));
        f.views = select.ColumnInt(4);
        f.date = codec::Cp1254FromUtf8(select.ColumnText(5));
        f.img = select.ColumnBlob(6);
        if (liveColumns_) {
            f.watch = codec::Cp1254FromUtf8(select.ColumnText(7));
            f.channel = codec::Cp1254FromUtf8(select.ColumnText(8));
            f.channelId = codec::Cp1254FromUtf8(select.ColumnText(9));
            f.published = codec::Cp1254FromUtf8(select.ColumnText(10));
        }
        rows.push_back(std::move(f));
    }
    // The loop stops at any code but SQLITE_ROW; only SQLITE_DONE means that the last row was
    // reached.
    if (step != SQLITE_DONE) Fail(where);
    rows_ = std::move(rows);
}

// `names` holds the table's columns in upper case. A failure here does not throw: liveColumns_
// stays false, and the file opens with its older columns only.
void FavoritesStore::AddLiveColumns(const std::set<std::string>& names) {
    liveColumns_ = std::all_of(kLiveColumns.begin(), kLiveColumns.end(),
                               [&](const char* column) { return names.count(column) > 0; });
    if (liveColumns_) return;
    // All the columns or none, in one transaction: ADD COLUMN keeps every
    // row, with the new fields empty.
    std::string sql = "BEGIN IMMEDIATE;";
    for (const char* column : kLiveColumns) {
        // Only the missing columns are added: a table that has WATCH already gets three ALTER
        // statements, since adding an existing column would fail the whole batch.
        if (!names.count(column))
            sql += std::string("ALTER TABLE FAVORITES ADD COLUMN ") + column + " TEXT;";
    }
    sql += "COMMIT;";
    // sqlite3_exec stops at the first error, so COMMIT is not reached and the transaction can stay
    // open, which the autocommit test shows. If BEGIN itself failed, there is nothing to roll
    // back.
    if (sqlite3_exec(db_->conn.Handle(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        liveColumns_ = true;
    } else if (!sqlite3_get_autocommit(db_->conn.Handle())) {
        sqlite3_exec(db_->conn.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void FavoritesStore::Close() {
    // A store that is already closed and empty sends no notices, so closing twice does not reset
    // the views again.
    if (!db_ && rows_.empty() && current_ < 0) return;
    Notify([](FavoritesListener& l) { l.AboutToReset(); });
    db_.reset();
    rows_.clear();
    current_ = -1;
    Notify([](FavoritesListener& l) { l.Reset(); });
    Notify([](FavoritesListener& l) { l.CurrentChanged(-1); });
}

void FavoritesStore::SetCurrent(int index) {
    // An index outside the list means no current row, rather than the nearest one.
    const int next = index >= 0 && index < RowCount() ? index : -1;
    if (next == current_) return;
    current_ = next;
    Notify([this](FavoritesListener& l) { l.CurrentChanged(current_); });
}

// The day is local time and the time of day is literal zeros in the format, so every favourite
// added on one day gets the same text.
std::string FavoritesStore::Today() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(options_.now());
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d 00:00:00", &local);
    return text;
}

// The row's fields go through the same cut and conversions as in Add, because rows_ holds the
// shortened text: a 40-character id is compared by its first 30 characters. Returns -1 when there
// is no match.
int FavoritesStore::IndexOf(const ResultRow& row) const {
    const std::string video = codec::Cp1254FromUtf8(Cut(row.VIDEO, kVideoChars));
    const std::string source = codec::Cp1254FromUtf8(Cut(row.SOURCE, kSourceChars));
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Favorite& f) {
        return f.video == video && f.source == source;
    });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

// Does not look for duplicates; Favorites::Add asks IndexOf first. Throws when the store is closed
// or the insert fails, in both cases before rows_ changes.
std::int64_t FavoritesStore::Add(const ResultRow& row) {
    if (!db_) throw PelorinError("The favourites database is not open");
    Favorite f;
    const std::string caption = Cut(row.BASLIK, kCaptionChars);
    const std::string video = Cut(row.VIDEO, kVideoChars);
    const std::string source = Cut(row.SOURCE, kSourceChars);
    f.views = row.HIT;
    f.date = Today();
    f.img = row.IMG;
    // Without the live columns these stay empty in memory too, so the row looks the same now as
    // after the next load.
    const std::string watch = liveColumns_ ? Cut(row.IZLE, kWatchChars) : std::string();
    const std::string channel = liveColumns_ ? Cut(row.KANAL, kChannelChars) : std::string();
    const std::string channelId = liveColumns_ ? Cut(row.KANALID, kChannelChars) : std::string();
    const std::string published = liveColumns_ ? Cut(row.YAYIN, kPublishedChars) : std::string();

    const std::string where = "Cannot add the favourite to " + Quoted(file_);
    SqliteStatement insert(
        db_->conn, liveColumns_
                       ? "INSERT INTO FAVORITES (VIDEO, CAPTION, VIEWS, \"DATE\", SOURCE, IMG, "
                         "WATCH, CHANNEL, CHANNELID, PUBLISHED) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                       : "INSERT INTO FAVORITES (VIDEO, CAPTION, VIEWS, \"DATE\", SOURCE, IMG) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert.Ok()) Fail(where);
    insert.BindText(1, video);
    insert.BindText(2, caption);
    insert.BindInt(3, f.views);
    insert.BindText(4, f.date);
    insert.BindText(5, source);
    insert.BindBlob(6, f.img);
    if (liveColumns_) {
        insert.BindText(7, watch);
        insert.BindText(8, channel);
        insert.BindText(9, channelId);
        insert.BindText(10, published);
    }
    Write(insert, where);
    // KEY is the table's INTEGER PRIMARY KEY, so it is the new rowid.
    f.key = sqlite3_last_insert_rowid(db_->conn.Handle());
    // Converted back from the cut text, not copied from `row`, so the list holds what was written
    // to the file.
    f.video = codec::Cp1254FromUtf8(video);
    f.caption = codec::Cp1254FromUtf8(caption);
    f.source = codec::Cp1254FromUtf8(source);
    f.watch = codec::Cp1254FromUtf8(watch);
    f.channel = codec::Cp1254FromUtf8(channel);
    f.channelId = codec::Cp1254FromUtf8(channelId);
    f.published = codec::Cp1254FromUtf8(published);

    // The new row goes at the end, so the old count is its index: with three rows it becomes row
    // 3.
    const int index = RowCount();
    Notify([index](FavoritesListener& l) { l.RowAboutToBeAdded(index); });
    rows_.push_back(std::move(f));
    Notify([index](FavoritesListener& l) { l.RowAdded(index); });
    // Follows RowAdded, so listeners know of the row before it is named as current.
    SetCurrent(index);
    return rows_[static_cast<std::size_t>(index)].key;
}

// Fills in a missing picture only. Returns false, with nothing written, when the store is closed,
// `jpeg` is empty, the key is unknown or the row has a picture already.
bool FavoritesStore::SetPicture(std::int64_t key, const std::string& jpeg) {
    if (!db_ || jpeg.empty()) return false;
    const auto row =
        std::find_if(rows_.begin(), rows_.end(), [key](const Favorite& f) { return f.key == key; });
    if (row == rows_.end() || !row->img.empty()) return false;
    SqliteStatement update(db_->conn,
                           "UPDATE FAVORITES SET IMG = ?1 WHERE \"KEY\" = ?2 "
                           "AND (IMG IS NULL OR length(IMG) = 0)");
    const std::string where = "Cannot store the picture in " + Quoted(file_);
    if (!update.Ok()) Fail(where);
    update.BindBlob(1, jpeg);
    update.BindInt(2, key);
    Write(update, where);
    row->img = jpeg;
    const int index = static_cast<int>(row - rows_.begin());
    Notify([index](FavoritesListener& l) { l.RowChanged(index); });
    return true;
}

// Does nothing when the store is closed or no row is current.
void FavoritesStore::DeleteCurrent() {
    if (!db_ || current_ < 0) return;
    const int index = current_;
    SqliteStatement erase(db_->conn, "DELETE FROM FAVORITES WHERE \"KEY\" = ?1");
    const std::string where = "Cannot delete the favourite from " + Quoted(file_);
    if (!erase.Ok()) Fail(where);
    erase.BindInt(1, rows_[static_cast<std::size_t>(index)].key);
    Write(erase, where);

    Notify([index](FavoritesListener& l) { l.RowAboutToBeRemoved(index); });
    rows_.erase(rows_.begin() + index);
    Notify([index](FavoritesListener& l) { l.RowRemoved(index); });
    // The row after the deleted one moves into its index and becomes current. Deleting index 4 of
    // five rows leaves four, so min(4, 3) picks the new last row; deleting the only row gives
    // min(0, -1), which is -1.
    current_ = std::min(index, RowCount() - 1);
    // Sent directly, not through SetCurrent, which stays silent when the number is unchanged: here
    // the same index can now mean another row.
    Notify([this](FavoritesListener& l) { l.CurrentChanged(current_); });
}

void FavoritesStore::AddListener(FavoritesListener* listener) { listeners_.push_back(listener); }

// Removes every entry for this pointer, so a listener that was added twice is gone after one call.
void FavoritesStore::RemoveListener(FavoritesListener* listener) {
    std::erase(listeners_, listener);
}

void FavoritesStore::Notify(const std::function<void(FavoritesListener&)>& call) {
    const auto listeners = listeners_;  // a listener may unregister itself
    // A listener removed during this round is still called from the copy, so it has to stay alive
    // until the round ends.
    for (FavoritesListener* l : listeners) call(*l);
}

}  // namespace pelorin
