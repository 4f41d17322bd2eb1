/*
 * Builds the library's tables step by step, where a step's place in the array is the schema
 * version it starts from, so the order is fixed. The statements in LibraryStores.cpp lean on the
 * keys set here: UNIQUE (source, video) lets a replay update its history row, and the keys of
 * channels and feed make a repeated insert be ignored. The queue has no such key and may hold a
 * video twice. Deleting a channel takes its feed rows along when SQLite's foreign keys are
 * switched on for the connection.
 */
#include "library/db/Migrations.h"

#include <array>

namespace pelorin {
namespace {

// Texts are UTF-8; times are Unix seconds; positions and durations whole
// seconds.
constexpr std::array kMigrations = {
    Migration{"history, watch queue, followed channels and their videos", R"sql(
CREATE TABLE history (
    id INTEGER PRIMARY KEY,
    source TEXT NOT NULL,          -- a source's name, or 'File' for a local file
    video TEXT NOT NULL,           -- the video's id, or the file's path
    watch TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    channel TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    duration INTEGER NOT NULL DEFAULT 0,
    position INTEGER NOT NULL DEFAULT 0,
    watched INTEGER NOT NULL,
    UNIQUE (source, video)
);
CREATE INDEX history_watched ON history (watched DESC);
CREATE TABLE queue (
    id INTEGER PRIMARY KEY,
    place INTEGER NOT NULL,
    source TEXT NOT NULL,
    video TEXT NOT NULL,
    watch TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    channel TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    duration INTEGER NOT NULL DEFAULT 0,
    current INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE channels (
    id INTEGER PRIMARY KEY,
    source TEXT NOT NULL,
    channel TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    added INTEGER NOT NULL,
    error TEXT NOT NULL DEFAULT '',
    refreshed INTEGER NOT NULL DEFAULT 0,
    UNIQUE (source, channel)
);
CREATE TABLE feed (
    channel INTEGER NOT NULL REFERENCES channels (id) ON DELETE CASCADE,
    video TEXT NOT NULL,
    watch TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    duration TEXT NOT NULL DEFAULT '',
    views INTEGER NOT NULL DEFAULT 0,
    published TEXT NOT NULL DEFAULT '',   -- as the service gave it
    at INTEGER NOT NULL DEFAULT 0,         -- published, Unix seconds
    seen INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (channel, video)
);
)sql"},
    Migration{"the downloads list", R"sql(
CREATE TABLE downloads (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL DEFAULT '',
    watch TEXT NOT NULL,
    height INTEGER NOT NULL DEFAULT 0,      -- 0: the best there is
    sound_only INTEGER NOT NULL DEFAULT 0,
    subtitles INTEGER NOT NULL DEFAULT 0,   -- 0 none, 1 the interface's language, 2 all
    target BLOB NOT NULL,                   -- paths as the file system's bytes
    work_folder BLOB NOT NULL DEFAULT '',
    state INTEGER NOT NULL DEFAULT 0,       -- waiting, running, done, failed, cancelled
    outcome INTEGER NOT NULL DEFAULT 0,
    error TEXT NOT NULL DEFAULT '',
    system_error INTEGER NOT NULL DEFAULT 0,
    percent INTEGER NOT NULL DEFAULT -1,    -- tenths of a per cent; -1: not known
    size TEXT NOT NULL DEFAULT '',
    saved BLOB NOT NULL DEFAULT '',
    side_files BLOB NOT NULL DEFAULT '',    -- one path a line
    external INTEGER NOT NULL DEFAULT 0     -- a site's own file, not the tool's
);
)sql"},
    // Append new steps here.
};

}  // namespace

// The span looks straight into the constexpr array, which lives as long as the program, so callers
// may keep it. A new file needs both steps; one at version 1 needs only the second, which adds
// downloads and leaves the earlier tables untouched.
std::span<const Migration> LibraryMigrations() { return kMigrations; }

}  // namespace pelorin
