-- Favourites database "Tarvesk.sys": one table, FAVORITES.
-- Created only by pelorin-favdb; the program opens it and never creates it.
--
-- Text columns hold UTF-8. The program cuts what it writes to the sizes
-- noted below, counted in characters.
-- DATE holds the local date a favourite was added, as TEXT in the form
-- 'YYYY-MM-DD 00:00:00' (time of day always midnight).
-- PICTURE, DURATION and CATEGORY are kept for the table's shape; the program
-- never writes or reads them.
-- WATCH, CHANNEL, CHANNELID and PUBLISHED are a live source's: the video's
-- watch address, its channel's name and id, and when it was published (as
-- the service wrote it); empty for other favourites. A file made without
-- them gets them (ALTER TABLE ... ADD COLUMN) when the program opens it.
CREATE TABLE FAVORITES (
    "KEY"      INTEGER PRIMARY KEY AUTOINCREMENT,
    VIDEO      TEXT,     -- 30 characters
    CAPTION    TEXT,     -- 100 characters
    PICTURE    BLOB,
    DURATION   TEXT,     -- 50 characters
    VIEWS      INTEGER,  -- 64-bit signed (view counts pass 2^31)
    "DATE"     TEXT,     -- 'YYYY-MM-DD 00:00:00', local
    SOURCE     TEXT,     -- 20 characters
    CATEGORY   TEXT,     -- 20 characters
    IMG        BLOB,     -- JPEG bytes, empty when there is no thumbnail
    WATCH      TEXT,     -- 255 characters
    CHANNEL    TEXT,     -- 120 characters
    CHANNELID  TEXT,     -- 120 characters
    PUBLISHED  TEXT      -- 40 characters
);
