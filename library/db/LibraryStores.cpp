/*
 * Turns each call on the stores into SQL on a LibraryDb: changes run inside db_.Write, while reads
 * prepare a statement on the connection and copy the rows out. History and queue share one column
 * list, binder and reader for a video. Queue stepping builds on List and Current, and only
 * SetCurrent sets the mark. A channel refresh ends in StoreVideos or StoreError; Feed joins the
 * stored rows with their channels and sorts them in memory, since the sources' order comes from
 * Sources() and not from a table.
 */
#include "library/db/LibraryStores.h"

#include <algorithm>
#include <cstdio>

#include "search/LiveFilters.h"
#include "search/Sources.h"

namespace pelorin {
namespace {

// Only the bytes A to Z change, so multi-byte UTF-8 characters pass through intact; 'É' and 'é'
// therefore stay different in a search.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Fills seven consecutive parameters in the order of kVideoColumns. SQLite numbers parameters from
// 1, so with first = 1 the video takes ?1 to ?7 and the caller's own values start at ?8.
void BindVideo(SqliteStatement& s, int first, const LibraryVideo& v) {
    s.BindText(first, v.source);
    s.BindText(first + 1, v.video);
    s.BindText(first + 2, v.watch);
    s.BindText(first + 3, v.title);
    s.BindText(first + 4, v.channel);
    s.BindText(first + 5, v.picture);
    s.BindInt(first + 6, v.duration);
}

// Result columns count from 0, unlike parameters: after a leading id the video lies in columns 1
// to 7, and what the query adds starts at 8.
LibraryVideo ReadVideo(const SqliteStatement& s, int first) {
    LibraryVideo v;
    v.source = s.ColumnText(first);
    v.video = s.ColumnText(first + 1);
    v.watch = s.ColumnText(first + 2);
    v.title = s.ColumnText(first + 3);
    v.channel = s.ColumnText(first + 4);
    v.picture = s.ColumnText(first + 5);
    v.duration = s.ColumnInt(first + 6);
    return v;
}

// BindVideo and ReadVideo go by number alone, so a column added or moved here must change in both,
// and in the literal 8 and 9 that the history queries read after it.
constexpr const char* kVideoColumns = "source, video, watch, title, channel, picture, duration";

// A name that is not in the table gets the table's size, and so ranks after the known sources.
int SourceRank(const std::string& name) {
    const auto all = Sources();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name) return static_cast<int>(i);
    return static_cast<int>(all.size());
}

}  // namespace

// History

void HistoryStore::Played(const LibraryVideo& video, std::int64_t when,
                          std::optional<std::int64_t> position) {
    // An upsert on the table's UNIQUE (source, video), so a replay keeps its row and id. An empty
    // text or a zero duration leaves the stored value. ?10 tells a missing position from a real 0:
    // with 95 stored, no position binds ?8 = 0 and ?10 = 0 and 95 stays, while a given 0 binds ?10
    // = 1 and resets it.
    db_.Write([&] {
        SqliteStatement up(db_.Connection(),
                           "INSERT INTO history (source, video, watch, title, channel, picture, "
                           "duration, position, watched) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                           "?8, ?9) ON CONFLICT (source, video) DO UPDATE SET "
                           "watch = CASE WHEN ?3 = '' THEN watch ELSE ?3 END, "
                           "title = CASE WHEN ?4 = '' THEN title ELSE ?4 END, "
                           "channel = CASE WHEN ?5 = '' THEN channel ELSE ?5 END, "
                           "picture = CASE WHEN ?6 = '' THEN picture ELSE ?6 END, "
                           "duration = CASE WHEN ?7 = 0 THEN duration ELSE ?7 END, "
                           "position = CASE WHEN ?10 THEN ?8 ELSE position END, watched = ?9");
        db_.Check(up);
        BindVideo(up, 1, video);
        up.BindInt(8, position.value_or(0));
        up.BindInt(9, when);
        up.BindInt(10, position.has_value() ? 1 : 0);
        db_.Run(up);
    });
}

void HistoryStore::SavePosition(const std::string& source, const std::string& video,
                                std::int64_t position, std::int64_t duration) {
    // Without an entry the UPDATE matches no row and nothing is added. The watched time is left
    // alone, so saving a position does not reorder the list.
    db_.Write([&] {
        SqliteStatement s(db_.Connection(),
                          "UPDATE history SET position = ?3, duration = CASE WHEN ?4 = 0 THEN "
                          "duration ELSE ?4 END WHERE source = ?1 AND video = ?2");
        db_.Check(s);
        s.BindText(1, source);
        s.BindText(2, video);
        s.BindInt(3, std::max<std::int64_t>(position, 0));
        s.BindInt(4, std::max<std::int64_t>(duration, 0));
        db_.Run(s);
    });
}

std::optional<HistoryEntry> HistoryStore::Find(const std::string& source,
                                               const std::string& video) const {
    SqliteStatement s(db_.Connection(),
                      std::string("SELECT id, ") + kVideoColumns +
                          ", position, watched FROM history WHERE source = ?1 AND video = ?2");
    db_.Check(s);
    s.BindText(1, source);
    s.BindText(2, video);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return HistoryEntry{s.ColumnInt(0), ReadVideo(s, 1), s.ColumnInt(8), s.ColumnInt(9)};
}

std::vector<HistoryEntry> HistoryStore::List(const std::string& filter) const {
    SqliteStatement s(db_.Connection(), std::string("SELECT id, ") + kVideoColumns +
                                            ", position, watched FROM history ORDER BY "
                                            "watched DESC, id DESC");
    db_.Check(s);
    const std::string needle = AsciiLower(filter);
    std::vector<HistoryEntry> entries;
    while (s.Step() == SQLITE_ROW) {
        HistoryEntry e{s.ColumnInt(0), ReadVideo(s, 1), s.ColumnInt(8), s.ColumnInt(9)};
        if (!needle.empty()) {
            // The newline keeps a match inside one field: with title "Ab" and channel "cd", the
            // filter "bc" finds nothing. Matching here and not with LIKE also leaves % and _
            // ordinary characters.
            const std::string hay =
                AsciiLower(e.video.title + "\n" + e.video.channel + "\n" + e.video.video);
            if (hay.find(needle) == std::string::npos) continue;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

void HistoryStore::Remove(std::int64_t id) {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), "DELETE FROM history WHERE id = ?1");
        db_.Check(s);
        s.BindInt(1, id);
        db_.Run(s);
    });
}

void HistoryStore::Clear() {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), "DELETE FROM history");
        db_.Run(s);
    });
}

// With a duration of 100, positions 31 to 69 are resumed: 30 still counts as the start, and 70 is
// already within 30 of the end. A known duration of 61 or less therefore gives 0 for any position.
std::int64_t ResumePosition(std::int64_t position, std::int64_t duration) {
    if (position <= kResumeMargin) return 0;
    if (duration > 0 && position >= duration - kResumeMargin) return 0;
    return position;
}

// The result rows' own reading of a published time; a day alone (which the
// grid shows as a date) is no time of a video's publication here.
std::int64_t PublishedUnixSeconds(std::string_view text) {
    // Length alone would not do: a count of seconds such as 1700000000 also has ten characters,
    // but no dash, and goes on to the parser.
    if (text.size() == 10 && text.find('-') != std::string_view::npos) return 0;
    return PublishedSeconds(text).value_or(0);
}

// Watch queue

std::vector<QueueEntry> WatchQueue::List() const {
    SqliteStatement s(db_.Connection(), std::string("SELECT id, ") + kVideoColumns +
                                            " FROM queue ORDER BY place, id");
    db_.Check(s);
    std::vector<QueueEntry> entries;
    while (s.Step() == SQLITE_ROW) entries.push_back({s.ColumnInt(0), ReadVideo(s, 1)});
    return entries;
}

std::int64_t WatchQueue::Add(const LibraryVideo& video) {
    std::int64_t id = 0;
    db_.Write([&] {
        // The place is one past the highest in use, or 1 in an empty queue, so gaps left by Remove
        // don't matter. No unique key covers the video: queueing it twice gives two entries, told
        // apart by id.
        SqliteStatement s(db_.Connection(),
                          std::string("INSERT INTO queue (place, ") + kVideoColumns +
                              ") VALUES ((SELECT IFNULL(MAX(place), 0) + 1 FROM queue), ?1, ?2, "
                              "?3, ?4, ?5, ?6, ?7)");
        db_.Check(s);
        BindVideo(s, 1, video);
        db_.Run(s);
        id = sqlite3_last_insert_rowid(db_.Connection().Handle());
    });
    return id;
}

// Removing the current entry leaves no row marked, and the following Next then starts from the
// head of the list.
void WatchQueue::Remove(std::int64_t id) {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), "DELETE FROM queue WHERE id = ?1");
        db_.Check(s);
        s.BindInt(1, id);
        db_.Run(s);
    });
}

void WatchQueue::Clear() {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), "DELETE FROM queue");
        db_.Run(s);
    });
}

// Reorders a copy of the list, then writes each place anew as 1 to n, which also closes gaps. `to`
// counts in the finished list: moving A to 2 in A, B, C first leaves B, C and then gives B, C, A.
// An unknown id changes nothing.
void WatchQueue::MoveTo(std::int64_t id, int to) {
    std::vector<QueueEntry> entries = List();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [id](const QueueEntry& e) { return e.id == id; });
    if (it == entries.end()) return;
    const QueueEntry moved = *it;
    entries.erase(it);
    // Clamped after the erase, so that the largest index is the end of the shortened list and the
    // insert stays in range.
    to = std::clamp(to, 0, static_cast<int>(entries.size()));
    entries.insert(entries.begin() + to, moved);
    db_.Write([&] {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SqliteStatement one(db_.Connection(), "UPDATE queue SET place = ?2 WHERE id = ?1");
            one.BindInt(1, entries[i].id);
            one.BindInt(2, static_cast<std::int64_t>(i) + 1);
            db_.Run(one);
        }
    });
}

// Leaves the bounds to MoveTo: index 1 moved by -3 asks for -2, which becomes 0.
void WatchQueue::Move(std::int64_t id, int by) {
    const std::vector<QueueEntry> entries = List();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id) MoveTo(id, static_cast<int>(i) + by);
}

std::optional<QueueEntry> WatchQueue::Current() const {
    SqliteStatement s(db_.Connection(), std::string("SELECT id, ") + kVideoColumns +
                                            " FROM queue WHERE current = 1 LIMIT 1");
    db_.Check(s);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return QueueEntry{s.ColumnInt(0), ReadVideo(s, 1)};
}

void WatchQueue::SetCurrent(std::int64_t id) {
    db_.Write([&] {
        // One statement marks the matching row and clears the others, so at most one entry is
        // current. An id that is not in the queue clears every mark.
        SqliteStatement s(db_.Connection(), "UPDATE queue SET current = (id = ?1)");
        db_.Check(s);
        s.BindInt(1, id);
        db_.Run(s);
    });
}

// Only looks up the entry `by` places from the current one; Next and Previous make it current.
std::optional<QueueEntry> WatchQueue::Step(int by) {
    const std::vector<QueueEntry> entries = List();
    const auto current = Current();
    int at = -1;
    for (std::size_t i = 0; current && i < entries.size(); ++i)
        if (entries[i].id == current->id) at = static_cast<int>(i);
    // Without a current entry a forward step lands on index 0 and a backward one on -1, which the
    // range check turns into none. From index 2 of three entries, Step(1) gives 3, equal to the
    // size, and so none as well.
    int to = at < 0 ? (by > 0 ? 0 : -1) : at + by;
    if (to < 0 || to >= static_cast<int>(entries.size())) return std::nullopt;
    return entries[static_cast<std::size_t>(to)];
}

// Step is not declared const, but it only reads, through List and Current, so the cast lets
// nothing be changed.
bool WatchQueue::HasNext() const { return const_cast<WatchQueue*>(this)->Step(1).has_value(); }
bool WatchQueue::HasPrevious() const { return const_cast<WatchQueue*>(this)->Step(-1).has_value(); }

std::optional<QueueEntry> WatchQueue::Next() {
    auto next = Step(1);
    if (next) SetCurrent(next->id);
    return next;
}

std::optional<QueueEntry> WatchQueue::Previous() {
    auto previous = Step(-1);
    if (previous) SetCurrent(previous->id);
    return previous;
}

// Followed channels

bool Subscriptions::Follow(const std::string& source, const std::string& channel,
                           const std::string& title, std::int64_t when) {
    return FollowAll({{source, channel, title}}, when) > 0;
}

// A channel already followed is skipped by the insert and keeps its title and added time.
// sqlite3_changes must be read right after each Run, as it tells of the latest change only; a
// channel listed twice counts once.
int Subscriptions::FollowAll(const std::vector<Wanted>& channels, std::int64_t when) {
    int added = 0;
    db_.Write([&] {
        for (const Wanted& c : channels) {
            SqliteStatement s(db_.Connection(),
                              "INSERT OR IGNORE INTO channels (source, channel, title, added) "
                              "VALUES (?1, ?2, ?3, ?4)");
            db_.Check(s);
            s.BindText(1, c.source);
            s.BindText(2, c.channel);
            s.BindText(3, c.title);
            s.BindInt(4, when);
            db_.Run(s);
            added += sqlite3_changes(db_.Connection().Handle()) > 0 ? 1 : 0;
        }
    });
    return added;
}

bool Subscriptions::Unfollow(const std::string& source, const std::string& channel) {
    bool removed = false;
    db_.Write([&] {
        // Names only the channel's row; its feed rows depend on the schema's ON DELETE CASCADE,
        // which SQLite applies only while foreign keys are enabled on the connection.
        SqliteStatement s(db_.Connection(),
                          "DELETE FROM channels WHERE source = ?1 AND channel = ?2");
        db_.Check(s);
        s.BindText(1, source);
        s.BindText(2, channel);
        db_.Run(s);
        removed = sqlite3_changes(db_.Connection().Handle()) > 0;
    });
    return removed;
}

std::vector<Channel> Subscriptions::List() const {
    // The unseen count is a subquery, so a channel without videos still gets a row, with 0.
    // Channels from one FollowAll share the same `added`, and the id then settles their order.
    SqliteStatement s(db_.Connection(),
                      "SELECT c.id, c.source, c.channel, c.title, c.error, c.refreshed, "
                      "(SELECT COUNT(*) FROM feed f WHERE f.channel = c.id AND f.seen = 0) "
                      "FROM channels c ORDER BY c.added, c.id");
    db_.Check(s);
    std::vector<Channel> channels;
    while (s.Step() == SQLITE_ROW) {
        channels.push_back({s.ColumnInt(0), s.ColumnText(1), s.ColumnText(2), s.ColumnText(3),
                            s.ColumnText(4), s.ColumnInt(5), static_cast<int>(s.ColumnInt(6))});
    }
    return channels;
}

std::optional<Channel> Subscriptions::Find(const std::string& source,
                                           const std::string& channel) const {
    for (Channel& c : List())
        if (c.source == source && c.channel == channel) return std::move(c);
    return std::nullopt;
}

void Subscriptions::StoreVideos(std::int64_t channelId, const std::vector<FeedVideo>& videos,
                                const std::string& title, std::int64_t when) {
    // The order matters: the seen ids must be read before the delete wipes them, and the new rows
    // can go in only after it. One transaction keeps readers from finding the feed half replaced.
    db_.Write([&] {
        // Seen marks of the videos that stay are kept; videos the feed no
        // longer lists go.
        std::vector<std::string> seen;
        {
            SqliteStatement s(db_.Connection(),
                              "SELECT video FROM feed WHERE channel = ?1 AND seen = 1");
            db_.Check(s);
            s.BindInt(1, channelId);
            while (s.Step() == SQLITE_ROW) seen.push_back(s.ColumnText(0));
        }
        {
            SqliteStatement s(db_.Connection(), "DELETE FROM feed WHERE channel = ?1");
            db_.Check(s);
            s.BindInt(1, channelId);
            db_.Run(s);
        }
        for (const FeedVideo& v : videos) {
            // A video listed twice in one feed hits the primary key (channel, video), and the
            // first of the two is kept.
            SqliteStatement s(db_.Connection(),
                              "INSERT OR IGNORE INTO feed (channel, video, watch, title, "
                              "description, picture, duration, views, published, at, seen) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
            db_.Check(s);
            s.BindInt(1, channelId);
            s.BindText(2, v.video);
            s.BindText(3, v.watch);
            s.BindText(4, v.title);
            s.BindText(5, v.description);
            s.BindText(6, v.picture);
            s.BindText(7, v.duration);
            s.BindInt(8, v.views);
            s.BindText(9, v.published);
            // A time the caller has already worked out wins; 0 falls back to the published text,
            // which may give 0 again.
            s.BindInt(10, v.at ? v.at : PublishedUnixSeconds(v.published));
            const bool wasSeen = std::find(seen.begin(), seen.end(), v.video) != seen.end();
            s.BindInt(11, wasSeen || v.seen ? 1 : 0);
            db_.Run(s);
        }
        SqliteStatement c(db_.Connection(),
                          "UPDATE channels SET error = '', refreshed = ?2, title = CASE WHEN ?3 "
                          "= '' THEN title ELSE ?3 END WHERE id = ?1");
        db_.Check(c);
        c.BindInt(1, channelId);
        c.BindInt(2, when);
        c.BindText(3, title);
        db_.Run(c);
    });
}

void Subscriptions::StoreError(std::int64_t channelId, const std::string& error,
                               std::int64_t when) {
    // The feed rows stay, so the videos of the last good refresh remain listed; `refreshed` moves
    // on for a failed attempt too.
    db_.Write([&] {
        SqliteStatement c(db_.Connection(),
                          "UPDATE channels SET error = ?2, refreshed = ?3 WHERE id = ?1");
        db_.Check(c);
        c.BindInt(1, channelId);
        c.BindText(2, error);
        c.BindInt(3, when);
        db_.Run(c);
    });
}

std::vector<FeedVideo> Subscriptions::Feed() const {
    SqliteStatement s(db_.Connection(),
                      "SELECT f.video, f.watch, f.title, f.description, f.picture, f.duration, "
                      "f.published, f.views, f.at, f.seen, c.source, c.channel, c.title FROM "
                      "feed f JOIN channels c ON c.id = f.channel");
    db_.Check(s);
    std::vector<FeedVideo> videos;
    while (s.Step() == SQLITE_ROW) {
        FeedVideo v;
        v.video = s.ColumnText(0);
        v.watch = s.ColumnText(1);
        v.title = s.ColumnText(2);
        v.description = s.ColumnText(3);
        v.picture = s.ColumnText(4);
        v.duration = s.ColumnText(5);
        v.published = s.ColumnText(6);
        v.views = s.ColumnInt(7);
        v.at = s.ColumnInt(8);
        v.seen = s.ColumnInt(9) != 0;
        v.source = s.ColumnText(10);
        v.channelId = s.ColumnText(11);
        v.channelTitle = s.ColumnText(12);
        videos.push_back(std::move(v));
    }
    // Ranks are looked up once per video, since SourceRank fetches and scans the source table at
    // each call and the sort compares many times.
    std::vector<int> rank(videos.size());
    for (std::size_t i = 0; i < videos.size(); ++i) rank[i] = SourceRank(videos[i].source);
    std::vector<std::size_t> order(videos.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices, as the ranks lie in a separate vector, and the videos move only once the
    // order is settled. Times 200, 100 and 0 come out in that order, so unknown times follow the
    // known ones.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (videos[a].at != videos[b].at) return videos[a].at > videos[b].at;
        if (rank[a] != rank[b]) return rank[a] < rank[b];
        return videos[a].video < videos[b].video;
    });
    std::vector<FeedVideo> sorted;
    sorted.reserve(videos.size());
    for (const std::size_t i : order) sorted.push_back(std::move(videos[i]));
    videos = std::move(sorted);
    return videos;
}

int Subscriptions::UnseenCount() const {
    SqliteStatement s(db_.Connection(), "SELECT COUNT(*) FROM feed WHERE seen = 0");
    db_.Check(s);
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.ColumnInt(0)) : 0;
}

void Subscriptions::MarkSeen(const std::string& source, const std::string& video) {
    db_.Write([&] {
        // The feed holds only the channel's row id, so the source is reached through channels; a
        // video listed by two followed channels of that source is marked in both.
        SqliteStatement s(db_.Connection(),
                          "UPDATE feed SET seen = 1 WHERE video = ?2 AND channel IN (SELECT id "
                          "FROM channels WHERE source = ?1)");
        db_.Check(s);
        s.BindText(1, source);
        s.BindText(2, video);
        db_.Run(s);
    });
}

void Subscriptions::MarkAllSeen() {
    db_.Write([&] {
        SqliteStatement s(db_.Connection(), "UPDATE feed SET seen = 1");
        db_.Run(s);
    });
}

}  // namespace pelorin
