/*
 * Maps download items to rows of the downloads table and back. BindItem and ReadItem are mirror
 * images tied together by the column order in kColumns, which the insert, update and select
 * statements share. Changes run inside LibraryDb::Write, where a failed check or step throws and
 * so rolls the transaction back. Reading puts a fallback in place of enumeration numbers out of
 * range, so one odd value does not cost the whole list.
 */
#include "library/db/DownloadListStore.h"

#include <cmath>

#include "settings/Codec.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// The order is a contract: the select puts id in column 0, so column n here is also parameter n in
// BindItem and column n in ReadItem. A new column needs a matching change in both, and in the
// placeholders of the insert and the update.
constexpr const char* kColumns =
    "title, source, watch, height, sound_only, subtitles, target, work_folder, state, outcome, "
    "error, system_error, percent, size, saved, side_files, external";

std::string SideFilesText(const std::vector<fs::path>& files) {
    std::string text;
    for (const fs::path& file : files) text += file.native() + "\n";
    return text;
}

// Splits at line ends and skips empty pieces, so the final "\n" from SideFilesText adds no entry
// and an empty text gives an empty list.
std::vector<fs::path> SideFilesOf(const std::string& text) {
    std::vector<fs::path> files;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) files.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return files;
}

// Binds the item's fields to parameters 1..17, in kColumns' order.
void BindItem(SqliteStatement& s, const DownloadItem& item) {
    s.BindText(1, codec::Utf8FromCp1254(item.title));
    s.BindText(2, item.source);
    s.BindText(3, codec::Utf8FromCp1254(item.watch));
    s.BindInt(4, item.choice.height);
    s.BindInt(5, item.choice.soundOnly ? 1 : 0);
    s.BindInt(6, static_cast<int>(item.choice.subtitles));
    s.BindBlob(7, item.target.native());
    s.BindBlob(8, item.workFolder.native());
    s.BindInt(9, static_cast<int>(item.state));
    s.BindInt(10, static_cast<int>(item.outcome));
    s.BindText(11, codec::Utf8FromCp1254(item.error));
    s.BindInt(12, item.systemError);
    // Kept as whole tenths: 42.3 is stored as 423. -1 stands for no percentage, which 0 could not,
    // being a real value.
    s.BindInt(13, item.progress.percent ? std::lround(*item.progress.percent * 10) : -1);
    s.BindText(14, item.progress.size);
    s.BindBlob(15, item.saved.native());
    s.BindBlob(16, SideFilesText(item.sideFiles));
    s.BindInt(17, item.external ? 1 : 0);
}

// A stored number back into an enumeration of `count` values; `fallback` for any other.
template <class E>
E EnumOf(std::int64_t value, int count, E fallback) {
    // The range is tested before the cast, so a number outside 0..count-1 never becomes an
    // enumerator.
    return value >= 0 && value < count ? static_cast<E>(value) : fallback;
}

// Speed and time left are not among the columns, so they keep their defaults in a loaded item.
DownloadItem ReadItem(const SqliteStatement& s) {
    DownloadItem item;
    item.id = s.ColumnInt(0);
    item.title = codec::Cp1254FromUtf8(s.ColumnText(1));
    item.source = s.ColumnText(2);
    item.watch = codec::Cp1254FromUtf8(s.ColumnText(3));
    item.choice.height = static_cast<int>(s.ColumnInt(4));
    item.choice.soundOnly = s.ColumnInt(5) != 0;
    item.choice.subtitles = EnumOf(s.ColumnInt(6), 3, SubtitleChoice::None);
    item.target = s.ColumnBlob(7);
    item.workFolder = s.ColumnBlob(8);
    item.state = EnumOf(s.ColumnInt(9), 5, DownloadState::Failed);
    item.outcome = EnumOf(s.ColumnInt(10), static_cast<int>(ToolOutcome::kSuspended) + 1,
                          ToolOutcome::kToolFailed);
    item.error = codec::Cp1254FromUtf8(s.ColumnText(11));
    item.systemError = static_cast<int>(s.ColumnInt(12));
    // The -1 of an unknown percentage fails this test, as does a number above 1000, and percent
    // stays unset.
    if (const std::int64_t tenths = s.ColumnInt(13); tenths >= 0 && tenths <= 1000) {
        item.progress.percent = static_cast<double>(tenths) / 10;
    }
    item.progress.size = s.ColumnText(14);
    item.saved = s.ColumnBlob(15);
    item.sideFiles = SideFilesOf(s.ColumnBlob(16));
    item.external = s.ColumnInt(17) != 0;
    return item;
}

}  // namespace

std::vector<DownloadItem> DownloadListStore::LoadDownloads() {
    SqliteStatement s(db_.Connection(),
                      std::string("SELECT id, ") + kColumns + " FROM downloads ORDER BY id");
    db_.Check(s);
    std::vector<DownloadItem> items;
    while (s.Step() == SQLITE_ROW) items.push_back(ReadItem(s));
    return items;
}

// The item's own id is not bound; the row's id comes from SQLite and is returned for the caller to
// use.
std::int64_t DownloadListStore::AddDownload(const DownloadItem& item) {
    std::int64_t id = 0;
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), std::string("INSERT INTO downloads (") + kColumns +
                                                ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                                "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
        db_.Check(s);
        BindItem(s, item);
        db_.Run(s);
        // Read inside the transaction, right after the insert, since a later insert on this
        // connection would change the answer.
        id = sqlite3_last_insert_rowid(db_.Connection().Handle());
    });
    return id;
}

void DownloadListStore::UpdateDownload(const DownloadItem& item) {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(),
                          "UPDATE downloads SET (" + std::string(kColumns) +
                              ") = (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                              "?15, ?16, ?17) WHERE id = ?18");
        db_.Check(s);
        BindItem(s, item);
        // The id follows the 17 shared columns. An id with no row changes nothing and raises no
        // error.
        s.BindInt(18, item.id);
        db_.Run(s);
    });
}

void DownloadListStore::RemoveDownload(std::int64_t id) {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), "DELETE FROM downloads WHERE id = ?1");
        db_.Check(s);
        s.BindInt(1, id);
        db_.Run(s);
    });
}

}  // namespace pelorin
