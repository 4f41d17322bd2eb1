#pragma once
// What the library keeps, over an open LibraryDb: the history (one entry a
// video or file, newest first), the watch queue (in its own order, with the
// entry that plays now) and the followed channels with their latest videos.
// Texts in and out are UTF-8, as the file holds them; each change is one
// transaction. Every call throws PelorinError when the database refuses it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/db/LibraryDb.h"

namespace pelorin {

// A video (or a local file) as the library names it.
struct LibraryVideo {
    std::string source;  // a source's name, or kLocalFileSource
    std::string video;   // the video's id, or the file's path
    std::string watch;   // its watch address
    std::string title;
    std::string channel;
    std::string picture;        // picture address
    std::int64_t duration = 0;  // seconds, 0 when not known
};

inline constexpr const char* kLocalFileSource = "File";

struct HistoryEntry {
    std::int64_t id = 0;
    LibraryVideo video;
    std::int64_t position = 0;  // seconds reached
    std::int64_t watched = 0;   // Unix seconds
};

class HistoryStore {
  public:
    explicit HistoryStore(LibraryDb& db) : db_(db) {}
    // Adds the video, or brings its entry up to date (its fields, when
    // watched) and first in the list; the position stays unless given.
    void Played(const LibraryVideo& video, std::int64_t when,
                std::optional<std::int64_t> position = std::nullopt);
    // The position reached, and a duration learnt while playing (0: keep).
    void SavePosition(const std::string& source, const std::string& video, std::int64_t position,
                      std::int64_t duration = 0);
    std::optional<HistoryEntry> Find(const std::string& source, const std::string& video) const;
    // Newest first; `filter` (UTF-8, case ignored for ASCII) keeps the entries
    // whose title, channel or id holds it.
    std::vector<HistoryEntry> List(const std::string& filter = {}) const;
    void Remove(std::int64_t id);
    void Clear();

  private:
    LibraryDb& db_;
};

// Where playing again starts: the saved position when it is more than
// kResumeMargin seconds from both ends (an unknown duration counts as no
// end), else 0.
inline constexpr std::int64_t kResumeMargin = 30;
std::int64_t ResumePosition(std::int64_t position, std::int64_t duration);

// Unix seconds of an RFC 3339 time ("2026-12-01T10:00:00+02:00", fractions
// and "Z" too) or of a whole number of seconds; 0 when it is neither.
std::int64_t PublishedUnixSeconds(std::string_view text);

struct QueueEntry {
    std::int64_t id = 0;
    LibraryVideo video;
};

// The watch queue. Its API is what the player's Next and Previous (and the
// desktop's media keys) use: the current entry, and stepping from it.
class WatchQueue {
  public:
    explicit WatchQueue(LibraryDb& db) : db_(db) {}
    std::vector<QueueEntry> List() const;         // in order
    std::int64_t Add(const LibraryVideo& video);  // at the end; its id
    void Remove(std::int64_t id);
    void Clear();
    // Moves the entry by `by` places (negative: up), within the list.
    void Move(std::int64_t id, int by);
    // Moves the entry to index `to` of the list.
    void MoveTo(std::int64_t id, int to);

    // The entry that plays now (none before the first play from the queue).
    std::optional<QueueEntry> Current() const;
    void SetCurrent(std::int64_t id);
    bool HasNext() const;
    bool HasPrevious() const;
    // Makes the following (preceding) entry current and gives it; none at
    // the end (start) of the list, or with no current entry (Next then gives
    // the first).
    std::optional<QueueEntry> Next();
    std::optional<QueueEntry> Previous();

  private:
    std::optional<QueueEntry> Step(int by);
    LibraryDb& db_;
};

struct Channel {
    std::int64_t id = 0;
    std::string source;
    std::string channel;  // the channel's id as its source names it
    std::string title;
    std::string error;  // the last refresh's error, UTF-8; empty when it went well
    std::int64_t refreshed = 0;
    int unseen = 0;
};

struct FeedVideo {
    std::string video, watch, title, description, picture, duration, published;
    std::int64_t views = 0;
    std::int64_t at = 0;  // published, Unix seconds (0 when not known)
    bool seen = false;
    // Set when read from the library:
    std::string source, channelId, channelTitle;
};

class Subscriptions {
  public:
    explicit Subscriptions(LibraryDb& db) : db_(db) {}
    // False when the channel is followed already.
    bool Follow(const std::string& source, const std::string& channel, const std::string& title,
                std::int64_t when);
    // Follows every channel not followed yet, all in one transaction; how
    // many were new.
    struct Wanted {
        std::string source, channel, title;
    };
    int FollowAll(const std::vector<Wanted>& channels, std::int64_t when);
    // False when it was not followed.
    bool Unfollow(const std::string& source, const std::string& channel);
    // In the order they were followed.
    std::vector<Channel> List() const;
    std::optional<Channel> Find(const std::string& source, const std::string& channel) const;

    // A refresh's outcome: the channel's videos now (kept seen when they
    // were), the channel's title when the feed gave one; or the error.
    void StoreVideos(std::int64_t channelId, const std::vector<FeedVideo>& videos,
                     const std::string& title, std::int64_t when);
    void StoreError(std::int64_t channelId, const std::string& error, std::int64_t when);

    // Every followed channel's videos, newest first (by published, then the
    // sources' table order, then the video id).
    std::vector<FeedVideo> Feed() const;
    int UnseenCount() const;
    void MarkSeen(const std::string& source, const std::string& video);
    void MarkAllSeen();

  private:
    LibraryDb& db_;
};

}  // namespace pelorin
