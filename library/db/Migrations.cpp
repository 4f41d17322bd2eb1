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
    // Append new steps here.
};

}  // namespace

std::span<const Migration> LibraryMigrations() { return kMigrations; }

}  // namespace pelorin
