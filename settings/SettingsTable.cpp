/*
 * Holds the settings as a constant table, with the functions that find a row and turn stored text
 * into a number. A reader gets its row from SettingRow or FindSetting and passes it to ReadNumber
 * or PeekNumber; both fetch the stored text from the settings file and leave its judgement to
 * NumberValue, which falls back on NumberDefault. The rows hold views of literals and of constant
 * arrays, all of which last as long as the program, so pointers to rows may be kept.
 */
#include "settings/SettingsTable.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "settings/Error.h"
#include "settings/IniFile.h"

namespace pelorin {
namespace {

// The Choice rows hold spans of these arrays, not copies, so the arrays have to last as long as
// the table. Each such row's fallback is one of its array's entries, as TR is here.
constexpr std::string_view kLanguages[] = {"TR", "ENG"};
constexpr std::string_view kPlayerModes[] = {"native", "page"};
// Has "best", which the player's heights below do not, so the two Quality rows cannot share one
// array.
constexpr std::string_view kDownloadQualities[] = {"best", "360",  "480", "720",
                                                   "1080", "1440", "2160"};
constexpr std::string_view kSubtitleChoices[] = {"none", "language", "all"};
constexpr std::string_view kPlayerHeights[] = {"360", "480", "720", "1080", "1440", "2160"};
// A loopback address, the fallback of the four HOSTS rows; none of them names a real service, so
// `real` stays empty there.
constexpr std::string_view kDemo = "127.0.0.1:8461";
// For the DESKTOP switches, which are Choice rows. The switches in other sections are Number rows
// with the range 0 to 1, where a stored 5 reads as 1 through NumberValue; here 5 is simply not
// among the choices.
constexpr std::string_view kOnOff[] = {"1", "0"};
constexpr std::string_view kAppearances[] = {"system", "light", "dark"};

// In the order the settings file lists them. Rows of a source's own section
// (YOUTUBEAPI, DAILYMOTION, PEERTUBE, ARCHIVE) show in that source's group on the page; the
// sources' table names its rows (Source::section, keys, hostKey).
constexpr Setting kSettings[] = {
    {.section = "LANG",
     .key = "LANGUAGE",
     .fallback = "TR",
     .rule = SettingRule::Choice,
     .choices = kLanguages},
    {.section = "HOSTS",
     .key = "Maker",
     .fallback = kDemo,
     .rule = SettingRule::HostPort,
     .group = "setaddresses"},
    {.section = "HOSTS",
     .key = "Youtube",
     .fallback = kDemo,
     .rule = SettingRule::HostPort,
     .group = "setaddresses"},
    {.section = "HOSTS",
     .key = "Google",
     .fallback = kDemo,
     .rule = SettingRule::HostPort,
     .group = "setaddresses"},
    {.section = "HOSTS",
     .key = "Milliyet",
     .fallback = kDemo,
     .rule = SettingRule::HostPort,
     .group = "setaddresses"},
    {.section = "LOADER",
     .key = "TimeLimit",
     .fallback = "30",
     .rule = SettingRule::Number,
     .range = {1, 24 * 60 * 60},
     .label = "settimelimit",
     .group = "setloading"},
    {.section = "LOADER",
     .key = "SizeLimit",
     .fallback = "64",
     .rule = SettingRule::Number,
     .range = {1, 4096},
     .label = "setsizelimit",
     .group = "setloading"},
    {.section = "YOUTUBEAPI",
     .key = "Key",
     .fallback = "",
     .rule = SettingRule::Secret,
     .label = "setkey"},
    {.section = "YOUTUBEAPI",
     .key = "Host",
     .fallback = "https://www.googleapis.com",
     .rule = SettingRule::ApiHost,
     .group = "setaddresses",
     .real = "https://www.googleapis.com"},
    {.section = "YOUTUBEAPI",
     .key = "Pages",
     .fallback = "2",
     .rule = SettingRule::Number,
     .range = {1, 10},
     .label = "setpages"},
    {.section = "YOUTUBEAPI",
     .key = "Embed",
     .fallback = "https://www.youtube-nocookie.com/embed/",
     .rule = SettingRule::AddressStart,
     .group = "setaddresses",
     .real = "https://www.youtube-nocookie.com/embed/"},
    {.section = "YOUTUBEAPI",
     .key = "Watch",
     .fallback = "https://www.youtube.com/watch?v=",
     .rule = SettingRule::AddressStart,
     .group = "setaddresses",
     .real = "https://www.youtube.com/watch?v="},
    {.section = "DAILYMOTION",
     .key = "Host",
     .fallback = "https://api.dailymotion.com",
     .rule = SettingRule::ApiHost,
     .group = "setaddresses",
     .real = "https://api.dailymotion.com"},
    {.section = "DAILYMOTION",
     .key = "Pages",
     .fallback = "2",
     .rule = SettingRule::Number,
     .range = {1, 10},
     .label = "setpages"},
    {.section = "DAILYMOTION",
     .key = "Embed",
     .fallback = "https://www.dailymotion.com/embed/video/",
     .rule = SettingRule::AddressStart,
     .group = "setaddresses",
     .real = "https://www.dailymotion.com/embed/video/"},
    {.section = "DAILYMOTION",
     .key = "Watch",
     .fallback = "https://www.dailymotion.com/video/",
     .rule = SettingRule::AddressStart,
     .group = "setaddresses",
     .real = "https://www.dailymotion.com/video/"},
    {.section = "PEERTUBE",
     .key = "Host",
     .fallback = "https://sepiasearch.org",
     .rule = SettingRule::ApiHost,
     .group = "setaddresses",
     .real = "https://sepiasearch.org"},
    {.section = "PEERTUBE",
     .key = "Pages",
     .fallback = "2",
     .rule = SettingRule::Number,
     .range = {1, 10},
     .label = "setpages"},
    {.section = "ARCHIVE",
     .key = "Host",
     .fallback = "https://archive.org",
     .rule = SettingRule::ApiHost,
     .group = "setaddresses",
     .real = "https://archive.org"},
    {.section = "ARCHIVE",
     .key = "Pages",
     .fallback = "2",
     .rule = SettingRule::Number,
     .range = {1, 10},
     .label = "setpages"},
    {.section = "DOWNLOAD",
     .key = "Tool",
     .fallback = "yt-dlp",
     .rule = SettingRule::Program,
     .label = "settool",
     .group = "setdownloads"},
    // How many of the tool's downloads run at once, and the choice remembered
    // for the next download.
    {.section = "DOWNLOAD",
     .key = "Parallel",
     .fallback = "2",
     .rule = SettingRule::Number,
     .range = {1, 5},
     .label = "setparallel",
     .group = "setdownloads"},
    {.section = "DOWNLOAD",
     .key = "Quality",
     .fallback = "1080",
     .rule = SettingRule::Choice,
     .choices = kDownloadQualities},
    {.section = "DOWNLOAD",
     .key = "SoundOnly",
     .fallback = "0",
     .rule = SettingRule::Number,
     .range = {0, 1}},
    {.section = "DOWNLOAD",
     .key = "Subtitles",
     .fallback = "none",
     .rule = SettingRule::Choice,
     .choices = kSubtitleChoices},
    {.section = "DOWNLOAD",
     .key = "Folder",
     .fallback = "",
     .rule = SettingRule::Folder,
     .label = "setfolder",
     .group = "setdownloads"},
    // How live rows play: in the program's own player, or on the site's page.
    {.section = "PLAYER",
     .key = "Mode",
     .fallback = "native",
     .rule = SettingRule::Choice,
     .choices = kPlayerModes},
    {.section = "PLAYER",
     .key = "Quality",
     .fallback = "1080",
     .rule = SettingRule::Choice,
     .choices = kPlayerHeights},
    {.section = "PLAYER",
     .key = "AutomaticCaptions",
     .fallback = "0",
     .rule = SettingRule::Number,
     .range = {0, 1}},
    {.section = "PLAYER",
     .key = "EmbedOrigin",
     .fallback = "https://pelorin.localhost/",
     .rule = SettingRule::Origin},
    // The library: how often the followed channels are read again (0: never,
    // at most a week), whether plays are kept in the history, and whether the
    // watch queue plays on.
    {.section = "LIBRARY",
     .key = "RefreshMinutes",
     .fallback = "60",
     .rule = SettingRule::Number,
     .range = {0, 7 * 24 * 60}},
    {.section = "LIBRARY",
     .key = "PauseHistory",
     .fallback = "0",
     .rule = SettingRule::Number,
     .range = {0, 1}},
    {.section = "LIBRARY",
     .key = "PlayOn",
     .fallback = "1",
     .rule = SettingRule::Number,
     .range = {0, 1}},
    // The program on the desktop (desktop/DesktopSettings.h reads them; the
    // settings page's group "Masaüstü" shows them).
    {.section = "DESKTOP",
     .key = "MediaControls",
     .fallback = "1",
     .rule = SettingRule::Choice,
     .choices = kOnOff},
    {.section = "DESKTOP",
     .key = "Notifications",
     .fallback = "1",
     .rule = SettingRule::Choice,
     .choices = kOnOff},
    {.section = "DESKTOP",
     .key = "Appearance",
     .fallback = "system",
     .rule = SettingRule::Choice,
     .choices = kAppearances},
    // New settings: one row each, here.
};

}  // namespace

std::span<const Setting> SettingsTable() { return kSettings; }

// Needs both names, since keys repeat between sections: Host stands in four of them, Quality in
// two. If two rows had the same pair, the first would win.
const Setting* FindSetting(std::string_view section, std::string_view key) {
    for (const Setting& row : kSettings) {
        if (row.section == section && row.key == key) return &row;
    }
    return nullptr;
}

const Setting& SettingRow(std::string_view section, std::string_view key) {
    const Setting* row = FindSetting(section, key);
    if (!row) {
        throw std::logic_error("no setting [" + std::string(section) + "] " + std::string(key));
    }
    return *row;
}

// Parses the row's own fallback and ignores the outcome: a text that does not begin with a number
// leaves 0, and the range is not applied. A new Number row therefore needs a whole number within
// its range as its fallback.
long NumberDefault(const Setting& row) {
    long value = 0;
    std::from_chars(row.fallback.data(), row.fallback.data() + row.fallback.size(), value);
    return value;
}

// With the range 1 to 10 and the default 2 of a Pages row, "7" gives 7 and "25" gives 10, while
// "0", "-3", "5x" and an empty text give 2.
long NumberValue(const Setting& row, std::string_view stored) {
    long value = 0;
    const char* const end = stored.data() + stored.size();
    const auto [stop, error] = std::from_chars(stored.data(), end, value);
    // from_chars stops at the first character that does not belong to the number, so stopping
    // early means foreign text. This test goes before the one for overflow: thirty digits followed
    // by a letter are no number and read as the default, not as the highest value.
    if (stop != end || stored.empty()) return NumberDefault(row);
    // A number too large for a long is above the range all the same.
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves value at 0 on overflow, so the sign has to tell on which side the
        // number lies: a huge negative one is below the range and takes the default.
        return stored.starts_with('-') ? NumberDefault(row) : row.range.high;
    }
    // Too low gives the default, not the lowest value: a TimeLimit of 0 reads as 30, not 1.
    if (error != std::errc() || value < row.range.low) return NumberDefault(row);
    // A SizeLimit of 5000 comes out as 4096.
    return std::min(value, row.range.high);
}

long ReadNumber(const IniFile& settings, const Setting& row) {
    // A missing entry is written back as a template for the user; a file
    // that may not be written leaves the default in use.
    try {
        // Whatever text comes back goes through NumberValue, so an entry above the range is
        // lowered in the result without this function writing the lower number to the file.
        return NumberValue(row, settings.ReadOrStoreDefault(row.section, row.key, row.fallback));
    } catch (const PelorinError&) {
        // Only a PelorinError ends in the default; an exception of another type goes on to the
        // caller.
        return NumberDefault(row);
    }
}

long PeekNumber(const IniFile& settings, const Setting& row) {
    // Judged by the same rule as in ReadNumber, so both give the same number for the same stored
    // text.
    return NumberValue(row, settings.Lookup(row.section, row.key));
}

}  // namespace pelorin
